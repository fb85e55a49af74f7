#pragma once
// The stand-in driver's own settings: what a user chooses in its settings
// dialog (ShowProperties) and every new driver instance starts from. They
// live in $XDG_CONFIG_HOME/Varkon/TesselDriver.conf, group "Connection", one
// value per property of the same name:
//
//   [Connection]
//   ConnectionType=1
//   ComputerName=127.0.0.1:2112
//   ComNumber=1
//
// ComputerName is Halden's host ("HOST[:PORT]") for ConnectionType 1 and 2
// and the KKT's host or address for 6. UseIPAddress is not kept: a new
// instance starts with it false, so that a program that sets only
// ComputerName (as Kestrel's network check does) reaches that host. A value
// missing or out of range in the file counts as its default; a file that
// cannot be read gives the defaults and is left as it is (only the user's
// next choice writes it).

#include <QString>
#include <vector>

#include "driver/IDriver.h"

struct TDriverSettings {
  int ConnectionType = 7;  // the in-process virtual KKT
  int ComNumber = 1;
  int BaudRate = 6;  // 115200
  int ProtocolType = 0;
  QString ComputerName;
  int TCPPort = 7778;
  int Timeout = 1000;  // ms
  int Password = 30;

  bool operator==(const TDriverSettings&) const = default;

  // The settings an instance holds now.
  static TDriverSettings Of(const IDriver& Driver);
  // Sets the instance's properties; for ConnectionType 6 IPAddress is the
  // address too, and UseIPAddress false.
  void ApplyTo(IDriver& Driver) const;

  // What is wrong with the settings, for the dialog; empty when they are
  // usable.
  QString Problem() const;

  // The connection types the dialog offers, in its order, with their names.
  struct TTypeName {
    int Type;
    const char* Name;  // message id
  };
  static const std::vector<TTypeName>& ConnectionTypes();
  // Which settings a connection type uses.
  static bool UsesSerialPort(int Type);  // ComNumber, BaudRate, ProtocolType
  static bool UsesComputer(int Type);    // ComputerName
  static bool UsesTcpPort(int Type);     // TCPPort
};

// The file: SettingsDir()/TesselDriver.conf.
QString DriverSettingsFile();
// The stored settings (defaults for what the file lacks, or without a file).
TDriverSettings LoadDriverSettings();
// Stores them (the file is replaced as a whole); false with the reason.
bool SaveDriverSettings(const TDriverSettings& Settings, QString* Error = nullptr);

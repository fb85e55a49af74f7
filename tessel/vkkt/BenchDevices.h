#pragma once
// The virtual KKT's slip station, tax officer functions, attached devices
// and modem, and the receipt database of its own documents: what these
// command groups keep between commands, and their handlers (Slip.cpp,
// TaxOfficer.cpp, Peripherals.cpp, ReceiptDatabase.cpp). The handlers run
// inside TDevice::Execute, under the device's lock.
//
// Only the older journal model has a slip station; the FN model answers the
// slip commands with "not supported", as a model without one does. The
// sheet's configuration and the modem's settings are kept across power-off
// (the saved state); the slip buffer, the sheet in the station and a
// database read under way are not.

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "tessel/Codec.h"

namespace vkkt {

class TDevice;

inline constexpr int kSlipBufferLines = 200;
inline constexpr int kSlipIntervals = 199;
inline constexpr int kSlipDefaultInterval = 24;

struct TSlipStation {
  // The sheet's configuration (non-volatile).
  int Width = 0;
  int Length = 0;
  int Orientation = 0;  // 0..3: 0, 90, 180, 270 degrees
  QByteArray Intervals = QByteArray(kSlipIntervals, static_cast<char>(kSlipDefaultInterval));
  // The lines of unfiscal information, 1..200 (transient).
  std::array<QString, kSlipBufferLines> Buffer;
  // The fiscal document on the sheet: open, where its lines begin on the
  // tape, and its lines once closed.
  bool DocumentOpen = false;
  qsizetype TapeMark = 0;
  QStringList Fiscal;
  QStringList LastSheet;  // what the last print put on a sheet
  bool SheetIn = false;
};

struct TModem {
  std::map<int, QString> Values;  // written values; the rest are the modem's own
};

struct TDatabaseRead {
  std::vector<std::uint32_t> Documents;  // the shift's documents, in order
  std::size_t Next = 0;
  bool Active = false;
};

struct TBenchDevices {
  TSlipStation Slip;
  TModem Modem;
  TDatabaseRead Database;
};

// Is the code one of these groups' commands?
bool IsBenchCommand(std::uint16_t Code);
// Dispatches to the group's handler.
std::uint8_t HandleBenchCommand(TDevice& Device, const tessel::TRequest& Request,
                                tessel::TFieldValues& Answer);
std::uint8_t HandleSlipCommand(TDevice& Device, const tessel::TRequest& Request,
                               tessel::TFieldValues& Answer);
std::uint8_t HandleTaxOfficerCommand(TDevice& Device, const tessel::TRequest& Request,
                                     tessel::TFieldValues& Answer);
std::uint8_t HandlePeripheralCommand(TDevice& Device, const tessel::TRequest& Request,
                                     tessel::TFieldValues& Answer);
std::uint8_t HandleReceiptDatabaseCommand(TDevice& Device, const tessel::TRequest& Request,
                                          tessel::TFieldValues& Answer);

// The non-volatile part ("slip", "modem") in and out of the saved state; a
// value out of its range refuses the state with the reason.
void SaveBenchDevices(const TBenchDevices& Devices, QJsonObject& State);
bool LoadBenchDevices(const QJsonObject& State, TBenchDevices& Devices, QString& Why);

}  // namespace vkkt

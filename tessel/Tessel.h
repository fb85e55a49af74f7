#pragma once
// TTessel: the stand-in fiscal-register driver. Every device method is a
// command of the command table (tessel/CommandTable.h): its request is
// encoded from the properties, carried by the transport that ConnectionType
// names, and its answer decoded into the output properties. A catalogued
// method without a command answers kResultNotSupported.
//
// After every device method ECRInput and ECROutput hold the command and the
// answer as hexadecimal text ("11 1E 00 00 00"), ResultCode the result:
// 0, the device's error byte, a link code (-1, -2, -3) or one of the
// driver's own codes below, with its text in ResultCodeDescription.
//
// A device method on an instance that is not connected connects first
// (without the check command of Connect). WaitForPrinting repeats the short
// status while the printer sub-mode is 4 or 5 (printing), for at most ten
// times Timeout, and then answers 80. WaitForCheckClose repeats it while a
// receipt is open (mode 8), for at most ConnectionTimeout, and then answers
// the device's "receipt open" error; WaitConnection repeats Connect while
// the link fails, for at most ConnectionTimeout.

#include <memory>

#include "driver/StoredDriver.h"
#include "tessel/Codec.h"
#include "tessel/CommandTable.h"
#include "tessel/Tlv.h"
#include "tessel/Transport.h"

// The driver's own result codes (negative, like the link's).
inline constexpr int kResultBadAnswer = -101;         // an answer that does not fit the command
inline constexpr int kResultBadValue = -102;          // an input that does not fit its field
inline constexpr int kResultConnectionType = -103;    // no transport for this ConnectionType
inline constexpr int kResultNoLogicalDevice = -104;   // no logical device with that number
inline constexpr int kResultSettingsNotSaved = -105;  // the driver's settings file not written

// ConnectionType of the in-process virtual KKT, the stand-in's default.
inline constexpr int kConnectionInProcess = 7;

// The version the stand-in reports: 4.15.0.600.
inline constexpr int kTesselMajorVersion = 4;
inline constexpr int kTesselMinorVersion = 15;
inline constexpr int kTesselRelease = 0;
inline constexpr int kTesselBuild = 600;

// The text of any result code the driver produces (0, device error bytes,
// link codes, the driver's own codes), translated.
QString TesselResultDescription(int Code);

class TTessel : public TStoredDriver {
 public:
  TTessel();
  ~TTessel() override;

 private:
  int DoCall(TMethodId Id) override;

  // The method's command with the given password.
  int RunCommand(const tessel::TCommandDef& Command, int Password);
  // One command with the given request fields, its answer not bound to the
  // properties: 0 and the answer, or the failure's code (already finished,
  // the device's error byte included).
  int Exchange(const tessel::TCommandDef& Command, int Password,
               const tessel::TFieldValues& Request, tessel::TAnswer& Answer);
  // Opens the transport of ConnectionType when it is not open; the result
  // code of a failure, else 0 (nothing finished yet).
  int EnsureOpen();
  int RunConnect();
  int RunDisconnect();
  int RunExchangeBytes();
  int RunWaitForPrinting();
  int RunReadErrorDescription();

  // The fiscal storage's methods that the driver composes itself
  // (TesselFN.cpp): tags encoded from the tag properties, STLV built here,
  // TLV data sent in pieces, documents read and rendered as text. Returns
  // false for a method it does not handle.
  bool RunFNMethod(TMethodId Id, int& Code);
  // The value of the tag the tag properties describe; false for a value that
  // does not fit the tag type.
  bool TagValue(QByteArray& Value) const;
  int SendTlv(const QByteArray& Tlv, bool ToItem);
  // Reads a whole document's items through the FN's TLV reading.
  int ReadDocument(std::uint32_t Number, int& Type, QByteArray& Tlv);
  // Reads the document DocumentNumber names or, for Registration, the
  // registration report RegistrationNumber names.
  int ReadNamedDocument(bool Registration, int& Type, tessel::tlv::TItems& Items);
  // Methods the driver carries out itself (DriverMethods.cpp): the logical
  // devices, waiting for the connection and for the receipt to close, and
  // the port lock, which the in-process device needs none of.
  int RunLogicalDevice(TMethodId Id);
  int RunWaitConnection();
  int RunWaitForCheckClose();
  int RunPortLock();
  // Properties derived from an answer beyond the table's bindings.
  void AfterAnswer(const tessel::TAnswer& Answer);
  // Sends a block: ECRInput and ECROutput, the link's error as a code. Returns
  // 0 and the answer, or the failure's code (already finished).
  int Send(const std::string& Block, std::string& Answer);
  int FinishCode(int Code);

  tessel::PTransport FTransport;
  // The STLV item FNBeginSTLVTag began and FNAddTag fills.
  int FSTLVTag = 0;
  QByteArray FSTLVData;
};

// Makes TTessel the driver that CreateDriver creates.
void RegisterTesselDriver();

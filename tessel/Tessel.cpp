/*
 * Carries out the fiscal-register driver's method calls. DoCall offers each method to the composed
 * groups, then to the connection methods, and otherwise runs the command-table command through
 * RunCommand, Exchange, EnsureOpen and Send. These steps share four members: the transport
 * FTransport, the settings FLink it was made for, FProbe during FindDevice, and FReceiptReported.
 * EnsureOpen replaces the transport when LinkSettings no longer match, and CloseLink resets them
 * together. Results are set through Finish or FinishCode, which pair a code with the text of
 * TesselResultDescription.
 */
#include "tessel/Tessel.h"

#include <QDeadlineTimer>
#include <QThread>

#include <algorithm>
#include <mutex>

#include "common/config/PortMap.h"
#include "common/text/Hex.h"
#include "common/text/Intl.h"
#include "driver/DriverFactory.h"
#include "driver/ResultCodes.h"
#include "halden/client/HaldenClient.h"
#include "halden/client/TcpConnect.h"
#include "halden/link/Link.h"
#include "tessel/Codec.h"
#include "tessel/CommandTable.h"
#include "tessel/DeviceErrors.h"
#include "tessel/Tlv.h"

using namespace tessel;
using P = TPropertyId;

namespace {

QString Tr(const char* Text) {
  return QString::fromUtf8(_(Text));
}

}  // namespace

// Modes without their own text get a generic text with the number, e.g. 5 gives "Режим 5".
QString TesselModeDescription(int Mode) {
  switch (Mode) {
    case 2:
      return Tr("Смена открыта");
    case 3:
      return Tr("Смена открыта, 24 часа истекли");
    case 4:
      return Tr("Смена закрыта");
    case 8:
      return Tr("Открыт документ");
    default:
      return Tr("Режим %1").arg(Mode);
  }
}

namespace {

// ECRMode while a receipt is open.
constexpr int kModeReceiptOpen = 8;

// ConnectionType 1 and 2: a port of a Halden server.
bool IsHaldenType(int Type) {
  // Types 1 and 2 go through a Halden server; the rest (0, 6, the in-process type) are handled
  // without it.
  return Type == 1 || Type == 2;
}

// The printer sub-modes of the status answers.
constexpr int kAdvancedPrinting = 4;
constexpr int kAdvancedPrintingLong = 5;

// Sub-modes 4 and 5 are the ones RunWaitForPrinting waits on; unknown values get a generic text
// with the number.
QString AdvancedModeDescription(int Mode) {
  switch (Mode) {
    case 0:
      return Tr("Бумага есть");
    case 1:
      return Tr("Нет бумаги");
    case 3:
      return Tr("Ожидание команды продолжения печати");
    case kAdvancedPrinting:
      return Tr("Идёт печать");
    case kAdvancedPrintingLong:
      return Tr("Идёт печать длинного документа");
    default:
      return Tr("Подрежим %1").arg(Mode);
  }
}

}  // namespace

// Named codes are tried first. Any other code from 1 to 255 is read as a device error byte, and
// everything else, including unnamed negative codes, is unknown.
QString TesselResultDescription(int Code) {
  switch (Code) {
    case kResultOk:
      return Tr(S_NOERROR);
    case E_NOCONNECTION:
      return Tr(S_NOCONNECTION);
    case E_PORTNOTAVAILABLE:
      return Tr(S_PORTNOTAVAILABLE);
    case E_PORTBUSY:
      return Tr(S_PORTBUSY);
    case E_PORTLOCKED:
      return Tr(S_PORTLOCKED);
    case kResultNotSupported:
      return NotSupportedDescription();
    case kResultBadAnswer:
      return Tr("Неверный формат ответа устройства");
    case kResultBadValue:
      return Tr("Недопустимое значение параметра");
    case kResultConnectionType:
      return Tr("Тип подключения не поддерживается");
    case kResultNoLogicalDevice:
      return Tr("Логическое устройство не найдено");
    case kResultSettingsNotSaved:
      return Tr("Не удаётся сохранить настройки драйвера");
    case kResultDeviceNotFound:
      return Tr("Устройство не найдено");
    case kResultFileNotWritten:
      return Tr("Не удаётся записать файл");
    case kResultFileNotRead:
      return Tr("Не удаётся прочитать файл");
    case kResultNoMoreDocuments:
      return Tr("Нет больше документов");
    case kResultNoTablesDialog:
      return Tr("Окно редактирования таблиц недоступно");
    case kResultInterrupted:
      return Tr("Операция прервана пользователем");
    default:
      break;
  }
  if (Code > 0 && Code <= 0xFF) return err::DeviceErrorDescription(Code);
  return Tr("Неизвестная ошибка");
}

// Defaults are stored first and the saved driver settings applied after them, so saved values win.
// The result is then reset to 0 so a fresh instance reports no error.
TTessel::TTessel() {
  Store(P::DriverMajorVersion, kTesselMajorVersion);
  Store(P::DriverMinorVersion, kTesselMinorVersion);
  Store(P::DriverRelease, kTesselRelease);
  Store(P::DriverBuild, kTesselBuild);
  Store(P::DriverVersion, QStringLiteral("%1.%2.%3.%4")
                              .arg(kTesselMajorVersion)
                              .arg(kTesselMinorVersion)
                              .arg(kTesselRelease)
                              .arg(kTesselBuild));
  Store(P::ConnectionType, kConnectionInProcess);
  Store(P::ComNumber, 1);
  Store(P::BaudRate, 6);  // 115200
  Store(P::Timeout, 1000);
  Store(P::ConnectionTimeout, 1000);
  Store(P::Password, 30);
  Store(P::SysAdminPassword, 30);
  Store(P::BinaryConversion, 1);
  Store(P::UseReceiptRibbon, true);
  LoadDriverSettings().ApplyTo(*this);
  Finish(kResultOk, TesselResultDescription(kResultOk));
}

TTessel::~TTessel() = default;

// Finishes with the code's own translated text.
int TTessel::FinishCode(int Code) {
  return Finish(Code, TesselResultDescription(Code));
}

// Each composed group returns true only for a method it handles, so the order of these calls
// decides which group owns a method. Anything left that is neither a built-in method nor a table
// command answers NotSupported. SysAdminCancelCheck alone is sent with SysAdminPassword.
int TTessel::DoCall(TMethodId Id) {
  if (int Code = 0; RunFNMethod(Id, Code)) return Code;
  if (int Code = 0; RunServiceMethod(Id, Code)) return Code;
  if (int Code = 0; RunBenchMethod(Id, Code)) return Code;
  if (int Code = 0; RunMarkingMethod(Id, Code)) return Code;
  if (int Code = 0; RunGraphicsMethod(Id, Code)) return Code;
  switch (Id) {
    case TMethodId::Connect:
      return RunConnect();
    case TMethodId::Disconnect:
    case TMethodId::ServerDisconnect:
      return RunDisconnect();
    case TMethodId::LockPort:
      return RunLockPort(true);
    case TMethodId::UnlockPort:
      return RunLockPort(false);
    case TMethodId::AdminUnlockPort:
      return RunAdminUnlock(false);
    case TMethodId::AdminUnlockPorts:
      return RunAdminUnlock(true);
    case TMethodId::ServerConnect:
      return RunServerConnect();
    case TMethodId::FindDevice:
      return RunFindDevice();
    case TMethodId::WaitConnection:
      return RunWaitConnection();
    case TMethodId::WaitForCheckClose:
      return RunWaitForCheckClose();
    case TMethodId::ShowProperties:
      return RunShowProperties();
    case TMethodId::SaveParams:
      return RunSaveParams();
    case TMethodId::ExchangeBytes:
      return RunExchangeBytes();
    case TMethodId::WaitForPrinting:
      return RunWaitForPrinting();
    case TMethodId::ReadErrorDescription:
      return RunReadErrorDescription();
    case TMethodId::ClearResult:
      return FinishCode(kResultOk);
    // Carried out by the driver itself (DriverMethods.cpp).
    case TMethodId::AddLD:
    case TMethodId::DeleteLD:
    case TMethodId::GetCountLD:
    case TMethodId::EnumLD:
    case TMethodId::SetParamLD:
    case TMethodId::GetParamLD:
    case TMethodId::SetActiveLD:
    case TMethodId::GetActiveLD:
      return RunLogicalDevice(Id);
    default:
      break;
  }
  const TCommandDef* Command = CommandOfMethod(Id);
  if (!Command) return NotSupported();
  const int Password =
      Stored(Id == TMethodId::SysAdminCancelCheck ? P::SysAdminPassword : P::Password).toInt();
  return RunCommand(*Command, Password);
}

// While FindDevice is probing, FProbe overrides the properties entirely. Otherwise only the fields
// the ConnectionType uses are filled: 0 (local serial) takes the line and search settings, 1 and 2
// take the line and a Halden host, 6 takes a TCP host. Any other type, such as the in-process one,
// carries only its type.
TLinkSettings TTessel::LinkSettings() const {
  if (FProbe) return *FProbe;
  TLinkSettings S;
  S.ConnectionType = Stored(P::ConnectionType).toInt();
  const auto Int = [this](TPropertyId Id) { return Stored(Id).toInt(); };
  const auto Link = [&] {
    S.ComNumber = Int(P::ComNumber);
    S.BaudRate = Int(P::BaudRate);
    S.Timeout = Int(P::Timeout);
    S.ProtocolType = Int(P::ProtocolType);
  };
  const auto Search = [&] {
    // Negative search settings become 0, which means not set.
    S.SearchTimeout = std::max(Int(P::SearchTimeout), 0);
    S.MaxCommandSendCount = std::max(Int(P::MaxCommandSendCount), 0);
    S.MaxAnswerReadCount = std::max(Int(P::MaxAnswerReadCount), 0);
  };
  // "HOST[:PORT]"; a text that does not parse goes as it is, and the
  // connection says what is wrong with it.
  const auto HostPort = [&](const QString& Text, int DefaultPort) {
    S.Host = Text.trimmed().toStdString();
    S.Port = DefaultPort;
    std::string Host;
    int Port = DefaultPort;
    // When parsing fails, Host stays the trimmed text and Port the default, so the connection
    // reports the problem.
    if (ParseHostPort(S.Host, Host, Port)) {
      S.Host = Host;
      S.Port = Port;
    }
    S.ConnectTimeout = std::max(Int(P::TCPConnectionTimeout), 0);
  };
  switch (S.ConnectionType) {
    case 0:
      Link();
      Search();
      break;
    case 1:
    case 2:
      Link();
      HostPort(Stored(P::ComputerName).toString(), THaldenClient::kDefaultPort);
      break;
    case 6: {
      // TCP uses the byte time-out but not ComNumber, BaudRate or ProtocolType.
      S.Timeout = Int(P::Timeout);
      Search();
      // The address UseIPAddress chooses; the other one when that is empty.
      QString Host = Stored(P::UseIPAddress).toBool() ? Stored(P::IPAddress).toString()
                                                      : Stored(P::ComputerName).toString();
      // For example, with UseIPAddress true and IPAddress empty, ComputerName is used.
      if (Host.trimmed().isEmpty()) {
        Host = Stored(P::UseIPAddress).toBool() ? Stored(P::ComputerName).toString()
                                                : Stored(P::IPAddress).toString();
      }
      HostPort(Host, Int(P::TCPPort));
      break;
    }
    default:
      break;
  }
  return S;
}

namespace {

// Whether a transport made for A serves B. Halden keeps the line settings of
// a port it has open whatever a client asks, so a change of rate or
// time-out does not give up the server object (and with it the port's lock).
bool SameLink(const TLinkSettings& A, const TLinkSettings& B) {
  // For Halden types the rate and time-out of B are copied from A before comparing. A change of
  // only BaudRate therefore keeps the transport, while a change of host or port replaces it.
  if (!IsHaldenType(A.ConnectionType)) return A == B;
  TLinkSettings C = B;
  C.BaudRate = A.BaudRate;
  C.Timeout = A.Timeout;
  return A == C;
}

}  // namespace

// Returns 0 without finishing, so callers can go on to their own command. A transport made for
// other settings is closed first. An open failure closes the link, so the next call builds a new
// transport.
int TTessel::EnsureOpen() {
  const TLinkSettings Settings = LinkSettings();
  if (FTransport && !SameLink(FLink, Settings)) CloseLink();
  if (FTransport && FTransport->Opened()) return 0;
  if (!FTransport) {
    FTransport = CreateTransport(Settings);
    if (!FTransport) return FinishCode(kResultConnectionType);
    FLink = Settings;
    // A new transport has been told of no receipt yet.
    FReceiptReported = false;
  }
  try {
    FTransport->Open();
  } catch (const EDriverError& E) {
    CloseLink();
    return Finish(E.ErrorCode(), QString::fromStdString(E.WideMessage()));
  }
  Store(P::Connected, true);
  return 0;
}

// Also resets FReceiptReported and the Connected property, so both match a link that no longer
// exists.
void TTessel::CloseLink() {
  if (FTransport) FTransport->Close();
  FTransport.reset();
  FReceiptReported = false;
  Store(P::Connected, false);
}

// LineDataHex and TagValueVLN store their own value and also derive another property. Connected is
// not stored directly: it opens or closes the link, and the link updates it.
void TTessel::DoSetValue(TPropertyId Id, const QVariant& Value) {
  if (Id == P::LineDataHex) {
    // The dot line as hexadecimal text ("FF 00 FF") is the line's data; a
    // text that is not hexadecimal leaves no data, which the device refuses.
    TStoredDriver::DoSetValue(Id, Value);
    QString Text = Value.toString();
    Text.remove(QChar(' '));
    const auto Bytes = varkon::HexDecodePairs(Text.toStdString());
    // An odd count of digits, e.g. "FF 0" giving "FF0", also leaves LineData empty.
    Store(P::LineData, Bytes && Text.size() % 2 == 0
                           ? QByteArray(Bytes->data(), static_cast<qsizetype>(Bytes->size()))
                           : QByteArray());
    return;
  }
  if (Id == P::TagValueVLN) {
    // A VLN given as a number is the tag's bytes (TagValueBin), as a VLN given
    // as bytes is: the one written last is the value.
    TStoredDriver::DoSetValue(Id, Value);
    // A negative number leaves TagValueBin empty.
    const qint64 Number = Value.toLongLong();
    Store(P::TagValueBin, Number >= 0 ? tessel::tlv::Vln(static_cast<std::uint64_t>(Number))
                                      : QByteArray());
    return;
  }
  if (Id != P::Connected) return TStoredDriver::DoSetValue(Id, Value);
  if (Value.toBool()) {
    EnsureOpen();
  } else {
    CloseLink();
  }
}

// ECROutput is cleared first, so a failed exchange leaves it empty. The answer time is at least
// kCommandTimeMs, e.g. Timeout 1000 gives 30000 ms.
int TTessel::Send(const std::string& Block, std::string& Answer) {
  Store(P::ECRInput, HexText(Block));
  Store(P::ECROutput, QString());
  try {
    Answer = FTransport->Exchange(Block, std::max(Stored(P::Timeout).toInt(), kCommandTimeMs));
  } catch (const EDriverError& E) {
    // A transport that closed itself during the exchange is reflected in Connected; the next
    // command reopens it.
    if (!FTransport->Opened()) Store(P::Connected, false);
    return Finish(E.ErrorCode(), QString::fromStdString(E.WideMessage()));
  }
  Store(P::ECROutput, HexText(Answer));
  // Only a block the device accepted (result 0) can change the receipt state.
  if (AnswerResultCode(Answer) == 0) NoteReceipt(Block);
  return 0;
}

// The code is the first byte, or two bytes when the first is 0xFF: FF 0C gives 0xFF0C, and the
// password then starts at offset 2. Only the listed opening and closing commands matter, and a
// report is sent only when the state changes.
void TTessel::NoteReceipt(const std::string& Block) {
  if (Block.empty()) return;
  const auto Byte = [&](std::size_t I) { return static_cast<unsigned char>(Block[I]); };
  const std::uint16_t Code = Byte(0) == 0xFF && Block.size() > 1 ? 0xFF00 | Byte(1) : Byte(0);
  bool Opens = false;
  switch (Code) {
    case cmd::kOpenCheck:
    case cmd::kSale:
    case cmd::kBuy:
    case cmd::kReturnSale:
    case cmd::kReturnBuy:
    case cmd::kFNOperation:
      Opens = true;
      break;
    case cmd::kCloseCheck:
    case cmd::kFNCloseCheckEx:
    case cmd::kCancelCheck:
      break;
    default:
      return;
  }
  if (Opens == FReceiptReported) return;
  // The password follows the code (little-endian), as Halden's cancel needs it.
  const std::size_t At = Code > 0xFF ? 2 : 1;
  std::uint32_t Password = 0;
  for (std::size_t I = 0; I < 4 && At + I < Block.size(); ++I)
    Password |= static_cast<std::uint32_t>(Byte(At + I)) << (8 * I);
  try {
    if (Opens) {
      FTransport->ReceiptOpened(static_cast<int>(Password));
    } else {
      FTransport->ReceiptClosed();
    }
    // Set only after a successful report, so a failed report is tried again at the next matching
    // command.
    FReceiptReported = Opens;
  } catch (const EDriverError&) {
    // The command itself went through; a link that is gone fails the next one.
  }
}

// Properties are read into the request before Fill, so Fill can override a bound field. A codec
// error in either step is kResultBadValue. The answer's bindings are written before AfterAnswer,
// which reads some of them back.
int TTessel::RunCommand(const TCommandDef& Command, int Password,
                        const std::function<bool(TFieldValues&)>& Fill) {
  TFieldValues Request(Command.Request);
  try {
    ReadBindings(Request, [this](TPropertyId Id) { return Stored(Id); });
    if (Fill && !Fill(Request)) return FinishCode(kResultBadValue);
  } catch (const ECodecError&) {
    return FinishCode(kResultBadValue);
  }
  TAnswer Answer;
  if (const int Code = Exchange(Command, Password, Request, Answer)) return Code;
  WriteBindings(Answer.Fields, [this](TPropertyId Id, const QVariant& V) { Store(Id, V); });
  AfterAnswer(Answer);
  return FinishCode(kResultOk);
}

// Encoding errors are kResultBadValue and decoding errors kResultBadAnswer. A non-zero error byte
// of the device becomes the result code.
int TTessel::Exchange(const TCommandDef& Command, int Password, const TFieldValues& Request,
                      TAnswer& Answer) {
  if (const int Code = EnsureOpen()) return Code;
  std::string Block;
  try {
    Block = EncodeRequest(Command, static_cast<std::uint32_t>(Password), Request);
  } catch (const ECodecError&) {
    return FinishCode(kResultBadValue);
  }
  std::string Reply;
  if (const int Code = Send(Block, Reply)) return Code;
  try {
    Answer = DecodeAnswer(Command, Reply);
  } catch (const ECodecError&) {
    return FinishCode(kResultBadAnswer);
  }
  // The operator number comes only with a successful answer; nothing else changes.
  if (Answer.Error != 0) return FinishCode(Answer.Error);
  return 0;
}

// The mode byte is split into low and high nibbles: 0x38 gives ECRMode 8 and ECRModeStatus 3.
// ECRAdvancedMode is read from the property WriteBindings has just set.
void TTessel::AfterAnswer(const TAnswer& Answer) {
  const TFieldValues& F = Answer.Fields;
  const auto StoreFlags = [this](std::span<const TFlagBit> Bits, std::uint64_t Flags) {
    for (const TFlagBit& B : Bits) Store(B.Property, ((Flags >> B.Bit) & 1) != 0);
  };
  const auto StoreMode = [this](std::uint64_t Mode) {
    Store(P::ECRMode, static_cast<int>(Mode & 0x0F));
    Store(P::ECRModeStatus, static_cast<int>(Mode >> 4));
    Store(P::ECRModeDescription, TesselModeDescription(static_cast<int>(Mode & 0x0F)));
    Store(P::ECRAdvancedModeDescription,
          AdvancedModeDescription(Stored(P::ECRAdvancedMode).toInt()));
  };
  const auto StoreParamValue = [this, &F] {
    const std::uint64_t Value = F.UInt("Value");
    // ValueType 1 gives a boolean. Otherwise the low 32 bits are taken as a signed int, so
    // 0xFFFFFFFF gives -1.
    if (F.UInt("ValueType") == 1) {
      Store(P::ModelParamValue, QVariant::fromValue(Value != 0));
    } else {
      Store(P::ModelParamValue, QVariant::fromValue(static_cast<int>(static_cast<quint32>(Value))));
    }
  };
  switch (Answer.Command->Code) {
    case cmd::kStatus:
      StoreMode(F.UInt("ModeFr"));
      StoreFlags(ECRFlagBits(), F.UInt("FlagsFR"));
      StoreFlags(FMFlagBits(), F.UInt("FlagsFP"));
      break;
    case cmd::kShortStatus:
      StoreMode(F.UInt("Mode"));
      StoreFlags(ECRFlagBits(), F.UInt("Flags"));
      break;
    case cmd::kModelParam:
    case cmd::kModelParamByIndex:
      StoreParamValue();
      break;
    case cmd::kDeviceMetrics:
      Store(P::ModelIndex, Stored(P::UModel));  // non-zero: the model is known
      break;
    default:
      break;
  }
  // Every fiscal sign also stands as text.
  if (F.Has("FiscalSign")) Store(P::FiscalSignAsString, QString::number(F.UInt("FiscalSign")));
}

// Always starts from a fresh link, and asks for the metrics with password 0; a failure leaves the
// link closed.
int TTessel::RunConnect() {
  CloseLink();
  const int Code = RunCommand(*FindCommand(cmd::kDeviceMetrics), 0);
  if (Code != 0) CloseLink();
  return Code;
}

int TTessel::RunDisconnect() {
  CloseLink();
  return FinishCode(kResultOk);
}

int TTessel::RunLockPort(bool Lock) {
  // Unlocking a link that is not open succeeds without opening it.
  if (!Lock && !(FTransport && FTransport->Opened())) return FinishCode(kResultOk);
  if (const int Code = EnsureOpen()) return Code;
  try {
    if (Lock) {
      FTransport->LockPort();
    } else {
      FTransport->UnlockPort();
    }
  } catch (const EDriverError& E) {
    return Finish(E.ErrorCode(), QString::fromStdString(E.WideMessage()));
  }
  return FinishCode(kResultOk);
}

int TTessel::RunAdminUnlock(bool AllPorts) {
  // Only a shared port has locks of other clients.
  if (!IsHaldenType(Stored(P::ConnectionType).toInt())) return FinishCode(kResultOk);
  if (const int Code = EnsureOpen()) return Code;
  try {
    if (AllPorts) {
      FTransport->AdminUnlockPorts();
    } else {
      FTransport->AdminUnlockPort(Stored(P::ComNumber).toInt());
    }
  } catch (const EDriverError& E) {
    return Finish(E.ErrorCode(), QString::fromStdString(E.WideMessage()));
  }
  return FinishCode(kResultOk);
}

int TTessel::RunServerConnect() {
  if (!IsHaldenType(Stored(P::ConnectionType).toInt())) return FinishCode(kResultConnectionType);
  if (const int Code = EnsureOpen()) return Code;
  return FinishCode(kResultOk);
}

// The in-process device is simply connected; only type 0 searches, and other types answer
// kResultConnectionType. Each probe allows one transmission and one answer read.
int TTessel::RunFindDevice() {
  const int Type = Stored(P::ConnectionType).toInt();
  if (Type == kConnectionInProcess) return RunConnect();
  if (Type != 0) return FinishCode(kResultConnectionType);
  // The rates in the order in which devices are most often set up.
  static constexpr int kRateCodes[] = {6, 1, 7, 8, 9, 5, 3, 2, 4, 0};
  CloseLink();
  TLinkSettings Probe = LinkSettings();
  const bool OwnTimeout = Probe.SearchTimeout > 0;
  Probe.MaxCommandSendCount = 1;
  Probe.MaxAnswerReadCount = 1;
  const TCommandDef& Metrics = *FindCommand(cmd::kDeviceMetrics);
  for (const auto& Entry : ReadPortMap()) {
    Probe.ComNumber = Entry.first;
    for (const int Rate : kRateCodes) {
      Probe.BaudRate = Rate;
      // The byte time-out also bounds the answer's body: at a slow rate it
      // must let a device's metrics (some 64 bytes) pass.
      if (!OwnTimeout)
        Probe.SearchTimeout = std::max(kFindDeviceTimeout, 64 * 10 * 1000 / BaudRateOf(Rate));
      // FProbe makes LinkSettings return this port and rate. Resetting it and closing the link
      // makes the next try build a new transport.
      FProbe = Probe;
      const int Code = RunCommand(Metrics, 0);
      FProbe.reset();
      CloseLink();
      // An absent or busy port cannot answer at any rate, so its remaining rates are skipped.
      if (Code == E_PORTNOTAVAILABLE || Code == E_PORTBUSY) break;  // the next port
      // Any non-negative code means bytes came back, even a device error byte. A negative link
      // code tries the next rate.
      if (Code >= 0) {  // a device answered, with whatever error byte
        Store(P::ComNumber, Probe.ComNumber);
        Store(P::BaudRate, Rate);
        return RunConnect();
      }
    }
  }
  return FinishCode(kResultDeviceNotFound);
}

int TTessel::RunExchangeBytes() {
  // Only BinaryConversion 1 (hexadecimal text) is accepted.
  if (Stored(P::BinaryConversion).toInt() != 1) return FinishCode(kResultBadValue);
  QString Text = Stored(P::TransferBytes).toString();
  Text.remove(QChar(' '));
  const auto Block = varkon::HexDecodePairs(Text.toStdString());
  if (!Block || Block->empty() || Text.size() % 2 != 0 ||
      Block->size() > static_cast<std::size_t>(kMaxBlockLength)) {
    return FinishCode(kResultBadValue);
  }
  if (const int Code = EnsureOpen()) return Code;
  std::string Answer;
  if (const int Code = Send(*Block, Answer)) return Code;
  Store(P::TransferBytes, HexText(Answer));
  // The answer replaces TransferBytes, and the answer's own result code becomes the method's
  // result.
  return FinishCode(AnswerResultCode(Answer));
}

int TTessel::RunWaitForPrinting() {
  const TCommandDef& Status = *FindCommand(cmd::kShortStatus);
  const int Password = Stored(P::Password).toInt();
  // The deadline is ten times Timeout in ms: Timeout 1000 gives 10000 ms, and a negative Timeout
  // gives 0, so only one status is read.
  QDeadlineTimer Deadline(std::max(Stored(P::Timeout).toInt(), 0) * 10);
  for (;;) {
    const int Code = RunCommand(Status, Password);
    if (Code != 0) return Code;
    const int Advanced = Stored(P::ECRAdvancedMode).toInt();
    // Any sub-mode other than printing ends the wait with the status command's success.
    if (Advanced != kAdvancedPrinting && Advanced != kAdvancedPrintingLong) return Code;
    if (Deadline.hasExpired()) return FinishCode(kResultPrinting);
    QThread::msleep(20);
  }
}

int TTessel::RunReadErrorDescription() {
  Store(P::ErrorDescription, TesselResultDescription(Stored(P::ErrorCode).toInt()));
  return FinishCode(kResultOk);
}

namespace {

// Function-local statics are created on first use, so the dialog and its mutex exist before any
// registration.
std::mutex& DialogMutex() {
  static std::mutex M;
  return M;
}

TPropertiesDialog& Dialog() {
  static TPropertiesDialog D;
  return D;
}

}  // namespace

void SetPropertiesDialog(TPropertiesDialog D) {
  std::lock_guard<std::mutex> Guard(DialogMutex());
  Dialog() = std::move(D);
}

int TTessel::RunShowProperties() {
  TPropertiesDialog Show;
  {
    std::lock_guard<std::mutex> Guard(DialogMutex());
    // The dialog is copied under the lock and run outside it, so registering a dialog does not
    // wait for the user.
    Show = Dialog();
  }
  if (!Show) return NotSupported();
  TDriverSettings Settings = TDriverSettings::Of(*this);
  // A dialog the user cancelled changes nothing and still succeeds.
  if (!Show(Settings)) return FinishCode(kResultOk);
  // The settings are applied to the instance before saving, so a failed save still leaves them in
  // effect here.
  Settings.ApplyTo(*this);
  QString Error;
  if (!SaveDriverSettings(Settings, &Error)) return Finish(kResultSettingsNotSaved, Error);
  return FinishCode(kResultOk);
}

int TTessel::RunSaveParams() {
  QString Error;
  if (!SaveDriverSettings(TDriverSettings::Of(*this), &Error))
    return Finish(kResultSettingsNotSaved, Error);
  return FinishCode(kResultOk);
}

// Every driver CreateDriver makes afterwards is a new TTessel.
void RegisterTesselDriver() {
  RegisterDriverFactory([] { return std::make_unique<TTessel>(); });
}

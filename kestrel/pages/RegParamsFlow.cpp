/*
 * Runs the registration pages' reads and checks against the KKT through IDriver. Each reading
 * sequence is wrapped in WithDriver, most device calls run under Driver.Lock(), and CheckResult is
 * applied to each device result. Values the job already holds in TRegParams win over the KKT's
 * table 18. The masks of RegRules.h then clear whatever the FFD version does not offer.
 * ApplyPlaceFields validates before it stores anything, and CheckINNFields validates before it
 * touches the device.
 */
#include "kestrel/pages/RegParamsFlow.h"

#include "common/text/Intl.h"
#include "driver/ResultCodes.h"
#include "kestrel/framework/DriverHelpers.h"
#include "kestrel/framework/KestrelError.h"
#include "kestrel/pages/RegRules.h"

namespace {

// Answers of FNGetOSUSupportStatus for firmware that lacks the command: the
// device's "not supported", or this one.
constexpr int kOSUCommandUnknown = 51;
// The FNOSUSupportStatus value that OSUQuestion treats as an FN without OSU support.
constexpr int kFNWithoutOSU = 255;
// INN lengths: 12 digits for an individual entrepreneur, 10 for a legal entity. They pick the
// client type and the INN field's maximum length.
constexpr int kIndividualINNLength = 12;
constexpr int kLegalINNLength = 10;

// The job's bit set for one box group: kUnset becomes 0 (no boxes ticked), and any other value is
// cut to its low 8 bits by the cast.
std::uint8_t Bits(int Value) {
  return Value == kUnset ? 0 : static_cast<std::uint8_t>(Value);
}

}  // namespace

// Only the trimmed length decides: 12 characters gives an individual entrepreneur, and every other
// length, empty included, gives a legal entity. Digits are not checked here.
int ClientTypeOfINN(const QString& INN) {
  return INN.trimmed().size() == kIndividualINNLength ? kClientIndividual : kClientLegal;
}

int ProposeClientType(IDriver& Driver, const TRegParams& Params) {
  if (Params.FirstTime) return kClientLegal;
  QString INN;
  WithDriver(Driver, [&] { INN = ReadTableStr(Driver, 18, 1, 2); });
  return ClientTypeOfINN(INN);
}

QString ReadKKTSerial(IDriver& Driver) {
  QString Serial;
  WithDriver(Driver, [&] {
    auto L = Driver.Lock();
    CheckResult(Driver, Driver.ReadSerialNumber());
    Serial = Driver.SerialNumber().trimmed();
  });
  return Serial;
}

// The serial is read again under the same lock before writing, so the check and the write form one
// locked sequence. A KKT already holding a serial (any character other than '0') is left alone,
// and its serial is returned in Current with Written false. The value is handed to the driver
// first, then the argument-less SetSerialNumber call carries out the write.
TSerialWrite WriteKKTSerial(IDriver& Driver, const QString& Value) {
  TSerialWrite W;
  WithDriver(Driver, [&] {
    auto L = Driver.Lock();
    CheckResult(Driver, Driver.ReadSerialNumber());
    W.Current = Driver.SerialNumber().trimmed();
    if (IsSerialEntered(W.Current)) return;
    Driver.SetSerialNumber(Value);
    CheckResult(Driver, Driver.SetSerialNumber());
    W.Written = true;
  });
  return W;
}

int ReadFFDChoice(IDriver& Driver) {
  int Version = -1;
  WithDriver(Driver, [&] { Version = ReadFFDVersion(Driver); });
  return Version;
}

// Model 152 and a KKT with the alternative table layout return false before the ECR status is
// read. Example: Code 4 with firmware "C.2" gives true; "D.1", "C.3", or any Code other than 4
// gives false.
bool FirmwareDoubtsFFD(IDriver& Driver, int Code) {
  bool Doubtful = false;
  WithDriver(Driver, [&] {
    auto L = Driver.Lock();
    CheckResult(Driver, Driver.GetDeviceMetrics());
    if (Driver.UModel() == 152 || UsesAltTableLayout(Driver)) return;
    CheckResult(Driver, Driver.GetECRStatus());
    // Firmware of the D line and versions C.3 and E.3 know FFD 1.2; an empty
    // version is no proof of that either.
    const QString Version = Driver.ECRSoftVersion().trimmed();
    Doubtful = Code == 4 && !Version.startsWith(QLatin1Char('D')) &&
               Version != QLatin1String("C.3") && Version != QLatin1String("E.3");
  });
  return Doubtful;
}

// Each field falls back to the KKT only when the job's value is empty; the place is read with
// ReadTableStrDef rather than ReadTableStr. The e-mail is copied after the driver is released.
TPlaceFields ReadPlaceFields(IDriver& Driver, const TRegParams& R) {
  TPlaceFields F;
  WithDriver(Driver, [&] {
    F.User = R.User.isEmpty() ? ReadTableStr(Driver, 18, 1, 7) : R.User;
    F.Operator = R.Cashier.isEmpty() ? ReadTableStr(Driver, 18, 1, 8) : R.Cashier;
    F.Address = R.Address.isEmpty() ? ReadTableStr(Driver, 18, 1, 9) : R.Address;
    F.PaymentPlace = R.PayPlace.isEmpty() ? ReadTableStrDef(Driver, 18, 1, 14) : R.PayPlace;
  });
  F.SenderEmail = R.SenderEmail;
  return F;
}

// Checks run in this order: user, cashier, then address unless address and place are both empty.
// Nothing is written to R until every check has passed, so a refusal leaves the job unchanged.
void ApplyPlaceFields(const TPlaceFields& F, TRegParams& R, const std::function<bool()>& AskNoPlace) {
  const QString Address = F.Address.trimmed();
  const QString Place = F.PaymentPlace.trimmed();
  const bool BothEmpty = Address.isEmpty() && Place.isEmpty();
  const QString User = RequireField(F.User, Text(_("Наименование организации")));
  const QString Cashier = RequireField(F.Operator, Text(_("Имя оператора")));
  if (!BothEmpty) RequireField(Address, Text(_("Адрес организации")));
  QString Email = F.SenderEmail.trimmed();
  // For FFD codes above 1, an address without a place needs AskNoPlace to answer true; a null
  // AskNoPlace refuses. Example: address given, place empty, AskNoPlace true, so the job keeps an
  // empty PayPlace. The e-mail is then required and must pass IsValidEmail; for lower codes it is
  // stored trimmed, even when empty.
  if (R.FFD > 1) {
    if (!BothEmpty && Place.isEmpty() && !(AskNoPlace && AskNoPlace()))
      throw EKestrelError(RequiredFieldText(Text(_("Место расчетов"))));
    Email = RequireField(Email, Text(_("E-mail отправителя")));
    if (!IsValidEmail(Email)) throw EKestrelError(Text(_("Введен некорректный E-mail отправителя")));
  }
  // A letter in the cashier's INN is as wrong as a wrong check digit.
  const QString CashierINN = F.CashierINN.trimmed();
  if (!CashierINN.isEmpty() && !IsValidINN(CashierINN))
    throw EKestrelError(Text(_("Введен невалидный \"ИНН кассира\" !")));
  R.User = User;
  R.Cashier = Cashier;
  R.Address = Address;
  R.PayPlace = Place;
  R.SenderEmail = Email;
  R.CashierINN = CashierINN;
}

// Locked only for a re-registration without a new FN. For a first registration nothing is read, so
// INN and RNM stay empty.
TINNFields ReadINNFields(IDriver& Driver, const TRegParams& R, bool Yur) {
  TINNFields F;
  F.Locked = !R.FirstTime && !R.NewFN;
  F.MaxLength = Yur ? kLegalINNLength : kIndividualINNLength;
  if (!R.FirstTime) {
    WithDriver(Driver, [&] {
      F.INN = ReadTableStr(Driver, 18, 1, 2).trimmed();
      F.RNM = ReadTableStr(Driver, 18, 1, 3).trimmed();
    });
  }
  // The INN the KKT holds is shown whole, whatever client type was chosen.
  F.MaxLength = std::max(F.MaxLength, static_cast<int>(F.INN.size()));
  return F;
}

// The INN and RNM checks throw before any device access. Only the RNM comparison reads the serial,
// and that read can fail with a driver error.
bool CheckINNFields(IDriver& Driver, const QString& INN, const QString& RNM) {
  if (!IsValidINN(INN.trimmed())) throw EKestrelError(Text(_("Введен некорректный ИНН!")));
  if (RNM.trimmed().isEmpty()) throw EKestrelError(Text(_("Введите РНМ!")));
  return IsRNMCorrect(RNM.trimmed(), INN.trimmed(), ReadKKTSerial(Driver));
}

TWorkModeProposal ReadWorkModes(IDriver& Driver, const TRegParams& R) {
  TWorkModeProposal P;
  // ExMask covers all 8 extended bits for FFD codes above 3, otherwise only the low four.
  const int ExMask = R.FFD > 3 ? 0xFF : 0x0F;
  P.TaxSystem = Bits(R.TaxSystem);
  P.WorkMode = Bits(R.WorkMode);
  P.WorkModeEx = static_cast<std::uint8_t>(Bits(R.WorkModeEx) & ExMask);
  WithDriver(Driver, [&] {
    // Agents keep 7 bits, taken from table 18 field 16 when the job has none. A first registration
    // stops here with only the job's values.
    P.Agent = R.Agent == kUnset ? static_cast<std::uint8_t>(ReadTableIntDef(Driver, 18, 1, 16) & 0x7F)
                                : static_cast<std::uint8_t>(R.Agent & 0x7F);
    if (R.FirstTime) return;
    const bool Model19 = IsModel19(Driver);
    if (R.OFDEnabled && !Model19) {
      P.AutomatNumber = ReadTableStr(Driver, 24, 1, 1);
      P.HasAutomatNumber = true;
    }
    // Outside model 19, the KKT's field 21 replaces the job's extended bits under ExMask.
    if (!Model19)
      P.WorkModeEx = static_cast<std::uint8_t>(
          (P.WorkModeEx & ~ExMask) | (ReadTableIntDef(Driver, 18, 1, 21) & ExMask));
    auto L = Driver.Lock();
    // Only a successful fiscalization result (0) fills the work mode and tax systems, and only
    // those the job left unset. The tax type keeps the bits under 0x37.
    if (Driver.FNGetFiscalizationResult() == 0) {
      if (R.WorkMode == kUnset) P.WorkMode = static_cast<std::uint8_t>(Driver.WorkMode());
      if (R.TaxSystem == kUnset) P.TaxSystem = static_cast<std::uint8_t>(Driver.TaxType() & 0x37);
    }
  });
  // The masks run after the driver is released and apply to the job's own values as well as those
  // read.
  P.TaxSystem = MaskTaxSystem(P.TaxSystem);
  P.WorkMode = MaskWorkMode(P.WorkMode, R.FFD);
  P.WorkModeEx = MaskWorkModeEx(P.WorkModeEx, R.FFD);
  P.Agent = MaskAgent(P.Agent, R.FFD);
  return P;
}

QString OSUQuestion(IDriver& Driver) {
  QString Question;
  WithDriver(Driver, [&] {
    auto L = Driver.Lock();
    // Code 51 and the device's not-supported code mean the firmware lacks the command: the
    // firmware question is returned and the FN status is never read. Afterwards, status 255 gives
    // the FN question, and any other status gives an empty string.
    const int Code = Driver.FNGetOSUSupportStatus();
    if (Code == kResultCommandNotSupported || Code == kOSUCommandUnknown) {
      Question = Text(_("Текущая прошивка ККТ \nне поддерживает следующие параметры: \n ККТ в "
                        "обществ. питании,\n Опт. торговля с организациями и ИП,\n ККТ с "
                        "торговым автоматом.\nПродолжить в любом случае?"));
      return;
    }
    // Any other failure is reported, not taken for the status of the FN.
    CheckResult(Driver, Code);
    if (Driver.FNOSUSupportStatus() == kFNWithoutOSU)
      Question = Text(_("ФН не поддерживает ОСУ.\nСледующие параметры не поддерживаются:\n ККТ "
                        "в обществ. питании,\n Опт. торговля с организациями и ИП,\n ККТ с "
                        "торговым автоматом.\nПродолжить в любом случае?"));
  });
  return Question;
}

/*
 * Fills the OFD page's fields and takes them back. ReadOFDFields proposes the job's values where
 * they are set and otherwise reads the KKT's tables within one WithDriver run. ApplyOFDFields
 * checks the typed fields in the page's order and throws EKestrelError at the first failure. Ports
 * are text on the page and numbers in the job, where 0 shows as an empty field.
 */
#include "kestrel/pages/OFDParamsFlow.h"

#include "common/text/Intl.h"
#include "kestrel/framework/DriverHelpers.h"
#include "kestrel/framework/KestrelError.h"
#include "kestrel/pages/RegRules.h"

namespace {

// A port typed into a field: 1 to 65535, else the field's error.
int PortOfField(const QString& Field, const QString& Name) {
  // toInt parses the value RequireField returns: "80a" fails with the integer message, and "70000"
  // fails with the range message.
  const QString Value = RequireField(Field, Name);
  bool Ok = false;
  const int Port = Value.toInt(&Ok);
  if (!Ok) throw EKestrelError(Text(_("\"%1\" не является допустимым целым значением")).arg(Value));
  if (Port < 1 || Port > 65535)
    throw EKestrelError(Text(_("Порт должен быть от 1 до 65535: %1")).arg(Value));
  return Port;
}

QString PortText(qint64 Port) {
  // A port of 0 in the job shows as an empty field, not "0".
  return Port == 0 ? QString() : QString::number(Port);
}

}  // namespace

TOFDTemplate ReadOFDFields(IDriver& Driver, const TRegParams& R) {
  TOFDTemplate F;
  WithDriver(Driver, [&] {
    // Without the OFD table the KKT has no server to propose, and a previous
    // KKT's must not stand in for it.
    if (R.OFDEnabled) {
      F.OFDServer = !R.OFDServer.isEmpty() ? R.OFDServer : ReadTableStr(Driver, 19, 1, 1);
      F.OFDPort = PortText(R.OFDPort != 0 ? R.OFDPort : ReadTableInt(Driver, 19, 1, 2));
    }
    F.OFDName = !R.OFDName.isEmpty() ? R.OFDName : ReadTableStr(Driver, 18, 1, 10);
    F.OFDUrl = !R.OFDUrl.isEmpty() ? R.OFDUrl : ReadTableStr(Driver, 18, 1, 11);
    F.INNOFD = !R.OFDINN.isEmpty() ? R.OFDINN : ReadTableStr(Driver, 18, 1, 12);
    F.TaxOfficeURL =
        !R.TaxOfficeURL.isEmpty() ? R.TaxOfficeURL : QString::fromLatin1(kDefaultTaxOfficeURL);
    F.ServerKM = R.ServerKM;
    F.PortKM = PortText(R.PortKM);
    // With FFD code 4, a KM server or port missing from the job is read from fields 5 and 6 of
    // table 19.
    if (R.FFD == 4) {
      if (R.ServerKM.isEmpty()) F.ServerKM = ReadTableStrDef(Driver, 19, 1, 5);
      if (R.PortKM == 0) F.PortKM = PortText(ReadTableIntDef(Driver, 19, 1, 6));
    }
    F.SenderEmail = !R.SenderEmail.isEmpty() ? R.SenderEmail : ReadTableStrDef(Driver, 18, 1, 15);
  });
  return F;
}

QString TaxOfficeQuestion() {
  return Text(_("URL налогового органа отличается от ")) + QStringLiteral("\n\"") +
         QString::fromLatin1(kDefaultTaxOfficeURL) + QStringLiteral("\"\n") + Text(_("Продолжить?"));
}

void ApplyOFDFields(const TOFDTemplate& F, TRegParams& R,
                    const std::function<bool(const QString& Question)>& AskTaxOffice) {
  QString Server;
  int Port = 0;
  if (R.OFDEnabled) {
    Server = RequireField(F.OFDServer, Text(_("Сервер ОФД")));
    Port = PortOfField(F.OFDPort, Text(_("Порт сервера ОФД")));
  }
  const QString Name = RequireField(F.OFDName, Text(_("Имя ОФД")));
  const QString Url = RequireField(F.OFDUrl, Text(_("URL ОФД")));
  const QString INN = RequireField(F.INNOFD, Text(_("ИНН ОФД")));
  const QString TaxOffice = RequireField(F.TaxOfficeURL, Text(_("URL налог. органа")));
  // A tax office other than the default is accepted only when AskTaxOffice returns true; without a
  // callback, only the default address passes.
  if (TaxOffice != QLatin1String(kDefaultTaxOfficeURL) && !(AskTaxOffice && AskTaxOffice(TaxOfficeQuestion())))
    throw EKestrelError(Text(_("Исправьте URL налогового органа")));
  QString ServerKM = F.ServerKM.trimmed();
  // Without FFD code 4 the KM fields are optional: they are stored trimmed, and a port that is not
  // a number becomes 0 through toInt.
  int PortKM = F.PortKM.trimmed().toInt();
  if (R.FFD == 4) {
    ServerKM = RequireField(F.ServerKM, Text(_("Сервер KM")));
    PortKM = PortOfField(F.PortKM, Text(_("Порт сервера KM")));
  }
  const QString Email = RequireField(F.SenderEmail, Text(_("E-mail отправителя")));
  if (!IsValidEmail(Email)) throw EKestrelError(Text(_("Введен некорректный E-mail отправителя")));
  switch (CheckINN(INN)) {
    case TINNCheck::Valid:
      break;
    case TINNCheck::NotDigits:
      throw EKestrelError(Text(_("Ошибка в ИНН ОФД")));
    default:
      throw EKestrelError(Text(_("ИНН ОФД не валидный!")));
  }
  // When R.OFDEnabled is false, Server and Port stay empty and 0, so an earlier OFD server in the
  // job is cleared.
  R.OFDServer = Server;
  R.OFDPort = Port;
  R.OFDName = Name;
  R.OFDUrl = Url;
  R.OFDINN = INN;
  R.TaxOfficeURL = TaxOffice;
  R.ServerKM = ServerKM;
  R.PortKM = PortKM;
  R.SenderEmail = Email;
}

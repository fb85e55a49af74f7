/*
 * Builds the registration report line by line in a TSlip, then prints it on the KKT or saves it as
 * a text file. ComposeReport fills the slip from TRegParams using the caption tables and names of
 * RegRules.h. PrinterLineWidth gives the character width a slip should be built with for the KKT's
 * printer.
 */
#include "kestrel/pages/RegReport.h"

#include <QSaveFile>

#include "common/text/CodePage.h"
#include "common/text/Intl.h"
#include "kestrel/framework/Controller.h"
#include "kestrel/framework/DriverHelpers.h"
#include "kestrel/framework/KestrelError.h"
#include "kestrel/pages/RegRules.h"

// Widths below 1 become 40, so AddStr's splitting loop always advances.
TSlip::TSlip(int Width) : FWidth(Width < 1 ? kDefaultSlipWidth : Width) {}

void TSlip::AddStr(const QString& S, bool Centered) {
  if (Centered) {
    // Example: width 40 and a 19-character title give (40 - 19) / 2 = 10 spaces. A text wider than
    // the slip gets no indent and stays one line.
    const qsizetype Indent = std::max<qsizetype>((FWidth - S.size()) / 2, 0);
    FLines << QString(Indent, QLatin1Char(' ')) + S;
    return;
  }
  for (qsizetype From = 0; From < S.size(); From += FWidth) FLines << S.mid(From, FWidth);
}

void TSlip::AddPair(const QString& Label, const QString& Value) {
  if (!RightAligned) {
    AddPair2(Label, Value);
    return;
  }
  // Example: width 40, an 8-character label and a 16-character value leave 16 spaces, filling the
  // line exactly. When label and value exceed the width, one space remains and AddStr cuts the
  // result into pieces of the width.
  const qsizetype Gap = std::max<qsizetype>(FWidth - Label.size() - Value.size(), 1);
  AddStr(Label + QString(Gap, QLatin1Char(' ')) + Value);
}

void TSlip::AddPair2(const QString& Label, const QString& Value) {
  // Labels longer than Width2 are not cut and the line is never split, so it can exceed the slip
  // width.
  const qsizetype Gap = std::max<qsizetype>(Width2 - Label.size(), 0);
  FLines << Label + QString(Gap, QLatin1Char(' ')) + QStringLiteral(": ") + Value;
}

namespace {

void AddBits(TSlip& Slip, const std::vector<TBitCaption>& Lines, std::uint32_t Bits) {
  for (const TBitCaption& L : Lines)
    if (Bits & (1u << L.Bit)) Slip.AddStr(Text(_(L.Caption)));
}

}  // namespace

void ComposeReport(TSlip& Slip, const TRegParams& P, bool WithHeader) {
  if (WithHeader) {
    Slip.AddStr(Text(_("ОТЧЕТ О РЕГИСТРАЦИИ")), true);
    Slip.AddPair(Text(_("Дата, Время:")), P.DateTime.toString(QStringLiteral("dd.MM.yyyy HH:mm")));
    Slip.AddPair(Text(_("Номер ФД:")), QString::number(P.DocNumber));
    Slip.AddPair(Text(_("ФПД:")), P.FiscalSign);
  }
  Slip.AddPair(Text(_("РНМ ККТ:")), P.RNM);
  Slip.AddPair(Text(_("ЗН ККТ:")), P.KKTSerial);
  Slip.AddPair(Text(_("ЗН ФН:")), P.FNSerial);
  Slip.AddPair(Text(_("Пользователь:")), P.User);
  Slip.AddPair(Text(_("ИНН пользователя:")), P.INN);
  Slip.AddPair(Text(_("Кассир:")), P.Cashier);
  if (!P.CashierINN.isEmpty()) Slip.AddPair(Text(_("ИНН кассира:")), P.CashierINN);
  Slip.AddPair(Text(_("Адрес расчета:")), P.Address);
  Slip.AddPair(Text(_("Место расчета:")), P.PayPlace);
  Slip.AddPair(Text(_("E-mail отправит.:")), P.SenderEmail);
  Slip.AddPair(Text(_("Сайт налог. органа:")), P.TaxOfficeURL);
  Slip.AddPair(Text(_("Версия ФФД:")), FFDName(P.FFD));
  if (!P.FirstTime && !P.NewFN)
    Slip.AddPair(Text(_("Причина перерегистр.:")), ReasonCodeName(P.ReasonCode));
  // Extended reasons are listed only for re-registrations with a set FFD code above 2. Each set
  // bit prints its bit number and the caption without its leading numbering, e.g. bit 21 gives "
  // 21 [Изменение версии ФФД]".
  if (!P.FirstTime && P.FFD > 2 && P.FFD != kUnset) {
    Slip.AddStr(Text(_("Расширенные коды причин изменения сведений о ККТ:")));
    for (const TBitCaption& R : ReasonBoxes())
      if (P.ReasonCodesEx & (1u << R.Bit))
        Slip.AddStr(QStringLiteral("  %1 [%2]").arg(R.Bit).arg(ReasonName(R.Bit)));
  }
  Slip.AddPair(Text(_("Имя ОФД:")), P.OFDName);
  Slip.AddPair(Text(_("ИНН ОФД:")), P.OFDINN);
  if (!P.OFDUrl.isEmpty()) Slip.AddPair(Text(_("Сайт ОФД:")), P.OFDUrl);
  Slip.AddPair(Text(_("Сервер ОФД:")), P.OFDServer);
  Slip.AddPair(Text(_("Порт ОФД:")), QString::number(P.OFDPort));
  if (P.FFD == 4) {
    Slip.AddPair(Text(_("Сервер КМ:")), P.ServerKM);
    Slip.AddPair(Text(_("Порт КМ:")), QString::number(P.PortKM));
  }
  Slip.AddStr(Text(_("Системы налогообложения")));
  AddBits(Slip, TaxSystemReportLines(), P.TaxSystem);
  Slip.AddStr(Text(_("Режим работы")));
  for (const TBitCaption& L : WorkModeReportLines()) {
    if (!(P.WorkMode & (1u << L.Bit))) continue;
    Slip.AddStr(Text(_(L.Caption)));
    // The automatic-device number follows the caption of work mode bit 2.
    if (L.Bit == 2) Slip.AddPair(Text(_(" Номер автомата")), P.AutomatNumber);
  }
  AddBits(Slip, WorkModeExReportLines(), P.WorkModeEx);
  Slip.AddStr(Text(_("Признак агента")));
  if (P.Agent != 0)
    AddBits(Slip, AgentReportLines(), P.Agent);
  else
    Slip.AddStr(Text(_(" Нет")));
}

int PrinterLineWidth(IDriver& Driver) {
  auto L = Driver.Lock();
  Driver.SetFontType(1);
  CheckResult(Driver, Driver.GetFontMetrics());
  const int CharWidth = Driver.CharWidth();
  if (CharWidth <= 0) return kDefaultSlipWidth;
  // Example: PrintWidth 576 and CharWidth 12 give 48 characters. A zero or negative character
  // width returns 40 before the division.
  const int Width = Driver.PrintWidth() / CharWidth;
  return Width < 1 ? kDefaultSlipWidth : Width;
}

void PrintReport(IDriver& Driver, const QStringList& Lines) {
  QStringList Failed;
  WithDriver(Driver, [&] {
    auto L = Driver.Lock();
    for (qsizetype I = 0; I < Lines.size(); ++I) {
      // A line's failure is recorded with its 1-based number, the code and the driver's
      // description read right after the failed call. Printing then goes on with the next line.
      const int Code = TryWhileBusy([&] {
        Driver.SetStringForPrinting(Lines.at(I));
        return Driver.PrintString();
      });
      if (Code != 0)
        Failed << Text(_("строка %1 (ошибка %2, %3)"))
                      .arg(I + 1)
                      .arg(Code)
                      .arg(Driver.ResultCodeDescription());
    }
    // After all lines: feed 8 lines, wait for the printer, then model parameter 35 decides whether
    // CutCheck runs. Results here go through CheckResult at once, whereas line failures are thrown
    // only after WithDriver has returned.
    Driver.SetStringQuantity(8);
    CheckResult(Driver, Driver.FeedDocument());
    CheckResult(Driver, Driver.WaitForPrinting());
    Driver.SetCutType(true);
    Driver.SetModelParamNumber(35);
    CheckResult(Driver, Driver.ReadModelParamValue());
    if (Driver.ModelParamValue().toBool()) Driver.CutCheck();
  });
  if (!Failed.isEmpty())
    throw EKestrelError(Text(_("Не напечатаны строки отчета:\n%1")).arg(Failed.join(QStringLiteral("\n"))));
}

bool SaveReport(const QString& FileName, const QStringList& Lines, QString* Error) {
  std::string Bytes;
  // Each line is passed as UTF-8 to the Windows-1251 conversion and ends with CR LF, the last one
  // too. An empty list writes an empty file.
  for (const QString& Line : Lines) {
    varkon::AppendUtf8AsCodePage(Bytes, Line.toStdString(), varkon::CodePage::Windows1251);
    Bytes += "\r\n";
  }
  // QSaveFile writes to a temporary file and replaces FileName only on commit. A failed open, a
  // short write or a failed commit therefore leaves the existing file in place and returns the
  // file's error string.
  QSaveFile File(FileName);
  if (!File.open(QIODevice::WriteOnly) ||
      File.write(Bytes.data(), static_cast<qint64>(Bytes.size())) != static_cast<qint64>(Bytes.size()) ||
      !File.commit()) {
    if (Error) *Error = File.errorString();
    return false;
  }
  return true;
}

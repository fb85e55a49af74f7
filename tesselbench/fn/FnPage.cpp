#include "tesselbench/fn/FnPage.h"

#include <QFile>

#include "common/text/Intl.h"
#include "driver/IDriver.h"
#include "tesselbench/fn/FnArchive.h"
#include "tesselbench/shell/Dialogs.h"
#include "tesselbench/shell/TextValues.h"

namespace {

QString Tr(const char* Text) {
  return QString::fromUtf8(_(Text));
}

}  // namespace

TControlSpec FnReportField() {
  return ReportField(kFnMemo, TReportLayout{TReport::kLabelWidth, TReport::kBoolWidth, 40});
}

void ShowReport(TEnginePage& P, const TReport& R) {
  for (const QString& Line : R.Lines()) P.ReportOf(kFnMemo).Add(Line);
}

TButtonSpec ReportButton(QString Name, const char* Caption,
                         std::function<void(TEnginePage&, TReport&)> Work) {
  return Button(std::move(Name), Caption).Running([Work](TEnginePage& P) {
    P.ReportOf(kFnMemo).Clear();
    TReport R;
    struct TShow {
      TEnginePage& P;
      TReport& R;
      ~TShow() { ShowReport(P, R); }  // what was written before a failure stays
    } Show{P, R};
    Work(P, R);
  });
}

TButtonSpec SaveReportButton(QString Name) {
  return Button(std::move(Name), N_("Сохранить...")).WithoutProtocol().Running([](TEnginePage& P) {
    const QString Chosen = Dialogs().SaveFileNameAs(&P, TextFileFilter(), QString());
    if (Chosen.isEmpty()) return;
    WriteWholeFile(SaveName(Chosen, QStringLiteral(".txt")), P.Text(kFnMemo).toUtf8());
  });
}

QString FnDateTimeText(const QDate& Date, const QTime& Time) {
  return QDateTime(Date, Time).toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
}

QString FnDateText(const QDate& Date) {
  return Date.toString(QStringLiteral("dd.MM.yyyy"));
}

void AddTaxBlock(TReport& R, IDriver& D) {
  R.AddLine(Tr(N_("Код сист. налогообложения")), MaskText(D.TaxType()));
  R.AddBits(TaxTypeBits(), static_cast<std::uint32_t>(D.TaxType()));
}

void AddWorkModeBlock(TReport& R, IDriver& D) {
  R.AddLine(Tr(N_("Режим работы")), MaskText(D.WorkMode()));
  R.AddBits(WorkModeBits(), static_cast<std::uint32_t>(D.WorkMode()), 0, 5);
}

void AddWorkModeExBlock(TReport& R, IDriver& D, int LastBit) {
  R.AddLine(Tr(N_("Расширенные признаки работы ККТ")), MaskText(D.WorkModeEx()));
  R.AddBits(WorkModeExBits(), static_cast<std::uint32_t>(D.WorkModeEx()), 0, LastBit);
}

void AddReasonCodeExBlock(TReport& R, IDriver& D) {
  const auto Mask = static_cast<std::uint32_t>(D.RegistrationReasonCodeEx());
  R.AddLine(Tr(N_("Код причины изменения сведений о ККТ")), QString::number(Mask));
  R.AddReasonCodes(Mask);
}

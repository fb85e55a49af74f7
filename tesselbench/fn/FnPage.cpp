/*
 * Builds the pieces the FN pages share on the page engine: report buttons whose first step clears
 * the memo, a save button that writes the memo as UTF-8 text, date texts, and report-line blocks
 * for the registration data. Lines joins those blocks into one list in the order given.
 */
#include "tesselbench/fn/FnPage.h"

#include <QFile>

#include "common/text/Intl.h"
#include "driver/ByName.h"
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
  return ReportField(kFnMemo, kFnReportLayout);
}

TButtonSpec ReportButton(QString Name, const char* Caption, std::vector<TStep> Steps) {
  // Inserted before the caller's steps, so each press starts from an empty memo.
  Steps.insert(Steps.begin(), ClearReport(kFnMemo));
  return Button(std::move(Name), Caption).Does(std::move(Steps));
}

TButtonSpec SaveReportButton(QString Name) {
  return Button(std::move(Name), N_("Сохранить...")).WithoutProtocol().Running([](TEnginePage& P) {
    const QString Chosen = Dialogs().SaveFileNameAs(&P, TextFileFilter(), QString());
    // An empty name is a cancelled dialog, and nothing is written.
    if (Chosen.isEmpty()) return;
    WriteWholeFile(SaveName(Chosen, QStringLiteral(".txt")), P.Text(kFnMemo).toUtf8());
  });
}

QString FnDateTimeText(const QDate& Date, const QTime& Time) {
  // Date and time become one text; an invalid date makes the QDateTime invalid, and the text is
  // then empty.
  return QDateTime(Date, Time).toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
}

QString FnDateText(const QDate& Date) {
  return Date.toString(QStringLiteral("dd.MM.yyyy"));
}

TReportLine FnDateTimeLine(const char* Label, const char* DateProperty, const char* TimeProperty) {
  return ValueOf(Label, [DateProperty, TimeProperty](const TReportContext& C) -> QVariant {
    return FnDateTimeText(C.Property(DateProperty).toDate(), C.Property(TimeProperty).toTime());
  });
}

TReportLine FnDateLine(const char* Label, const char* Property) {
  return ValueOf(Label, [Property](const TReportContext& C) -> QVariant {
    return FnDateText(C.Property(Property).toDate());
  });
}

std::vector<TReportLine> TaxLines() {
  return {MaskLine(N_("Код сист. налогообложения"), DRIVER_NAME("TaxType")),
          FlagLines(DRIVER_NAME("TaxType"), TaxTypeBits())};
}

std::vector<TReportLine> WorkModeLines() {
  return {MaskLine(N_("Режим работы"), DRIVER_NAME("WorkMode")),
          FlagLines(DRIVER_NAME("WorkMode"), WorkModeBits(), 0, 5)};
}

std::vector<TReportLine> WorkModeExLines(int LastBit) {
  return {MaskLine(N_("Расширенные признаки работы ККТ"), DRIVER_NAME("WorkModeEx")),
          FlagLines(DRIVER_NAME("WorkModeEx"), WorkModeExBits(), 0, LastBit)};
}

std::vector<TReportLine> ReasonCodeExLines() {
  return {ValueOf(N_("Код причины изменения сведений о ККТ"),
                  [](const TReportContext& C) -> QVariant {
                    // Read as a 64-bit number and cut to unsigned 32 bits, so a mask with bit 31
                    // set shows as 2147483648, not as a negative number.
                    return QString::number(static_cast<std::uint32_t>(
                        C.Property(DRIVER_NAME("RegistrationReasonCodeEx")).toLongLong()));
                  }),
          SetFlagLines(DRIVER_NAME("RegistrationReasonCodeEx"), ReasonCodeExBits())};
}

std::vector<TReportLine> Lines(std::initializer_list<std::vector<TReportLine>> Parts) {
  std::vector<TReportLine> All;
  // Each part is appended whole, in the order given, so the report lines appear as listed.
  for (const auto& Part : Parts) All.insert(All.end(), Part.begin(), Part.end());
  return All;
}

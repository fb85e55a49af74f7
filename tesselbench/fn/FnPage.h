#pragma once
// What the FN pages share on the page engine: the report memo, a button that
// clears it and writes a report, "Сохранить...", date-time texts, and the
// blocks of the registration data (tax systems, work modes, reasons).

#include <QDate>
#include <QString>
#include <QTime>
#include <functional>

#include "tesselbench/fn/FnReport.h"
#include "tesselbench/shell/PageEngine.h"

class IDriver;

inline const QString kFnMemo = QStringLiteral("memReport");

// The report memo of an FN page, with the pages' widths.
TControlSpec FnReportField();
// A button that clears the memo and runs its steps, whose report lines go
// into it (what was written before a failure stays).
TButtonSpec ReportButton(QString Name, const char* Caption, std::vector<TStep> Steps);
// "Сохранить...": the memo into a text file (".txt" added when missing).
TButtonSpec SaveReportButton(QString Name = QStringLiteral("btnSaveAs"));

QString FnDateTimeText(const QDate& Date, const QTime& Time);
QString FnDateText(const QDate& Date);

// The FN's date and time of two properties ("dd.MM.yyyy hh:mm:ss"), and a
// date alone ("dd.MM.yyyy").
TReportLine FnDateTimeLine(const char* Label, const char* DateProperty = "Date",
                           const char* TimeProperty = "Time");
TReportLine FnDateLine(const char* Label, const char* Property = "Date");

// "Код сист. налогообложения", "Режим работы" (bits 0-5), "Расширенные
// признаки работы ККТ" (bits 0..LastBit), each a mask and its yes/no lines.
std::vector<TReportLine> TaxLines();
std::vector<TReportLine> WorkModeLines();
std::vector<TReportLine> WorkModeExLines(int LastBit);
// "Код причины изменения сведений о ККТ" and one line per reason set.
std::vector<TReportLine> ReasonCodeExLines();
// Joins line lists: Lines({A, B, {Value(...)}}).
std::vector<TReportLine> Lines(std::initializer_list<std::vector<TReportLine>> Parts);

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
// A button that clears the memo, runs Work (driver calls checked inside) and
// shows the report it wrote.
TButtonSpec ReportButton(QString Name, const char* Caption,
                         std::function<void(TEnginePage&, TReport&)> Work);
// "Сохранить...": the memo into a text file (".txt" added when missing).
TButtonSpec SaveReportButton(QString Name = QStringLiteral("btnSaveAs"));
// Puts the report's lines into the memo's report.
void ShowReport(TEnginePage& P, const TReport& R);

QString FnDateTimeText(const QDate& Date, const QTime& Time);
QString FnDateText(const QDate& Date);

// "Код сист. налогообложения", "Режим работы" (bits 0-5), "Расширенные
// признаки работы ККТ" (bits 0..LastBit), each a mask and its yes/no lines.
void AddTaxBlock(TReport& R, IDriver& D);
void AddWorkModeBlock(TReport& R, IDriver& D);
void AddWorkModeExBlock(TReport& R, IDriver& D, int LastBit);
// "Код причины изменения сведений о ККТ" and one line per reason set.
void AddReasonCodeExBlock(TReport& R, IDriver& D);

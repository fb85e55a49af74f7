#pragma once
// A report shown in its memo as it grows: the lines added since the memo
// last showed the report are appended, so that a long read (a control tape,
// the register lists) costs the same for every line instead of rewriting the
// whole memo each time. The memo is rewritten only when the report was
// emptied or the memo was changed by anything else in between.

class QPlainTextEdit;
class TReportText;

void ShowReportIn(QPlainTextEdit* Memo, const TReportText& Report);

/*
 * Shows a TReportText in a memo, appending only the new lines when it can. After each display it
 * records on the memo which report was shown, that report's revision and line count, and the
 * document's revision and character count. A later call with the same report and an untouched
 * document appends only the tail; otherwise the whole text is replaced.
 */
#include "tesselbench/shell/ReportMemo.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

#include "tesselbench/shell/Report.h"

namespace {

// What the memo showed when a report was last put into it, kept on the memo.
constexpr char kReport[] = "varkonShownReport";
constexpr char kRevision[] = "varkonShownRevision";
constexpr char kLines[] = "varkonShownLines";
constexpr char kDocument[] = "varkonShownDocument";
constexpr char kCharacters[] = "varkonShownCharacters";

}  // namespace

void ShowReportIn(QPlainTextEdit* Memo, const TReportText& Report) {
  const QStringList& Lines = Report.Lines();
  const qsizetype Total = Lines.size();
  QTextDocument* Doc = Memo->document();
  const bool Same =
      Memo->property(kReport).value<quintptr>() == reinterpret_cast<quintptr>(&Report) &&
      Memo->property(kRevision).value<quint64>() == Report.Revision() &&
      Memo->property(kDocument).toInt() == Doc->revision() &&
      Memo->property(kCharacters).toInt() == Doc->characterCount();
  // -1 means the memo cannot be trusted to hold a prefix of this report, which forces a full
  // replacement.
  const qsizetype Shown = Same ? Memo->property(kLines).value<qsizetype>() : -1;
  // The memo holds exactly the lines shown (one empty block for none).
  const bool Continues = Shown >= 0 && Shown <= Total &&
                         Doc->blockCount() == std::max<qsizetype>(Shown, 1);
  if (Continues && Shown == Total) return;
  if (Continues) {
    QString Tail = Lines.mid(Shown).join(QLatin1Char('\n'));
    // With no lines shown, the text fills the existing empty block; otherwise a newline ends the
    // last shown line first.
    if (Shown > 0) Tail.prepend(QLatin1Char('\n'));
    QTextCursor End(Doc);
    End.movePosition(QTextCursor::End);
    End.insertText(Tail);
  } else {
    // Skips setPlainText when the text is already equal, so the document is not rebuilt.
    if (Memo->toPlainText() != Report.Text()) Memo->setPlainText(Report.Text());
  }
  // Every update scrolls back to the top.
  Memo->verticalScrollBar()->setValue(0);
  Memo->setProperty(kReport, QVariant::fromValue(reinterpret_cast<quintptr>(&Report)));
  Memo->setProperty(kRevision, QVariant::fromValue(Report.Revision()));
  Memo->setProperty(kLines, QVariant::fromValue(Total));
  Memo->setProperty(kDocument, Doc->revision());
  Memo->setProperty(kCharacters, Doc->characterCount());
}

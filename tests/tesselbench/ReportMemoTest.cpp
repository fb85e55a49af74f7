// A report shown in its memo as it grows: new lines are appended to what the
// memo holds (its earlier blocks stay as they are, so each line costs the
// same however long the memo); an emptied report, another report or a memo
// changed by anything else in between is shown whole again.
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QTextBlock>

#include "tesselbench/shell/Report.h"
#include "tesselbench/shell/ReportMemo.h"

TEST(ReportMemo, AppendsWhatCameAndRewritesOnlyWhenItMust) {
  QPlainTextEdit Memo;
  TReportText Report;
  const auto FirstBlockKept = [&Memo] { return Memo.document()->firstBlock().userState() == 7; };

  Report.Add(QString());  // a leading empty line is a line too
  Report.Add(QStringLiteral("a"));
  ShowReportIn(&Memo, Report);
  EXPECT_EQ(Memo.toPlainText(), Report.Text());
  Memo.document()->firstBlock().setUserState(7);
  for (int I = 0; I < 3; ++I) {
    Report.Add(QStringLiteral("line %1").arg(I));
    ShowReportIn(&Memo, Report);
    ShowReportIn(&Memo, Report);  // nothing new: nothing done
  }
  EXPECT_EQ(Memo.toPlainText(), Report.Text());
  EXPECT_TRUE(FirstBlockKept());

  // Changed by something else: shown whole again.
  Memo.appendPlainText(QStringLiteral("typed"));
  Report.Add(QStringLiteral("b"));
  ShowReportIn(&Memo, Report);
  EXPECT_EQ(Memo.toPlainText(), Report.Text());

  // Emptied and filled again, or another report: shown whole.
  Report.Clear();
  ShowReportIn(&Memo, Report);
  EXPECT_EQ(Memo.toPlainText(), QString());
  Report.Add(QStringLiteral("x"));
  Report.Add(QStringLiteral("y"));
  ShowReportIn(&Memo, Report);
  EXPECT_EQ(Memo.toPlainText(), QStringLiteral("x\ny"));
  TReportText Other;
  Other.Add(QStringLiteral("x"));
  ShowReportIn(&Memo, Other);
  EXPECT_EQ(Memo.toPlainText(), QStringLiteral("x"));
}

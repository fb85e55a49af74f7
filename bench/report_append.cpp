// The cost of one line added to a report shown in its memo as it grows (a
// control tape read line by line): the memo is brought up to date after each
// line, as the journal reader does. The time per line must stay flat as the
// memo grows.
#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <cstdio>

#include "tesselbench/shell/Report.h"
#include "tesselbench/shell/ReportMemo.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication App(argc, argv);
  for (const int Count : {1000, 10000, 100000}) {
    QPlainTextEdit Memo;
    TReportText Report;
    QElapsedTimer Timer;
    Timer.start();
    for (int I = 0; I < Count; ++I) {
      Report.Add(QStringLiteral(" %1 ПРОДАЖА                      =123.45").arg(I, 6));
      ShowReportIn(&Memo, Report);
    }
    const qint64 Ns = Timer.nsecsElapsed();
    std::printf("%d lines: %lld ns per line\n", Count, static_cast<long long>(Ns / Count));
  }
  return 0;
}

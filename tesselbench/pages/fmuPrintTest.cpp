#include "tesselbench/pages/fmuPrintTest.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <memory>

#include "common/text/Intl.h"
#include "driver/ByName.h"
#include "tesselbench/pages/PrintTexts.h"
#include "tesselbench/pages/fmuConnectionTest.h"
#include "tesselbench/shell/Driver.h"

namespace {

QString Tr(const char* Id) {
  return QString::fromUtf8(_(Id));
}

constexpr int kLockRetryMs = 100;
constexpr int kAfterUnlockMs = 500;

// One call whose failure, raised or answered, the test leaves aside.
int Quietly(IDriver& D, TMethodId Method) {
  try {
    return D.Call(Method);
  } catch (const std::exception&) {
    return -1;
  }
}

// One round of the locked print: a rule, ten numbered lines (the first
// failing line ends them), a cut, and the port unlocked whatever happened.
// The code of the first failing line, or 0.
int PrintLocked(IDriver& D) {
  D.SetStringForPrinting(QString(31, QLatin1Char('-')));
  int Code = D.PrintString();
  D.WaitForPrinting();
  for (int I = 1; Code == 0 && I <= 10; ++I) {
    D.SetStringForPrinting(QStringLiteral("%1: %2(ID:%3)")
                               .arg(I)
                               .arg(Tr("Строка для печати"))
                               .arg(QCoreApplication::applicationPid()));
    Code = D.PrintString();
    D.WaitForPrinting();
  }
  D.SetCutType(true);
  D.FeedDocument();
  D.CutCheck();
  return Code;
}

// Printing under the port lock, for several copies of the program sharing a
// device through the KKT server: a lock that fails is no error (another copy
// holds the port); a failed line is.
// Written by hand inside the engine's job: each round takes the port lock,
// prints and always gives the lock back, waiting with events processed in
// between; it wants a kind for steps run under a lock held round each pass.
void LockedPrintBody(TEnginePage& P, TJobContext& Job) {
  IDriver& D = Driver().Instance();
  const bool StopOnError = P.Checked(QStringLiteral("chbStopOnError"));
  QElapsedTimer Clock;
  Clock.start();
  qint64 Repetitions = 0, Errors = 0;
  while (!Job.Stopped()) {
    ++Repetitions;
    int Code = 0;
    if (Quietly(D, TMethodId::LockPort) != 0) {
      WaitProcessingEvents(kLockRetryMs);
    } else {
      try {
        Code = PrintLocked(D);
      } catch (...) {
        Quietly(D, TMethodId::UnlockPort);
        throw;
      }
      Quietly(D, TMethodId::UnlockPort);
      WaitProcessingEvents(kAfterUnlockMs);
    }
    if (Code != 0) ++Errors;
    if (Clock.elapsed() > 0) ShowLoopFigures(P, Repetitions, Errors, Clock.elapsed());
    ProcessPendingEvents();
    if (Code != 0 && StopOnError) break;
  }
}

TPageSpec PrintTestSpec() {
  TPageSpec Spec;
  Spec.ObjectName = QStringLiteral("fmPrintTest");
  Spec.Caption = N_("Тесты");
  Spec.Controls = {
      CheckField("chbStopOnError", N_("Остановка при ошибке")).InGroup(N_("Печать с блокировкой")),
  };
  for (TControlSpec& Field : LoopFigureFields()) Spec.Controls.push_back(std::move(Field));
  Spec.Controls.insert(Spec.Controls.end(), {
      SpinField("edtSpeedLines", N_("Количество строк:"), 1, 1, 100000)
          .InGroup(N_("Скорость печати")),
      OutputField("edtPrintSpeed", N_("Скорость печати, строк/сек:")),
  });
  TJobSpec Locked;
  Locked.Stop = QStringLiteral("btnStopLocked");
  Locked.Protocol = false;
  Locked.Body = LockedPrintBody;
  Locked.OnEnd = [](TEnginePage&, TJobContext&) { Driver()->Disconnect(); };
  Locked.LockedWhileRunning = {QStringLiteral("chbStopOnError")};
  auto Started = std::make_shared<QElapsedTimer>();
  Spec.Buttons = {
      Button("btnStartLocked", N_("Начать"))
          .RunsJob(Locked)
          .Beside(QStringLiteral("chbStopOnError")),
      StopButton("btnStopLocked", N_("Прервать")).Beside(QStringLiteral("chbStopOnError")),
      // Lines per second after each line; the first failing line ends the test.
      Button("btnPrintSpeed", N_("Тест скорости печати"))
          .Does({Do([Started](TEnginePage& P) {
                   P.SetText(QStringLiteral("edtPrintSpeed"), QString());
                   Started->start();
                 }),
                 SetConst(DRIVER_NAME("FontType"), 1),
                 SetConst(DRIVER_NAME("UseReceiptRibbon"), true),
                 SetConst(DRIVER_NAME("UseJournalRibbon"), false),
                 Loop([](TEnginePage&) { return 1; },
                      [](TEnginePage& P) { return P.IntValue(QStringLiteral("edtSpeedLines")); },
                      {SetFromHelper(
                           DRIVER_NAME("StringForPrinting"),
                           [](TEnginePage& P) -> QVariant {
                             return QStringLiteral("%1 %2").arg(Tr("Строка ")).arg(P.LoopIndex());
                           }),
                       Call(DRIVER_NAME("PrintString")), Do([Started](TEnginePage& P) {
                         const QString Speed =
                             PrintSpeedText(P.LoopIndex(), Started->nsecsElapsed());
                         if (!Speed.isEmpty()) P.SetText(QStringLiteral("edtPrintSpeed"), Speed);
                       })})})
          .StoppableBy(QStringLiteral("btnStopSpeed"))
          .Beside(QStringLiteral("edtSpeedLines")),
      StopButton("btnStopSpeed", N_("Прервать")).Beside(QStringLiteral("edtSpeedLines")),
      // Every font: its name and as many digits as a line holds.
      Button("btnPrintFonts", N_("Тест печати шрифтов"))
          .Does({SetConst(DRIVER_NAME("UseReceiptRibbon"), true),
                 SetConst(DRIVER_NAME("UseJournalRibbon"), false),
                 SetConst(DRIVER_NAME("FontType"), 1), Call(DRIVER_NAME("GetFontMetrics")),
                 Loop([](TEnginePage&) { return 1; },
                      [](TEnginePage&) { return Driver()->FontCount(); },
                      {SetLoopIndex(DRIVER_NAME("FontType")), Call(DRIVER_NAME("GetFontMetrics")),
                       SetFromHelper(
                           DRIVER_NAME("StringForPrinting"),
                           [](TEnginePage& P) -> QVariant {
                             return QStringLiteral("%1 %2").arg(Tr("Шрифт")).arg(P.LoopIndex());
                           }),
                       Call(DRIVER_NAME("PrintStringWithFont")),
                       SetFromHelper(DRIVER_NAME("StringForPrinting"),
                                     [](TEnginePage&) -> QVariant {
                                       IDriver& D = Driver().Instance();
                                       const int Width =
                                           D.CharWidth() > 0 ? D.PrintWidth() / D.CharWidth() : 40;
                                       return FontTestDigits(Width);
                                     }),
                       Call(DRIVER_NAME("PrintStringWithFont"))})}),
  };
  Spec.ButtonsBelow = true;
  return Spec;
}

}  // namespace

TfmPrintTest::TfmPrintTest(QWidget* Parent) : TEnginePage(PrintTestSpec(), Parent) {}

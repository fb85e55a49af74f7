// A fiscal step runs its body on the work thread and returns when it ended:
// the body's failure arrives on the caller's thread as it was thrown, the
// progress label shows the step and the note, and a second step is refused
// while one runs.

#include "kestrel/framework/FiscalStep.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QThread>

#include "kestrel/framework/Controller.h"
#include "tests/kestrel/ErrorOf.h"

namespace {

TEST(FiscalStepTest, TheBodyRunsElsewhereAndItsFailureComesBack) {
  ResetController();
  QLabel Progress;
  QThread* BodyThread = nullptr;
  QString Shown;
  const QString Error = ErrorOf([&] {
    RunFiscalStep(&Progress, QStringLiteral("Регистрация ККТ..."), [&](TTaskState& State) {
      BodyThread = QThread::currentThread();
      State.SetText(QStringLiteral("Формирование отчета о регистрации..."));
      QThread::msleep(250);  // the label is refreshed every 100 ms meanwhile
      throw EKestrelError(QStringLiteral("Ошибка 2, Неверное состояние ФН"));
    });
  });
  EXPECT_EQ(Error, QStringLiteral("Ошибка 2, Неверное состояние ФН"));
  EXPECT_NE(BodyThread, nullptr);
  EXPECT_NE(BodyThread, QCoreApplication::instance()->thread());
  EXPECT_EQ(Progress.text(), QStringLiteral("Формирование отчета о регистрации...\n") + FiscalStepNote());
  EXPECT_FALSE(Controller().FiscalStepRunning);

  // A step started while another runs is refused at once; the first ends well.
  int Runs = 0;
  RunFiscalStep(nullptr, QString(), [&](TTaskState&) { ++Runs; });
  Controller().FiscalStepRunning = true;
  EXPECT_EQ(ErrorOf([&] { RunFiscalStep(nullptr, QString(), [&](TTaskState&) { ++Runs; }); }),
            FiscalStepNote());
  EXPECT_EQ(Runs, 1);
  ResetController();
}

}  // namespace

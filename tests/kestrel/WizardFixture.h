#pragma once
// The wizard's window offscreen with every registered page, the recording
// driver as the installed driver, and dialogs the test answers.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <functional>
#include <memory>
#include <vector>

#include "driver/DriverFactory.h"
#include "kestrel/framework/Controller.h"
#include "kestrel/framework/Dialogs.h"
#include "kestrel/framework/FiscalGuard.h"
#include "kestrel/framework/fmuMain.h"
#include "kestrel/pages/Pages.h"
#include "tests/support/RecordingDriver.h"
#include "tests/support/TempDir.h"

class TAnsweringDialogs : public IDialogs {
 public:
  void ShowError(QWidget*, const QString& Message) override { Errors << Message; }
  void ShowMessage(QWidget*, const QString& Message) override { Messages << Message; }
  bool Confirm(QWidget*, const QString& Message) override {
    Questions << Message;
    return Answer;
  }
  bool Ask(QWidget*, const TQuestion& Question) override {
    Questions << Question.Text;
    Asked.push_back(Question);
    if (!Answers.isEmpty()) return Answers.takeFirst();
    return Answer;
  }
  void Tell(QWidget* Parent, const QString& Title, const QString& Message, TBoxIcon Icon) override {
    Told.push_back({Title, Message, Icon, false});
    IDialogs::Tell(Parent, Title, Message, Icon);
  }
  QString OpenFileName(QWidget*, const TFileRequest& Request) override {
    FileRequests.push_back(Request);
    return OpenName;
  }
  QString SaveFileName(QWidget*, const TFileRequest& Request) override {
    FileRequests.push_back(Request);
    return SaveName;
  }
  int Exec(QDialog* Dialog) override { return OnExec ? OnExec(Dialog) : 0; }
  QStringList Errors, Messages, Questions;
  bool Answer = true;
  std::function<int(QDialog*)> OnExec;  // works a page's dialog; Rejected without it
  QList<bool> Answers;  // used first, one per question
  std::vector<TQuestion> Asked;
  std::vector<TQuestion> Told;  // CancelDefault unused
  std::vector<TFileRequest> FileRequests;
  QString OpenName, SaveName;  // what the file dialogs answer
};

// Processes events until the condition holds; false after LimitMs.
inline bool WaitFor(const std::function<bool()>& Condition, int LimitMs = 30000) {
  QElapsedTimer Timer;
  Timer.start();
  while (!Condition()) {
    if (Timer.elapsed() > LimitMs) return false;
    QCoreApplication::processEvents();
    QThread::msleep(1);
  }
  return true;
}

class WizardFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetController();
    // Records of unknown fiscal steps go to the test's own folder.
    SetFiscalGuardFolder(QString::fromStdString((FGuardDir.path() / "pending").string()));
    SetDialogs(&FDialogs);
    RegisterFrameworkPages();
    RegisterKestrelPages();
    InstallDriver();
    FMain = std::make_unique<TfmMain>(ProgramDir());
    FMain->RegisterPages();
    FMain->show();
    FMain->Start();
    ASSERT_NE(Controller().Driver, nullptr);
    FShared = dynamic_cast<TRecordingDriver*>(Controller().Driver.get());
  }
  // The program's folder the window looks in (for "X5.ini"): none unless a
  // fixture says otherwise.
  virtual QString ProgramDir() const { return QStringLiteral("/nonexistent"); }
  // The installed driver: the recording driver unless a fixture says otherwise.
  virtual void InstallDriver() {
    RegisterDriverFactory([] {
      auto D = std::make_unique<TRecordingDriver>();
      D->Preset(TPropertyId::DriverMajorVersion, 4);
      D->Preset(TPropertyId::DriverMinorVersion, 15);
      D->Preset(TPropertyId::SysAdminPassword, 30);
      D->Preset(TPropertyId::Password, 30);
      return D;
    });
  }
  void TearDown() override {
    FMain.reset();
    RegisterDriverFactory({});
    SetDialogs(nullptr);
    ResetController();
    SetFiscalGuardFolder({});
  }

  template <typename T = TParamPage>
  T* Page(const char* Class) {
    return dynamic_cast<T*>(FMain->FindPageByClass(QLatin1String(Class)));
  }
  // Shows the page as the wizard's current page, its shared driver calls
  // recorded from here on.
  template <typename T = TParamPage>
  T* Show(const char* Class) {
    T* P = Page<T>(Class);
    EXPECT_NE(P, nullptr) << Class;
    if (FShared) FShared->ForgetCalls();
    Controller().CurrentPage = P;
    FMain->ShowPage(FMain->Pages().IndexOf(P));
    return P;
  }
  QString CurrentClass() const {
    return QString::fromLatin1(Controller().CurrentPage->metaObject()->className());
  }

  TempDir FGuardDir;
  TAnsweringDialogs FDialogs;
  std::unique_ptr<TfmMain> FMain;
  TRecordingDriver* FShared = nullptr;  // the window's driver when it is the recording one
};

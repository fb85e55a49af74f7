// The main window, the first page and the work-type page offscreen, with the
// recording driver as the installed driver.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "driver/DriverFactory.h"
#include "kestrel/framework/Controller.h"
#include "kestrel/framework/Dialogs.h"
#include "kestrel/framework/KestrelError.h"
#include "kestrel/framework/fmuConnectDevice.h"
#include "kestrel/framework/fmuMain.h"
#include "kestrel/framework/fmuSelectWorkType.h"
#include "kestrel/pages/fmuSearchDevice.h"
#include "kestrel/pages/fmuSelectPortType.h"
#include "tests/support/RecordingDriver.h"

using TAnswer = TRecordingDriver::TAnswer;

// The port-type page with a Next that leads to the work type, or refuses, or
// keeps the wizard where it is.
class TStandInPortType : public TfmSelectPortType {
  Q_OBJECT

 public:
  // Mode picks what Next does. Go names the work-type page as the next page. Refuse throws, so the
  // window must show the error and keep the page. Stay leaves NextPageClass as it is. Target names
  // whatever class Target holds.
  enum class TMode { Go, Refuse, Stay, Target } Mode = TMode::Go;
  QString Target;  // TMode::Target: the class Next names
  // Next only sets Controller().NextPageClass or throws. The main window makes the switch
  // afterwards, from the class it finds there.
  void Next() override {
    if (Mode == TMode::Refuse) throw EKestrelError(QStringLiteral("Выберите порт"));
    if (Mode == TMode::Go) Controller().NextPageClass = QStringLiteral("TfmSelectWorkType");
    if (Mode == TMode::Target) Controller().NextPageClass = Target;
  }
};

// A page whose on-show code fails.
class TFailingSearchPage : public TfmSearchDevice {
  Q_OBJECT

 public:
  // Next is disabled before the throw so FailedOnShowCodeCompletesTheSwitch can check that the
  // window keeps that state and still finishes showing this page.
  void Activate() override {
    Controller().EnableNext(false);
    throw EKestrelError(QStringLiteral("Ошибка -1, Нет связи"));
  }
};

namespace {

// Records every error and message shown. Confirm always answers yes, so any confirmation the
// window asks lets it go on.
class TTestDialogs : public IDialogs {
 public:
  void ShowError(QWidget*, const QString& Message) override { Errors << Message; }
  void ShowMessage(QWidget*, const QString& Message) override { Messages << Message; }
  bool Confirm(QWidget*, const QString&) override { return true; }
  QStringList Errors, Messages;
};

// What each recording driver made by InstallDriver reports: its version parts and the value it
// gives for model parameter 73.
struct TDriverSetup {
  TDriverVersion Version{4, 15, 0, 600};
  // Given as ModelParamValue in the default answer to ReadModelParamValue. In
  // WorkTypeItemsByModelParameter73, 0 gives five work types and anything above 0 gives six.
  int ModelParam73 = 0;
};

class WizardTest : public ::testing::Test {
 protected:
  // Page classes are unregistered and then only the framework's are registered again. Pages from
  // an earlier test can't carry over, and only framework pages reach the window.
  void SetUp() override {
    ResetController();
    SetDialogs(&FDialogs);
    UnregisterPageClasses();
    RegisterFrameworkPages();
  }
  // The window goes first, while the dialogs and the driver factory it may still use are
  // installed. Clearing them afterwards lets the next test start from nothing.
  void TearDown() override {
    FMain.reset();
    RegisterDriverFactory({});
    SetDialogs(nullptr);
    ResetController();
  }

  // Setup is captured by value, so every driver the factory makes later gets the same presets
  // after this call has returned.
  void InstallDriver(TDriverSetup Setup) {
    RegisterDriverFactory([Setup] {
      auto D = std::make_unique<TRecordingDriver>();
      D->Preset(TPropertyId::DriverMajorVersion, Setup.Version.Major);
      D->Preset(TPropertyId::DriverMinorVersion, Setup.Version.Minor);
      D->Preset(TPropertyId::DriverRelease, Setup.Version.Release);
      D->Preset(TPropertyId::DriverBuild, Setup.Version.Build);
      // A default answer rather than a one-time script, so any number of parameter reads answer
      // code 0 with ModelParamValue set to ModelParam73.
      D->ScriptDefault(TMethodId::ReadModelParamValue,
                       TAnswer(0, {{TPropertyId::ModelParamValue, Setup.ModelParam73}}));
      return D;
    });
  }

  // The window with the framework's pages and, when asked, the stand-ins.
  TfmMain& Open(bool WithStandIns = false) {
    // The program folder does not exist, so the window finds no files of its own there.
    FMain = std::make_unique<TfmMain>(QStringLiteral("/nonexistent"));
    FMain->RegisterPages();
    if (WithStandIns) {
      FMain->AddPage(FPortType = new TStandInPortType);
      FMain->AddPage(new TFailingSearchPage);
    }
    FMain->show();
    FMain->Start();
    return *FMain;
  }

  // Null when no driver is installed, or when the installed driver is not the recording one.
  TRecordingDriver* Driver() { return dynamic_cast<TRecordingDriver*>(Controller().Driver.get()); }
  TParamPage* Page(const char* Class) { return FMain->FindPageByClass(QLatin1String(Class)); }

  TTestDialogs FDialogs;
  std::unique_ptr<TfmMain> FMain;
  TStandInPortType* FPortType = nullptr;
};

TEST_F(WizardTest, VersionGate) {
  struct TCase {
    TDriverVersion Version;
    bool NextEnabled;
  };
  const TCase Cases[] = {
      {{4, 13, 0, 593}, false},   {{4, 13, 0, 594}, true},   {{4, 14, 0, 0}, true},
      {{3, 99, 99, 9999}, false}, {{4, 12, 9, 9999}, false}, {{5, 0, 0, 0}, true},
  };
  for (const TCase& C : Cases) {
    // The controller is reset for each case so the driver and page state of the previous case
    // don't leak into this one. FMain is dropped at the end of the loop for the same reason.
    ResetController();
    InstallDriver({C.Version, 0});
    TfmMain& Main = Open();
    auto* First = dynamic_cast<TfmConnectDevice*>(Page("TfmConnectDevice"));
    ASSERT_NE(First, nullptr);
    EXPECT_EQ(Main.btnNext->isEnabled(), C.NextEnabled) << C.Version.ToText().toStdString();
    EXPECT_TRUE(Main.btnMenu->isEnabled());
    EXPECT_FALSE(Main.btnPrev->isEnabled());
    // The warning label is shown exactly when Next is disabled.
    EXPECT_EQ(First->lblInfo->isHidden(), C.NextEnabled);
    if (!C.NextEnabled) {
      EXPECT_EQ(First->lblInfo->text(),
                QStringLiteral("Внимание! Установленная версия драйвера ФР меньше минимальной\nДля "
                               "корректной работы необходима версия не ниже 4.13.0.594"));
    }
    // OFD exchange is suspended for every version, including the refused ones.
    EXPECT_TRUE(Driver()->OFDExchangeSuspended());
    FMain.reset();
  }
}

// With no driver factory, Controller().Driver stays null, and both Next and the menu button are
// disabled.
TEST_F(WizardTest, NoDriverInstalled) {
  RegisterDriverFactory({});
  TfmMain& Main = Open();
  auto* First = dynamic_cast<TfmConnectDevice*>(Page("TfmConnectDevice"));
  EXPECT_FALSE(Main.btnNext->isEnabled());
  EXPECT_FALSE(Main.btnMenu->isEnabled());
  EXPECT_FALSE(First->lblInfo->isHidden());
  EXPECT_EQ(First->lblInfo->text(),
            QStringLiteral("Внимание! Не установлен драйвер ФР\nДля корректной работы установите "
                           "драйвер версии не ниже 4.13.0.594 и перезапустите приложение"));
  EXPECT_EQ(Main.pnlTop->text(), QStringLiteral("Подключите устройство"));
  EXPECT_EQ(Controller().Driver, nullptr);
}

TEST_F(WizardTest, WorkTypeItemsByModelParameter73) {
  for (int Param : {0, 1, 3}) {
    ResetController();
    InstallDriver({{4, 15, 0, 600}, Param});
    TfmMain& Main = Open();
    Controller().KKTName = QStringLiteral("ШТРИХ-М-01Ф");
    Controller().KKTSN = QStringLiteral("0001");
    Controller().RegParams.INN = QStringLiteral("7707083893");
    Main.ShowPage(Main.Pages().IndexByClass(QStringLiteral("TfmSelectWorkType")));
    auto* W = dynamic_cast<TfmSelectWorkType*>(Page("TfmSelectWorkType"));
    // A parameter above zero adds a sixth item and also sets RegParams.OFDEnabled.
    EXPECT_EQ(W->lbWorkType->count(), Param > 0 ? 6 : 5) << Param;
    EXPECT_EQ(Controller().RegParams.OFDEnabled, Param > 0);
    EXPECT_EQ(W->lbWorkType->currentRow(), 0);
    EXPECT_EQ(W->lblDevice->text(), QStringLiteral("ШТРИХ-М-01Ф, зав. номер 0001"));
    // The INN set before the switch is cleared by the page when it is shown.
    EXPECT_TRUE(Controller().RegParams.INN.isEmpty());
    EXPECT_THAT(Driver()->MethodNames(),
                ::testing::ElementsAre("ReadModelParamValue", "Disconnect"));
    // Calls()[0] is the ReadModelParamValue call; the number it asked for is 73.
    EXPECT_EQ(Driver()->Calls()[0].Setting(TPropertyId::ModelParamNumber).toInt(), 73);
    FMain.reset();
  }
}

TEST_F(WizardTest, WorkTypeReadFailureIsShownAndDisconnects) {
  InstallDriver({});
  TfmMain& Main = Open();
  // The read fails with code -1 and the description "Нет связи". The error text shown joins the
  // two as "Ошибка -1, Нет связи".
  Driver()->Script(TMethodId::ReadModelParamValue, TAnswer(-1, {}, QStringLiteral("Нет связи")));
  const int Index = Main.Pages().IndexByClass(QStringLiteral("TfmSelectWorkType"));
  Main.ShowPage(Index);
  // A failed read does not undo the switch: the index, the title and the error are all there.
  EXPECT_EQ(Main.PageIndex(), Index);  // the switch is complete
  EXPECT_EQ(Main.pnlTop->text(), QStringLiteral("Выберите тип работы"));
  EXPECT_EQ(FDialogs.Errors, QStringList{QStringLiteral("Ошибка -1, Нет связи")});
  EXPECT_THAT(Driver()->MethodNames(), ::testing::ElementsAre("ReadModelParamValue", "Disconnect"));
}

TEST_F(WizardTest, ForwardBackAndHome) {
  InstallDriver({});
  TfmMain& Main = Open(true);
  TParamPage* First = Page("TfmConnectDevice");
  Main.Next();  // the first page leads to the port type
  EXPECT_EQ(Controller().CurrentPage, FPortType);
  // PrevPage records the page that Next left from.
  EXPECT_EQ(FPortType->PrevPage, First);
  EXPECT_TRUE(Main.btnPrev->isEnabled());
  Main.Next();  // to the work type
  TParamPage* Work = Page("TfmSelectWorkType");
  EXPECT_EQ(Controller().CurrentPage, Work);
  EXPECT_EQ(Work->PrevPage, First);  // set by its own on-show code
  // Prev follows PrevPage, so it goes straight back to index 0 and skips the port-type page.
  Main.Prev();
  EXPECT_EQ(Controller().CurrentPage, First);
  EXPECT_EQ(Main.PageIndex(), 0);
  EXPECT_FALSE(Main.btnPrev->isEnabled());

  Main.Next();
  Main.Next();
  // NextPageClass is pointed elsewhere before Home, to show that Home sets it back to the
  // work-type page.
  Controller().NextPageClass = QStringLiteral("TfmCalculationStateReport");
  Main.Home();
  EXPECT_EQ(Main.PageIndex(), 0);
  EXPECT_EQ(Controller().CurrentPage, First);
  EXPECT_EQ(Controller().NextPageClass, QStringLiteral("TfmSelectWorkType"));
  EXPECT_TRUE(FDialogs.Errors.isEmpty()) << FDialogs.Errors.join(u'|').toStdString();
}

TEST_F(WizardTest, RefusedNextShowsTheErrorAndStays) {
  InstallDriver({});
  TfmMain& Main = Open(true);
  Main.Next();
  FPortType->Mode = TStandInPortType::TMode::Refuse;
  Main.Next();
  EXPECT_EQ(Controller().CurrentPage, FPortType);
  EXPECT_EQ(FDialogs.Errors, QStringList{QStringLiteral("Выберите порт")});
}

TEST_F(WizardTest, NextThatStaysKeepsTheWayBack) {
  InstallDriver({});
  TfmMain& Main = Open(true);
  Main.Next();
  FPortType->Mode = TStandInPortType::TMode::Stay;
  Main.Next();  // NextPageClass still names this page's class
  EXPECT_EQ(Controller().CurrentPage, FPortType);
  // Staying on a page does not overwrite PrevPage, so Prev still leads back to the first page.
  EXPECT_EQ(FPortType->PrevPage, Page("TfmConnectDevice"));
  Main.Prev();
  EXPECT_EQ(Main.PageIndex(), 0);
}

TEST_F(WizardTest, ATargetThatIsNoPageHereIsAnErrorAndTheWizardStays) {
  InstallDriver({});
  TfmMain& Main = Open(true);
  Main.Next();
  FPortType->Mode = TStandInPortType::TMode::Target;
  struct TCase {
    const char* Target;
    const char* Error;
  };
  // The first name is a misspelling of the work-type class. The second is the report class, which
  // Open does not add to this window. Each gets its own message.
  const TCase Cases[] = {
      {"TfmSelectWorkTyp", "Неизвестная страница TfmSelectWorkTyp"},
      {"TfmCalculationStateReport", "Страница TfmCalculationStateReport недоступна"},
  };
  for (const TCase& C : Cases) {
    // Errors are cleared for each case so each case expects exactly one message.
    FDialogs.Errors.clear();
    FPortType->Target = QString::fromLatin1(C.Target);
    Main.Next();
    EXPECT_EQ(Controller().CurrentPage, FPortType) << C.Target;
    EXPECT_EQ(FDialogs.Errors, QStringList{QString::fromUtf8(C.Error)});
  }
  // The port-type page is still visible after both refused switches.
  EXPECT_FALSE(FPortType->isHidden());
}

TEST_F(WizardTest, FailedOnShowCodeCompletesTheSwitch) {
  InstallDriver({});
  TfmMain& Main = Open(true);
  const int Index = Main.Pages().IndexByClass(QStringLiteral("TfmSearchDevice"));
  Main.ShowPage(Index);
  EXPECT_EQ(Main.PageIndex(), Index);
  EXPECT_EQ(Main.pnlTop->text(), QStringLiteral("Поиск устройств"));
  // Next stays disabled, as the throwing Activate left it. Prev is enabled because this page is
  // not the first one.
  EXPECT_FALSE(Main.btnNext->isEnabled());
  EXPECT_TRUE(Main.btnPrev->isEnabled());
  EXPECT_FALSE(Page("TfmSearchDevice")->isHidden());
  // The old page is hidden, so the switch finished even though the new page's code threw.
  EXPECT_TRUE(Page("TfmConnectDevice")->isHidden());
  EXPECT_EQ(FDialogs.Errors, QStringList{QStringLiteral("Ошибка -1, Нет связи")});
}

TEST_F(WizardTest, PagesInTheFixedOrderAndSettingsDisconnectsFirst) {
  InstallDriver({});
  TfmMain& Main = Open();
  QStringList Order;
  for (int I = 0; I < Main.Pages().GetCount(); ++I)
    Order << QString::fromLatin1(Main.Pages().GetItem(I)->metaObject()->className());
  EXPECT_EQ(Order.join(' '), "TfmConnectDevice TfmSelectWorkType TfmCheckRNDIS TfmCheckEthernet");
  // Calls made during Start are dropped so that only the calls made by the menu button are
  // checked.
  Driver()->ForgetCalls();
  Main.btnMenu->click();
  // The driver is disconnected before its properties dialog is opened.
  EXPECT_THAT(Driver()->MethodNames(), ::testing::ElementsAre("Disconnect", "ShowProperties"));
}

}  // namespace

#include "WizardTest.moc"

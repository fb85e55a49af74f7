// The driver's settings dialog, offscreen: the settings in its fields and
// back, the fields each connection type uses, OK refused for settings that
// cannot work, the connection check, and ShowProperties through it.
#include "tessel/ui/fmuDriverProperties.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <fstream>

#include "common/keys/Keyboard.h"
#include "support/AccessKeys.h"
#include "support/FocusChain.h"
#include "support/TempDir.h"
#include "tessel/KktDevice.h"
#include "tessel/Tessel.h"

namespace {

QApplication& App() {
  static int Argc = 1;
  static char Name[] = "test_tessel_ui";
  static char* Argv[] = {Name, nullptr};
  static QApplication* Instance = new QApplication(Argc, Argv);  // lives to the end
  return *Instance;
}

// Settings and the port map in folders of the test's own.
class DriverProperties : public ::testing::Test {
 protected:
  DriverProperties() {
    App();
    setenv("XDG_CONFIG_HOME", FDir.path().c_str(), 1);
    FMap = (FDir.path() / "ports.ini").string();
    std::ofstream(FMap) << "[Ports]\n3=/dev/pts/9\n4=" << (FDir.path() / "gone").string() << "\n";
    setenv("VARKON_PORTS", FMap.c_str(), 1);
  }
  ~DriverProperties() override {
    SetPropertiesDialog({});
    setenv("XDG_CONFIG_HOME", "/proc/varkon-test-config", 1);
    setenv("VARKON_PORTS", "/nonexistent/varkon-test-ports.ini", 1);
  }
  TempDir FDir;
  std::string FMap;
};

void ChooseType(TfmDriverProperties& Dialog, int Type) {
  Dialog.cbConnectionType->setCurrentIndex(Dialog.cbConnectionType->findData(Type));
}

TEST_F(DriverProperties, ShowsTheSettingsAndGivesBackTheChangedOnes) {
  TDriverSettings S;
  S.ConnectionType = 1;
  S.ComputerName = QStringLiteral("kkt-server:2112");
  S.ComNumber = 3;
  S.BaudRate = 2;
  S.ProtocolType = 1;
  S.TCPPort = 7001;
  S.Timeout = 2500;
  S.Password = 5;
  TfmDriverProperties Dialog(S);
  EXPECT_EQ(Dialog.Settings(), S);
  EXPECT_EQ(Dialog.cbBaudRate->currentText(), QStringLiteral("9600"));
  EXPECT_EQ(Dialog.lblComputer->text().remove(u'&'), QStringLiteral("Сервер Halden (ХОСТ[:ПОРТ]):"));
  EXPECT_TRUE(Dialog.seComNumber->isEnabled());
  EXPECT_FALSE(Dialog.seTCPPort->isEnabled());

  ChooseType(Dialog, 6);
  Dialog.edtComputer->setText(QStringLiteral(" 10.0.0.7 "));
  Dialog.seTCPPort->setValue(7778);
  EXPECT_EQ(Dialog.lblComputer->text().remove(u'&'), QStringLiteral("Адрес ККТ:"));
  EXPECT_FALSE(Dialog.seComNumber->isEnabled());
  EXPECT_FALSE(Dialog.cbBaudRate->isEnabled());
  EXPECT_TRUE(Dialog.seTCPPort->isEnabled());
  const TDriverSettings Out = Dialog.Settings();
  EXPECT_EQ(Out.ConnectionType, 6);
  EXPECT_EQ(Out.ComputerName, QStringLiteral("10.0.0.7"));
  EXPECT_EQ(Out.TCPPort, 7778);

  // A serial port shows the device file the port map gives it.
  ChooseType(Dialog, 0);
  EXPECT_EQ(Dialog.lblDevice->text(), QStringLiteral("→ /dev/pts/9"));
  EXPECT_FALSE(Dialog.edtComputer->isEnabled());
  Dialog.seComNumber->setValue(5);
  EXPECT_EQ(Dialog.lblDevice->text(), QStringLiteral("→ /dev/ttyS4"));
}

TEST_F(DriverProperties, OkIsRefusedWhileTheSettingsCannotWork) {
  TDriverSettings S;
  S.ConnectionType = 2;  // Halden, no server named
  TfmDriverProperties Dialog(S);
  QPushButton* Ok = Dialog.Buttons->button(QDialogButtonBox::Ok);
  EXPECT_FALSE(Ok->isEnabled());
  EXPECT_FALSE(Dialog.lblProblem->isHidden());
  EXPECT_EQ(Dialog.lblProblem->text(),
            QStringLiteral("Укажите сервер: ХОСТ или ХОСТ:ПОРТ (ПОРТ от 1 до 65535)"));
  EXPECT_FALSE(Dialog.btnCheck->isEnabled());
  Dialog.edtComputer->setText(QStringLiteral("localhost:2112"));
  EXPECT_TRUE(Ok->isEnabled());
  EXPECT_TRUE(Dialog.lblProblem->isHidden());
}

TEST_F(DriverProperties, TheConnectionCheckSaysWhatItFound) {
  tessel::SetInProcessDeviceFactory([] { return tessel::CreateVirtualKkt(); });
  TfmDriverProperties Dialog(TDriverSettings{});  // the virtual KKT
  QTest::mouseClick(Dialog.btnCheck, Qt::LeftButton);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !Dialog.Checking(); }, 10000));
  QTest::qWait(0);  // the thread's end reaches the dialog
  EXPECT_TRUE(Dialog.lblCheck->text().startsWith(QStringLiteral("Связь есть: ")))
      << Dialog.lblCheck->text().toStdString();

  ChooseType(Dialog, 0);
  Dialog.seComNumber->setValue(4);  // a device file that is not there
  QTest::mouseClick(Dialog.btnCheck, Qt::LeftButton);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !Dialog.Checking(); }, 10000));
  QTest::qWait(0);
  EXPECT_EQ(Dialog.lblCheck->text(), QStringLiteral("Нет связи: -2, СOM порт недоступен"));
  tessel::SetInProcessDeviceFactory({});
}

TEST_F(DriverProperties, ShowPropertiesThroughTheDialogTakesAndStoresTheChoice) {
  RegisterTesselPropertiesDialog();
  TTessel Driver;
  QTimer::singleShot(0, [] {
    auto* Dialog = qobject_cast<TfmDriverProperties*>(QApplication::activeModalWidget());
    ASSERT_NE(Dialog, nullptr);
    ChooseType(*Dialog, 1);
    Dialog->edtComputer->setText(QStringLiteral("127.0.0.1:2112"));
    Dialog->sePassword->setValue(1);
    QTest::mouseClick(Dialog->Buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
  });
  ASSERT_EQ(Driver.ShowProperties(), 0) << Driver.ResultCodeDescription().toStdString();
  EXPECT_EQ(Driver.ConnectionType(), 1);
  EXPECT_EQ(Driver.ComputerName(), QStringLiteral("127.0.0.1:2112"));
  EXPECT_EQ(Driver.Password(), 1);
  EXPECT_EQ(LoadDriverSettings(), TDriverSettings::Of(Driver));

  // Cancelled: the instance keeps what it had.
  QTimer::singleShot(0, [] {
    auto* Dialog = qobject_cast<TfmDriverProperties*>(QApplication::activeModalWidget());
    ASSERT_NE(Dialog, nullptr);
    ChooseType(*Dialog, 0);
    Dialog->reject();
  });
  ASSERT_EQ(Driver.ShowProperties(), 0);
  EXPECT_EQ(Driver.ConnectionType(), 1);
}

}  // namespace

namespace {

// Every control Tab reaches has a name for assistive technology, whatever
// connection type is chosen (the fields shown change with it).
TEST_F(DriverProperties, EveryFocusableControlHasAName) {
  TDriverSettings S;
  TfmDriverProperties Dialog(S);
  Dialog.show();
  for (int i = 0; i < Dialog.cbConnectionType->count(); ++i) {
    Dialog.cbConnectionType->setCurrentIndex(i);
    EXPECT_EQ(UnnamedFocusableControls(&Dialog), std::vector<std::string>())
        << Dialog.cbConnectionType->currentText().toStdString();
    EXPECT_EQ(TabOrderProblems(&Dialog), std::vector<std::string>())
        << Dialog.cbConnectionType->currentText().toStdString();
  }
}

// Without a mouse: the buttons and field labels carry distinct access keys, and Escape from a
// field is Cancel, the settings not taken.
TEST_F(DriverProperties, ButtonsAndLabelsHaveDistinctAccessKeysAndEscapeCancels) {
  TDriverSettings S;
  TfmDriverProperties Dialog(S);
  QSet<QChar> Keys;
  for (QPushButton* B : {Dialog.btnCheck,
                             Dialog.Buttons->button(QDialogButtonBox::Ok),
                             Dialog.Buttons->button(QDialogButtonBox::Cancel)}) {
    const QChar K = varkon::MnemonicOf(B->text());
    EXPECT_FALSE(K.isNull()) << B->text().toStdString();
    EXPECT_FALSE(Keys.contains(K)) << B->text().toStdString();
    Keys.insert(K);
  }
  QSignalSpy Rejected(&Dialog, &QDialog::rejected);
  Dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Dialog));
  // The field labels too, for every connection type (the computer's label
  // is renamed with it); Alt with a label's key focuses its field.
  for (int i = 0; i < Dialog.cbConnectionType->count(); ++i) {
    Dialog.cbConnectionType->setCurrentIndex(i);
    EXPECT_EQ(AccessKeyProblems(&Dialog), std::vector<std::string>())
        << Dialog.cbConnectionType->currentText().toStdString();
  }
  Dialog.seTimeout->setFocus();
  QTest::keyClick(Dialog.seTimeout, Qt::Key_Escape);
  EXPECT_EQ(Rejected.count(), 1);
  EXPECT_FALSE(Dialog.isVisible());
}

}  // namespace

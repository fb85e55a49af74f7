// Halden's main window offscreen: the settings page, the port and client
// lists over real server objects on a pseudo-terminal, the Unlock button,
// the apply rules as the window shows them, and closing.

#include <QAccessible>
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTabWidget>
#include <QThread>
#include <QTreeWidget>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "Version.h"
#include "halden/main/Dialogs.h"
#include "halden/main/MainView.h"
#include "halden/main/fmuAbout.h"
#include "halden/main/fmuMain.h"
#include "halden/server/Rfc2217Settings.h"
#include "halden/server/Halden.h"
#include "halden/server/Settings.h"
#include "common/keys/Keyboard.h"
#include "support/AccessKeys.h"
#include "support/FocusChain.h"
#include "support/PtyDevice.h"
#include "support/TempDir.h"

namespace {

// Processes events until Condition holds; the limit is generous, a busy
// machine only makes the wait longer.
bool WaitFor(const std::function<bool()>& Condition, int LimitMs = 10000) {
  QElapsedTimer clock;
  clock.start();
  // Each round processes queued events for up to 5 ms, then sleeps 1 ms, so notices posted from
  // other threads reach the window. The helper returns false only once the elapsed time passes
  // LimitMs. A condition that never holds, as in WaitFor([] { return false; }, 50), therefore just
  // pumps events for about 50 ms.
  while (!Condition()) {
    if (clock.elapsed() > LimitMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QThread::msleep(1);
  }
  return true;
}

// Records every dialog request instead of showing anything, so tests can count errors, questions
// and about boxes. AskYesNo returns whatever Answer holds; it is false unless a test sets it, so a
// close that asks is declined by default.
class TScriptedDialogs : public IDialogs {
 public:
  void ShowError(const std::string& Title, const std::string& Text) override {
    Errors.push_back(Title + ": " + Text);
  }
  bool AskYesNo(const std::string&, const std::string& Text) override {
    Questions.push_back(Text);
    return Answer;
  }
  void ShowAbout(const std::string& Title, const std::string& Version) override {
    Abouts.push_back(Title + " " + Version);
  }
  std::vector<std::string> Errors, Questions, Abouts;
  bool Answer = false;
};

// Scripted listener that logs each Update call as an (Enabled, Port) pair. It throws for an
// enabled FailPort, as a bind failure would. When Refuse is set it returns false, which the tests
// use to see a declined apply leave the old settings.
class TScriptedListener : public ITCPListener {
 public:
  bool Update(bool Enabled, int Port) override {
    Calls.emplace_back(Enabled, Port);
    // The throw comes before the Refuse check, so a failing port wins even when Refuse is set. An
    // update with Enabled false never throws, whatever the port.
    if (Enabled && Port == FailPort) throw std::runtime_error("Address already in use");
    if (Refuse) return false;
    return true;
  }
  std::vector<std::pair<bool, int>> Calls;
  int FailPort = -1;
  bool Refuse = false;
};

// Reads the file's bytes unchanged, so a test can compare the file with the exact text written
// before and prove nothing was rewritten.
std::string ReadFile(const std::filesystem::path& Path) {
  std::ifstream in(Path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// A null item yields the text "<no row>" instead of a crash, so a missing row shows up in the
// assertion message.
std::string Text(QTreeWidgetItem* Item, int Column) {
  return Item ? Item->text(Column).toStdString() : std::string("<no row>");
}

// A window on settings of its own, without a tray.
class MainWindowTest : public ::testing::Test {
 protected:
  // Points XDG_CONFIG_HOME at the test's temporary directory and remembers any previous value, so
  // the destructor can put it back.
  MainWindowTest() {
    if (const char* old = std::getenv("XDG_CONFIG_HOME")) FOld = old;
    setenv("XDG_CONFIG_HOME", FDir.path().c_str(), 1);
  }
  // The window is destroyed first, while the variable still points at the temporary directory.
  // Afterwards the variable is restored, or removed if it was unset before.
  ~MainWindowTest() override {
    FWindow.reset();
    // Nothing of the test reached the user's own settings.
    EXPECT_EQ(FStore.FileName(), TSettingsStore().FileName());
    if (FOld) {
      setenv("XDG_CONFIG_HOME", FOld->c_str(), 1);
    } else {
      unsetenv("XDG_CONFIG_HOME");
    }
  }

  // Builds a window on the scripted dialogs, the scripted listener and the test's own store, then
  // starts it with settings read from Args and that store. A second call in the same test replaces
  // FWindow, which destroys the earlier window, so a reference returned before must not be used
  // after it.
  TfmMain& Open(const std::vector<std::string>& Args = {},
                TWindowBehaviour Behaviour = BehaviourFor(true, false)) {
    FWindow = std::make_unique<TfmMain>(FDialogs, FListener, FStore, Behaviour);
    FWindow->Start(ReadStartSettings(Args, FStore));
    return *FWindow;
  }
  // The same path the store is built on, so tests can seed or read the settings file directly.
  std::filesystem::path File() const { return FDir.path() / "Varkon" / "Tessel.conf"; }

  TempDir FDir;
  std::optional<std::string> FOld;
  TScriptedDialogs FDialogs;
  TScriptedListener FListener;
  // FDir is declared earlier, and members are initialised in declaration order, so the directory
  // exists before this path is built from it.
  TSettingsStore FStore{(FDir.path() / "Varkon" / "Tessel.conf").string()};
  std::unique_ptr<TfmMain> FWindow;
};

}  // namespace

TEST(MainView, CaptionAndVersionLine) {
  // The caption and the version line both end with the pointer width, e.g. " (64-bit)" when
  // sizeof(void*) is 8.
  const std::string bits = " (" + std::to_string(sizeof(void*) * 8) + "-bit)";
  EXPECT_EQ(MainCaption(), std::string("Halden ") + VARKON_FILE_VERSION + bits);
  EXPECT_EQ(VersionLine(), std::string("Версия: ") + VARKON_FILE_VERSION + bits);
}

// The first argument is whether a display is there and the second whether a tray is available.
// (true, true) hides into the tray, and (true, false) shows the window at start. A false first
// argument gives a headless run with no tray and no window, whatever the second says.
TEST(MainView, BehaviourWithAndWithoutTrayAndDisplay) {
  const TWindowBehaviour tray = BehaviourFor(true, true);
  EXPECT_TRUE(tray.Tray && tray.HideOnMinimise && tray.HideOnOkCancel);
  EXPECT_FALSE(tray.ShowAtStart || tray.Headless);
  const TWindowBehaviour noTray = BehaviourFor(true, false);
  EXPECT_TRUE(noTray.ShowAtStart);
  EXPECT_FALSE(noTray.Tray || noTray.HideOnMinimise || noTray.HideOnOkCancel || noTray.Headless);
  for (bool trayAvailable : {false, true}) {
    const TWindowBehaviour headless = BehaviourFor(false, trayAvailable);
    EXPECT_TRUE(headless.Headless);
    EXPECT_FALSE(headless.Tray || headless.ShowAtStart);
  }
}

// With no switches and no file, the window shows the defaults and already writes them to the
// store. The listener is told exactly once to stay off on the default port 211.
TEST_F(MainWindowTest, NoArgumentsAndNoFileShowTheDefaultsAndStoreThem) {
  TfmMain& w = Open();
  EXPECT_TRUE(w.isVisible());  // no tray: the window is the way in
  EXPECT_EQ(w.windowTitle().toStdString(), MainCaption());
  // The spin box is in seconds, while the stored CloseTimeout is in milliseconds: 10 here is the
  // default of 10000 ms.
  EXPECT_EQ(w.seTimeout->value(), 10);
  EXPECT_EQ(w.seTimeout->maximum(), 32767);
  EXPECT_FALSE(w.chbAutoPortClose->isChecked());
  EXPECT_FALSE(w.chbAutoRecCancel->isEnabled());
  EXPECT_FALSE(w.chbTCPEnabled->isChecked());
  EXPECT_EQ(w.edtTCPPort->text().toStdString(), "211");
  EXPECT_FALSE(w.edtTCPPort->isEnabled());
  EXPECT_FALSE(w.btnApply->isEnabled());
  EXPECT_TRUE(w.lblSettingsProblem->isHidden());
  EXPECT_EQ(FStore.Read().Settings, THaldenSettings{});
  EXPECT_EQ(FListener.Calls, (std::vector<std::pair<bool, int>>{{false, 211}}));
  EXPECT_TRUE(FDialogs.Errors.empty());
}

// Each check box enables or disables its dependent controls at once. Any edit enables Apply, and
// only a successful Apply disables it again.
TEST_F(MainWindowTest, ControlsFollowTheirCheckBoxesAndAnyChangeEnablesApply) {
  TfmMain& w = Open();
  w.chbAutoPortClose->setChecked(true);
  EXPECT_TRUE(w.chbAutoRecCancel->isEnabled());
  EXPECT_TRUE(w.btnApply->isEnabled());
  w.chbTCPEnabled->setChecked(true);
  EXPECT_TRUE(w.edtTCPPort->isEnabled());
  EXPECT_TRUE(w.lblTCPPort->isEnabled());
  w.edtTCPPort->setText("2002");
  w.seTimeout->setValue(25);
  EXPECT_TRUE(w.Apply());
  EXPECT_FALSE(w.btnApply->isEnabled());
  THaldenSettings wanted;
  wanted.TCPPort = 2002;
  wanted.TCPEnabled = true;
  wanted.AutoPortClose = true;
  // 25 seconds in the spin box become 25 * 1000 = 25000 ms in the settings.
  wanted.CloseTimeout = 25000;
  EXPECT_EQ(FStore.Read().Settings, wanted);
  EXPECT_EQ(w.Settings().Settings(), wanted);
  w.chbAutoPortClose->setChecked(false);
  EXPECT_FALSE(w.chbAutoRecCancel->isEnabled());
}

TEST_F(MainWindowTest, SwitchesAreShownAndStored) {
  // Together the switches turn on automatic port close and set a 20 second timeout. Both are shown
  // on the page and stored, the timeout as 20000 ms.
  TfmMain& w = Open({"/a", "/p20"});
  EXPECT_EQ(w.seTimeout->value(), 20);
  EXPECT_TRUE(w.chbAutoPortClose->isChecked());
  EXPECT_TRUE(w.chbAutoRecCancel->isEnabled());
  EXPECT_FALSE(w.chbAutoRecCancel->isChecked());
  THaldenSettings wanted;
  wanted.AutoPortClose = true;
  wanted.CloseTimeout = 20000;
  EXPECT_EQ(FStore.Read().Settings, wanted);
}

TEST_F(MainWindowTest, OutOfRangeSwitchIsShownOnTheSettingsPage) {
  // The port value lies outside the port range. It is reported in the problem label by the
  // switch's own text, and the port field keeps the default 211.
  TfmMain& w = Open({"/t70000"});
  EXPECT_FALSE(w.lblSettingsProblem->isHidden());
  EXPECT_NE(w.lblSettingsProblem->text().toStdString().find("/t70000"), std::string::npos);
  EXPECT_EQ(w.edtTCPPort->text().toStdString(), "211");
}

TEST_F(MainWindowTest, ADamagedFileIsShownAndLeftUntouched) {
  // The file holds a non-numeric CloseTimeout beside a valid AutoPortClose. The label names the
  // bad key and value, the valid key still applies, and the timeout falls back to its default of
  // 10 seconds. The file keeps its exact text.
  std::filesystem::create_directories(File().parent_path());
  const std::string text = "[A4]\nParams\\CloseTimeout=soon\nParams\\AutoPortClose=true\n";
  std::ofstream(File(), std::ios::binary) << text;
  TfmMain& w = Open();
  EXPECT_FALSE(w.lblSettingsProblem->isHidden());
  EXPECT_NE(w.lblSettingsProblem->text().toStdString().find("CloseTimeout=soon"),
            std::string::npos);
  EXPECT_TRUE(w.chbAutoPortClose->isChecked());
  EXPECT_EQ(w.seTimeout->value(), 10);
  EXPECT_EQ(ReadFile(File()), text);
}

// An empty port field with TCP on makes Apply fail with one error. None of the form is taken, not
// even the valid AutoPortClose change, neither in the running settings nor in the file. Apply
// stays enabled so the entry can be corrected.
TEST_F(MainWindowTest, ANonNumberInThePortFieldStopsTheApply) {
  TfmMain& w = Open();
  w.chbTCPEnabled->setChecked(true);
  w.edtTCPPort->setText("");
  w.chbAutoPortClose->setChecked(true);
  EXPECT_FALSE(w.Apply());
  ASSERT_EQ(FDialogs.Errors.size(), 1u);
  EXPECT_TRUE(w.btnApply->isEnabled());
  EXPECT_FALSE(w.Settings().Settings().AutoPortClose);
  EXPECT_FALSE(FStore.Read().Settings.AutoPortClose);
}

TEST_F(MainWindowTest, AFailedListenerStartClearsTheBoxAndShowsTheError) {
  // The listener throws for 2002, so Start reports one error carrying the exception text and
  // clears the TCP box and the running TCPEnabled. The file still says TCP is on at 2002.
  FListener.FailPort = 2002;
  TfmMain& w = Open({"/t2002"});
  ASSERT_EQ(FDialogs.Errors.size(), 1u);
  EXPECT_NE(FDialogs.Errors[0].find("Address already in use"), std::string::npos);
  EXPECT_FALSE(w.chbTCPEnabled->isChecked());
  EXPECT_FALSE(w.edtTCPPort->isEnabled());
  EXPECT_FALSE(w.Settings().Settings().TCPEnabled);
  // The stored choice stays for the next start.
  EXPECT_TRUE(FStore.Read().Settings.TCPEnabled);
  EXPECT_EQ(FStore.Read().Settings.TCPPort, 2002);
}

TEST_F(MainWindowTest, RefusingToDisconnectClientsShowsTheOldSettingsAgain) {
  // With Refuse set, Apply is declined. The page is reloaded from the running settings, port 2002
  // and timeout 10, and the file keeps port 2002.
  TfmMain& w = Open({"/t2002"});
  FListener.Refuse = true;
  w.edtTCPPort->setText("2003");
  w.seTimeout->setValue(5);
  w.Apply();
  EXPECT_EQ(w.edtTCPPort->text().toStdString(), "2002");
  EXPECT_EQ(w.seTimeout->value(), 10);
  EXPECT_EQ(FStore.Read().Settings.TCPPort, 2002);
}

// Without a tray, OK and Cancel leave the window shown. With the hiding behaviour the window
// starts hidden; Cancel drops the edit and hides, while OK applies the edit and hides.
TEST_F(MainWindowTest, OkAndCancelHideOnlyWithATray) {
  TfmMain& w = Open();
  w.btnOK->click();
  EXPECT_TRUE(w.isVisible());
  w.btnCancel->click();
  EXPECT_TRUE(w.isVisible());

  TWindowBehaviour tray = BehaviourFor(true, true);
  // Only Tray is cleared; HideOnOkCancel and HideOnMinimise stay as BehaviourFor(true, true) set
  // them.
  tray.Tray = false;  // the hiding alone; offscreen has no tray to put an icon in
  // This replaces and destroys the first window, so w is not used after this point.
  TfmMain& t = Open({}, tray);
  EXPECT_FALSE(t.isVisible());
  t.ShowProperties();
  EXPECT_TRUE(t.isVisible());
  t.chbAutoPortClose->setChecked(true);
  t.btnCancel->click();
  EXPECT_FALSE(t.isVisible());
  t.ShowProperties();
  // ShowProperties reloads the page from the running settings, so the change cancelled above is
  // gone.
  EXPECT_FALSE(t.chbAutoPortClose->isChecked());  // reloaded from the settings
  t.chbAutoPortClose->setChecked(true);
  t.btnOK->click();
  EXPECT_FALSE(t.isVisible());
  EXPECT_TRUE(t.Settings().Settings().AutoPortClose);
}

TEST_F(MainWindowTest, TheAboutBoxGetsTheTitleAndTheVersion) {
  TfmMain& w = Open();
  w.ShowAbout();
  // The window passes the bare title and VersionLine(); the recorder joins them with a space.
  EXPECT_EQ(FDialogs.Abouts, (std::vector<std::string>{"Halden " + VersionLine()}));
}

TEST_F(MainWindowTest, PortRowsFollowTheClientsAndTheUnlockButtonTheSelection) {
  // The pseudo-terminal device for port 3 exists before any object opens it, so OpenPort(3, ...)
  // can succeed.
  TPtyDevice dev(3);
  TfmMain& w = Open();
  auto holder = std::make_unique<THalden>();
  holder->Connect(4120, "cash.exe", "POS1");
  ASSERT_EQ(holder->OpenPort(3, 6, 100), 0) << holder->ResultDescription();
  // Rows arrive through events, so the test waits for the window to process them instead of
  // reading the list at once.
  ASSERT_TRUE(WaitFor([&] { return w.lvPorts->topLevelItemCount() == 1; }));
  QTreeWidgetItem* row = w.lvPorts->topLevelItem(0);
  EXPECT_EQ(Text(row, 0), "COM 3");
  EXPECT_EQ(Text(row, 1), "свободен");
  EXPECT_EQ(Text(row, 2), "");

  w.lvPorts->setCurrentItem(row);
  // Unlock stays disabled while the selected port is free. It enables once the port is locked, and
  // the row then shows the holder's computer name, process id and program name, as given to
  // Connect.
  EXPECT_FALSE(w.btnUnlock->isEnabled());
  ASSERT_EQ(holder->LockPort(3), 0);
  ASSERT_TRUE(WaitFor([&] { return Text(row, 1) == "занят"; }));
  EXPECT_EQ(Text(row, 2), "POS1");
  EXPECT_EQ(Text(row, 3), "4120");
  EXPECT_EQ(Text(row, 4), "cash.exe");
  EXPECT_TRUE(w.btnUnlock->isEnabled());

  // A second client on the same port shares the row.
  auto other = std::make_unique<THalden>();
  ASSERT_EQ(other->OpenPort(3, 6, 100), 0);
  // Pumps events for 50 ms so a stray row, if one were added for the second object, would appear
  // before the count is checked.
  WaitFor([] { return false; }, 50);
  EXPECT_EQ(w.lvPorts->topLevelItemCount(), 1);

  // The button is the administrator's unlock, whoever holds the port.
  w.btnUnlock->click();
  // Unlock frees the port in the holder's own object too, and the button disables itself again
  // once the row shows the port as free.
  ASSERT_TRUE(WaitFor([&] { return Text(row, 1) == "свободен"; }));
  EXPECT_FALSE(holder->Port()->Locked());
  EXPECT_FALSE(w.btnUnlock->isEnabled());

  ASSERT_EQ(holder->LockPort(3), 0);
  ASSERT_TRUE(WaitFor([&] { return w.btnUnlock->isEnabled(); }));
  // Clearing the selection disables Unlock even though the port is still locked.
  w.lvPorts->clearSelection();
  EXPECT_FALSE(w.btnUnlock->isEnabled());

  // Once both objects on the port are destroyed, the row is removed.
  holder.reset();
  other.reset();
  EXPECT_TRUE(WaitFor([&] { return w.lvPorts->topLevelItemCount() == 0; }));
}

// Clients are listed per object, so a repeated Connect on the same object keeps a single row. Rows
// are numbered from 1 in connect order, and the count field follows each release.
TEST_F(MainWindowTest, TheClientCountFollowsConnectAndRelease) {
  TfmMain& w = Open();
  auto first = std::make_unique<THalden>();
  auto second = std::make_unique<THalden>();
  EXPECT_EQ(w.edtClientCount->text().toStdString(), "0");
  first->Connect(11, "first.exe", "PC1");
  second->Connect(22, "second.exe", "PC2");
  second->Connect(22, "second.exe", "PC2");  // listed once
  ASSERT_TRUE(WaitFor([&] { return w.edtClientCount->text() == "2"; }));
  ASSERT_EQ(w.lvClients->topLevelItemCount(), 2);
  QTreeWidgetItem* row = w.lvClients->topLevelItem(1);
  EXPECT_EQ(Text(row, 0), "2");
  EXPECT_EQ(Text(row, 1), "PC2");
  EXPECT_EQ(Text(row, 2), "22");
  EXPECT_EQ(Text(row, 3), "second.exe");
  first.reset();
  // With the first client gone, the remaining one moves up to the top row.
  ASSERT_TRUE(WaitFor([&] { return w.edtClientCount->text() == "1"; }));
  EXPECT_EQ(Text(w.lvClients->topLevelItem(0), 1), "PC2");
  second.reset();
  EXPECT_TRUE(WaitFor([&] { return w.edtClientCount->text() == "0"; }));
}

TEST_F(MainWindowTest, ListsShowWhatExistedBeforeTheWindow) {
  TPtyDevice dev(4);
  THalden client;
  client.Connect(7, "early.exe", "PC0");
  ASSERT_EQ(client.LockPort(4), 0);
  TfmMain& w = Open();
  // Ports and clients created before the window are listed as soon as Start returns, without
  // waiting for events.
  ASSERT_EQ(w.lvPorts->topLevelItemCount(), 1);
  EXPECT_EQ(Text(w.lvPorts->topLevelItem(0), 1), "занят");
  EXPECT_EQ(w.edtClientCount->text().toStdString(), "1");
  // The window is destroyed while the local client and device still exist. Otherwise the fixture
  // would destroy it only after they are gone.
  FWindow.reset();
}

TEST_F(MainWindowTest, UncheckingUnlockAtTimeOutDisablesThePortTimersAtTheNextApply) {
  TPtyDevice dev(3);
  // Port timers follow the running settings. With these switches a locked port's timer runs at
  // 20000 ms, and unchecking the box changes nothing until Apply succeeds.
  TfmMain& w = Open({"/a", "/p20"});
  THalden client;
  ASSERT_EQ(client.OpenPort(3, 6, 100), 0);
  ASSERT_EQ(client.LockPort(3), 0);
  ASSERT_NE(client.Port(), nullptr);
  EXPECT_TRUE(client.Port()->Timer().Enabled());
  EXPECT_EQ(client.Port()->Timer().Interval(), 20000);
  w.chbAutoPortClose->setChecked(false);
  EXPECT_TRUE(client.Port()->Timer().Enabled());  // not before the apply
  ASSERT_TRUE(w.Apply());
  EXPECT_FALSE(client.Port()->Timer().Enabled());
  FWindow.reset();
}

// A live server object makes closing ask first. A no answer keeps the window open and close()
// returns false, a yes closes it, and each attempt asks exactly once.
TEST_F(MainWindowTest, ClosingWhileServerObjectsLiveAsksFirst) {
  TfmMain& w = Open();
  {
    THalden client;
    FDialogs.Answer = false;
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(w.isVisible());
    ASSERT_EQ(FDialogs.Questions.size(), 1u);
    FDialogs.Answer = true;
    EXPECT_TRUE(w.close());
    EXPECT_EQ(FDialogs.Questions.size(), 2u);
  }
  // Without objects nobody is asked.
  TfmMain& again = Open();
  EXPECT_TRUE(again.close());
  EXPECT_EQ(FDialogs.Questions.size(), 2u);
}

TEST_F(MainWindowTest, TheTrayMenuShowsTheWindowTheAboutBoxAndCloses) {
  // With the tray behaviour the window starts hidden. The tray menu holds exactly three items in a
  // fixed order, with the second, the properties item, as the default action.
  TfmMain& w = Open({}, BehaviourFor(true, true));
  EXPECT_FALSE(w.isVisible());  // in the tray
  ASSERT_NE(w.TrayIcon, nullptr);
  EXPECT_EQ(w.TrayIcon->toolTip().toStdString(), "Halden");
  const QList<QAction*> items = w.TrayMenu->actions();
  ASSERT_EQ(items.size(), 3);
  EXPECT_EQ(items[0]->text().toStdString(), "&Закрыть");
  EXPECT_EQ(items[1]->text().toStdString(), "&Свойства");
  EXPECT_EQ(items[2]->text().toStdString(), "&О программе...");
  EXPECT_EQ(w.TrayMenu->defaultAction(), items[1]);

  // An edit left on the hidden page is discarded when the properties item shows the window again.
  w.chbAutoPortClose->setChecked(true);  // an edit left behind is dropped by "&Свойства"
  items[1]->trigger();
  EXPECT_TRUE(w.isVisible());
  EXPECT_FALSE(w.chbAutoPortClose->isChecked());
  items[2]->trigger();
  EXPECT_EQ(FDialogs.Abouts.size(), 1u);

  // The close item takes the same path as closing the window: with a live object it asks, and a no
  // answer keeps the window shown.
  THalden client;
  FDialogs.Answer = false;
  items[0]->trigger();
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(FDialogs.Questions.size(), 1u);
}

TEST_F(MainWindowTest, MinimisingHidesIntoTheTrayOnly) {
  TfmMain& w = Open({}, BehaviourFor(true, true));
  // Minimising hides the window only with the tray behaviour. The plain window is still visible
  // after a 50 ms event pump.
  w.ShowInFront();
  w.showMinimized();
  EXPECT_TRUE(WaitFor([&] { return !w.isVisible(); }));
  w.ShowInFront();
  EXPECT_TRUE(w.isVisible());

  TfmMain& plain = Open();
  plain.showMinimized();
  WaitFor([] { return false; }, 50);
  EXPECT_TRUE(plain.isVisible());
}

TEST_F(MainWindowTest, APortGoneBeforeItsNoticeArrivesGetsNoRow) {
  // The object in the block locks port 5 and is destroyed before the window processes its notices.
  // So only port 6 gets a row, and no client is counted.
  TfmMain& w = Open();
  {
    THalden passing;
    passing.Connect(1, "brief.exe", "PC9");
    ASSERT_EQ(passing.LockPort(5), 0);
  }
  THalden staying;
  ASSERT_EQ(staying.LockPort(6), 0);
  ASSERT_TRUE(WaitFor([&] { return w.lvPorts->topLevelItemCount() == 1; }));
  // A further 50 ms of events gives a late row for port 5 the chance to appear before the count is
  // checked.
  WaitFor([] { return false; }, 50);
  ASSERT_EQ(w.lvPorts->topLevelItemCount(), 1);
  EXPECT_EQ(Text(w.lvPorts->topLevelItem(0), 0), "COM 6");
  EXPECT_EQ(w.edtClientCount->text().toStdString(), "0");
}

// Every control Tab reaches on every tab of the window has a name for
// assistive technology; the window carries the program's icon.
TEST_F(MainWindowTest, EveryFocusableControlOnEveryTabHasANameAndTheWindowItsIcon) {
  TfmMain& w = Open();
  w.show();
  const QList<QTabWidget*> tabs = w.findChildren<QTabWidget*>();
  // Each tab of every tab widget is made current in turn, so both helpers check the page as it is
  // then shown. The tab caption is added to any failure message to name the page.
  for (QTabWidget* t : tabs) {
    for (int i = 0; i < t->count(); ++i) {
      t->setCurrentIndex(i);
      EXPECT_EQ(UnnamedFocusableControls(&w), std::vector<std::string>()) << t->tabText(i).toStdString();
      EXPECT_EQ(TabOrderProblems(&w), std::vector<std::string>()) << t->tabText(i).toStdString();
    }
  }
  // Without tab widgets, the unnamed-control check still runs once over the whole window.
  if (tabs.isEmpty()) {
    EXPECT_EQ(UnnamedFocusableControls(&w), std::vector<std::string>());
  }
  EXPECT_FALSE(w.windowIcon().isNull());
  // The icon must give a real 48x48 pixmap, not merely be non-null.
  EXPECT_FALSE(w.windowIcon().pixmap(48, 48).isNull());
  // A window (a frame through AT-SPI) named by its title, not a filler.
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(&w);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->role(), QAccessible::Window);
  EXPECT_EQ(a->text(QAccessible::Name), w.windowTitle());
  // Its parts keep Qt's own interfaces.
  EXPECT_EQ(QAccessible::queryAccessibleInterface(w.findChild<QPushButton*>())->role(),
            QAccessible::Button);
}

// The file holds TCP, an allow list, a secret and a connection limit, but no bind address. The /b
// switch changes the address for this run only, so the field stays empty.
TEST_F(MainWindowTest, AccessFieldsShowTheFileAndAreStoredOnlyWhenValid) {
  std::filesystem::create_directories(File().parent_path());
  std::ofstream(File(), std::ios::binary)
      << "[A4]\nParams\\TCPEnabled=true\nParams\\TCPPort=2002\n"
         "Access\\AllowList=\"10.0.0.0/8, ::1\"\nAccess\\Secret=k3y\nAccess\\MaxConnections=8\n";
  // The switch replaces the address for this run only: the page shows and
  // keeps what the file holds.
  TfmMain& w = Open({"/t2002", "/b127.0.0.1"});
  EXPECT_EQ(w.edtBindAddress->text().toStdString(), "");
  EXPECT_EQ(w.edtAllowList->text().toStdString(), "10.0.0.0/8, ::1");
  EXPECT_EQ(w.edtSecret->text().toStdString(), "k3y");
  EXPECT_EQ(w.edtSecret->echoMode(), QLineEdit::Password);
  // Each label has a buddy, so its access key moves focus to the field beside it.
  for (QLabel* label : {w.lblBindAddress, w.lblAllowList, w.lblSecret}) EXPECT_TRUE(label->buddy());
  EXPECT_EQ(FStore.ReadAccessForm(), (TAccessForm{"", "10.0.0.0/8, ::1", "k3y"}));
  EXPECT_TRUE(w.edtBindAddress->isEnabled());
  // Unchecking TCP disables all three access fields together.
  w.chbTCPEnabled->setChecked(false);
  EXPECT_FALSE(w.edtBindAddress->isEnabled() || w.edtAllowList->isEnabled() ||
               w.edtSecret->isEnabled());
  w.chbTCPEnabled->setChecked(true);

  // A network that is none: refused, named, and nothing written.
  const std::string before = ReadFile(File());
  // An allow-list entry that is not a network makes Apply fail. The error quotes the entry, the
  // file keeps its bytes, and even the timeout change is dropped, so the running CloseTimeout
  // stays 10000 ms.
  w.edtAllowList->setText("10.0.0.0/8, shop");
  w.seTimeout->setValue(25);
  EXPECT_FALSE(w.Apply());
  ASSERT_EQ(FDialogs.Errors.size(), 1u);
  EXPECT_NE(FDialogs.Errors[0].find("'shop'"), std::string::npos) << FDialogs.Errors[0];
  EXPECT_EQ(ReadFile(File()), before);
  EXPECT_EQ(w.Settings().Settings().CloseTimeout, 10000);

  // A host name where an address belongs: the same.
  w.edtAllowList->setText("10.0.0.0/8");
  w.edtBindAddress->setText("pos-1");
  EXPECT_FALSE(w.Apply());
  ASSERT_EQ(FDialogs.Errors.size(), 2u);
  EXPECT_NE(FDialogs.Errors[1].find("'pos-1'"), std::string::npos) << FDialogs.Errors[1];
  EXPECT_EQ(ReadFile(File()), before);

  // Cancel shows the stored texts again; valid texts are stored with the rest.
  w.btnCancel->click();
  EXPECT_EQ(w.edtBindAddress->text().toStdString(), "");
  EXPECT_EQ(w.edtAllowList->text().toStdString(), "10.0.0.0/8, ::1");
  w.edtBindAddress->setText("::1");
  w.edtAllowList->setText("");
  w.edtSecret->setText("n3w");
  EXPECT_TRUE(w.Apply());
  EXPECT_EQ(FStore.ReadAccessForm(), (TAccessForm{"::1", "", "n3w"}));
  // Reading the start settings again confirms the stored texts parse: an empty allow list and no
  // problems.
  const TStartSettings next = ReadStartSettings({}, FStore);
  EXPECT_EQ(next.Access.BindAddress, "::1");
  EXPECT_TRUE(next.Access.AllowList.empty());
  EXPECT_EQ(next.Access.Secret, "n3w");
  EXPECT_EQ(next.Access.Limits.MaxConnections, 8);
  EXPECT_TRUE(next.Problems.empty());
}

TEST_F(MainWindowTest, Rfc2217FieldsShowTheFileAndAreStoredOnlyWhenValid) {
  std::filesystem::create_directories(File().parent_path());
  std::ofstream(File(), std::ios::binary)
      << "[A4]\nRfc2217\\Enabled=true\nRfc2217\\BasePort=4001\nRfc2217\\COM3=5003\n";
  // The Rfc2217 page shows the file's values. Unchecking the box disables its three dependent
  // controls and, like any edit, enables Apply.
  TfmMain& w = Open();
  EXPECT_TRUE(w.chbRfc2217Enabled->isChecked());
  EXPECT_EQ(w.edtRfc2217BasePort->text().toStdString(), "4001");
  EXPECT_EQ(w.edtRfc2217Ports->text().toStdString(), "COM3=5003");
  EXPECT_FALSE(w.chbRfc2217AllowWithSecret->isChecked());
  for (QLabel* label : {w.lblRfc2217BasePort, w.lblRfc2217Ports}) EXPECT_TRUE(label->buddy());
  w.chbRfc2217Enabled->setChecked(false);
  EXPECT_FALSE(w.edtRfc2217BasePort->isEnabled() || w.edtRfc2217Ports->isEnabled() ||
               w.chbRfc2217AllowWithSecret->isEnabled());
  EXPECT_TRUE(w.btnApply->isEnabled());
  w.chbRfc2217Enabled->setChecked(true);

  // A wrong entry is refused, named, focused, and nothing is written.
  const std::string before = ReadFile(File());
  // An entry without "=port" is refused with its text quoted. Focus goes to the port list field,
  // and nothing is written.
  w.edtRfc2217Ports->setText("COM3=5003, COM4");
  EXPECT_FALSE(w.Apply());
  ASSERT_EQ(FDialogs.Errors.size(), 1u);
  EXPECT_NE(FDialogs.Errors[0].find("'COM4'"), std::string::npos) << FDialogs.Errors[0];
  EXPECT_EQ(ReadFile(File()), before);
  EXPECT_EQ(w.focusWidget(), w.edtRfc2217Ports);
  w.edtRfc2217Ports->setText("COM3=5003");
  // A base port outside the port range is refused in the same way, again with the file unchanged.
  w.edtRfc2217BasePort->setText("70000");
  EXPECT_FALSE(w.Apply());
  EXPECT_EQ(ReadFile(File()), before);

  // Valid texts are stored with the rest; the file keeps no stale port.
  w.edtRfc2217BasePort->setText("");
  // An empty base port is stored as 0. Both ";" and lowercase "com" are accepted, giving ports 1
  // and 2 mapped to 4001 and 4002.
  w.edtRfc2217Ports->setText("COM1=4001; com2=4002");
  w.chbRfc2217AllowWithSecret->setChecked(true);
  EXPECT_TRUE(w.Apply());
  std::vector<std::string> problems;
  const TRfc2217Settings stored = ReadRfc2217(FStore, &problems);
  EXPECT_TRUE(problems.empty());
  EXPECT_EQ(stored, (TRfc2217Settings{true, 0, {{1, 4001}, {2, 4002}}, true}));
}

// The access key a caption is given: its own kept, else the first letter no
// other item of the row has taken; "&&" is a plain ampersand.
TEST(Keyboard, AccessKeysAreTheFirstFreeLetterAndOwnKeysAreKept) {
  struct TCase {
    std::vector<QString> Captions;
    std::vector<QString> Shown;
  };
  // For example, in the second case the first caption takes its first letter. The second caption's
  // first letter is then taken, so it gets the next free one. The case "ab", "ba", "AB" shows
  // letters compared regardless of case: a and b are both taken, so "AB" gets no key.
  const std::vector<TCase> cases = {
      {{"Файл", "Язык", "Справка"}, {"&Файл", "&Язык", "&Справка"}},
      {{"Порты", "Параметры", "Печать"}, {"&Порты", "П&араметры", "П&ечать"}},
      {{"Свойства драйвера...", "В&ыход"}, {"&Свойства драйвера...", "В&ыход"}},
      // A key taken later by a caption of its own is not handed out before.
      {{"Выбор", "В&ыход"}, {"&Выбор", "В&ыход"}},
      {{"Ввод", "&Выход"}, {"Вв&од", "&Выход"}},
      {{"R&&D", "OK"}, {"&R&&D", "&OK"}},
      {{"ab", "ba", "AB"}, {"&ab", "&ba", "AB"}},
  };
  // A separator is added after the captions and skipped when the texts are collected, so only the
  // captions are compared.
  for (const TCase& c : cases) {
    QMenu menu;
    for (const QString& caption : c.Captions) menu.addAction(caption);
    menu.addSeparator();
    varkon::AddMnemonics(&menu);
    std::vector<QString> shown;
    for (QAction* a : menu.actions())
      if (!a->isSeparator()) shown.push_back(a->text());
    EXPECT_EQ(shown, c.Shown) << c.Captions.front().toStdString();
  }
  // A doubled ampersand alone gives a null QChar; a single ampersand gives the letter after it.
  EXPECT_EQ(varkon::MnemonicOf("R&&D"), QChar());
  EXPECT_EQ(varkon::MnemonicOf("В&ыход"), QChar(u'ы'));
}

// Without a mouse: the tabs, buttons and tray items carry distinct access
// keys; Escape is Cancel (the edit is dropped), Ctrl+Q and Alt+F4 close the
// window as its Close item does (asking first when clients are connected).
TEST_F(MainWindowTest, AccessKeysEscapeCancelsAndCtrlQOrAltF4Close) {
  TfmMain& w = Open({}, BehaviourFor(true, true));
  // Each caption must have a key, and no key may repeat within one group. Each call builds its own
  // set, so keys may repeat across the groups.
  auto distinct = [](const QStringList& Captions) {
    QSet<QChar> keys;
    for (const QString& c : Captions) {
      const QChar k = varkon::MnemonicOf(c);
      EXPECT_FALSE(k.isNull()) << c.toStdString();
      EXPECT_FALSE(keys.contains(k)) << c.toStdString();
      keys.insert(k);
    }
  };
  distinct({w.pcMain->tabText(0), w.pcMain->tabText(1), w.pcMain->tabText(2)});
  distinct({w.btnOK->text(), w.btnCancel->text(), w.btnApply->text(), w.btnUnlock->text()});
  QStringList tray;
  for (QAction* a : w.TrayMenu->actions()) tray << a->text();
  distinct(tray);

  w.ShowInFront();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  w.chbAutoPortClose->setChecked(true);
  w.edtTCPPort->setFocus();
  // Escape in the port field drops the unapplied check and, with the tray behaviour, hides the
  // window.
  QTest::keyClick(w.edtTCPPort, Qt::Key_Escape);
  EXPECT_FALSE(w.chbAutoPortClose->isChecked());
  EXPECT_FALSE(w.isVisible());  // Cancel hides into the tray

  THalden client;
  // Escape hid the window, so each round shows it again first. With a live object and a no answer,
  // each shortcut must raise exactly one question and leave the window shown.
  for (const QKeyCombination key : {QKeyCombination(Qt::CTRL | Qt::Key_Q),
                                    QKeyCombination(Qt::ALT | Qt::Key_F4)}) {
    w.ShowInFront();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const size_t asked = FDialogs.Questions.size();
    FDialogs.Answer = false;
    QTest::keyClick(&w, key.key(), key.keyboardModifiers());
    EXPECT_EQ(FDialogs.Questions.size(), asked + 1) << QKeySequence(key).toString().toStdString();
    EXPECT_TRUE(w.isVisible());
  }
}

// Every field's label on every tab has an access key of its own in the
// window (tabs and buttons included); Alt with it focuses the field.
TEST_F(MainWindowTest, FieldLabelsOnEveryTabHaveDistinctKeysThatFocusTheirFields) {
  TfmMain& w = Open({});
  w.ShowInFront();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  // TCP is checked first so the address fields are enabled and take part in the check.
  w.chbTCPEnabled->setChecked(true);  // the address fields enabled
  for (int tab = 0; tab < w.pcMain->count(); ++tab) {
    w.pcMain->setCurrentIndex(tab);
    EXPECT_EQ(AccessKeyProblems(&w), std::vector<std::string>())
        << w.pcMain->tabText(tab).toStdString();
  }
  // The message ids are shown as they are, the key added.
  EXPECT_EQ(w.lblSecret->text().remove(u'&'), QStringLiteral("Секрет клиентов:"));
}

// The about box closes with Escape as with its OK button.
TEST(AboutBox, EscapeClosesIt) {
  TfmAbout about("Halden", "1.0");
  about.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
  // Escape rejects the dialog, so it is hidden with the result Rejected.
  QTest::keyClick(&about, Qt::Key_Escape);
  EXPECT_FALSE(about.isVisible());
  EXPECT_EQ(about.result(), QDialog::Rejected);
}

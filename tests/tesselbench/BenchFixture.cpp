/*
 * Sets up and tears down the shared state of each bench test. The constructor points the settings
 * and data folders into the temporary folder, installs the recording dialogs, clears the retry
 * pause and installs a recording driver. The destructor frees the driver and resets the payment
 * dialogs, random factory, dialogs and page notifier hook.
 */
#include "BenchFixture.h"

#include <cstdlib>

#include "tesselbench/pages/fmuExPayments.h"
#include "tesselbench/pages/fmuTestMultiReceipt.h"
#include "tesselbench/shell/Driver.h"
#include "tesselbench/shell/Page.h"

TBenchTest::TBenchTest() {
  setenv("XDG_CONFIG_HOME", (FTemp.path() / "config").c_str(), 1);
  setenv("XDG_DATA_HOME", (FTemp.path() / "data").c_str(), 1);
  SetDialogs(&FDialogs);
  TDriver::SetRetryPause(nullptr);
  InstallRecorder();
}

TBenchTest::~TBenchTest() {
  FreeExPaymentsDialogs();
  TfmTestMultiReceipt::SetRandomFactory(nullptr);
  FreeDriver();
  SetDialogs(nullptr);
  TPageNotifier::Instance().SetOnChange(nullptr);
}

void TBenchTest::InstallRecorder() {
  auto Recorder = std::make_unique<TRecordingDriver>();
  FRecorder = Recorder.get();
  InstallDriver(std::move(Recorder));
}

TRecordingDriver& TBenchTest::Recorder() {
  // A test that freed the shared driver gets a fresh recorder here instead of a pointer to the
  // freed one.
  if (!DriverExists()) InstallRecorder();
  return *FRecorder;
}

QString TBenchTest::ConfigDir() const {
  return QString::fromStdString((FTemp.path() / "config").string());
}

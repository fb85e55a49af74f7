#pragma once
// The stand-in driver with the virtual KKT as the process's device, for the
// pages of the status, connection and printing lines: every button answered
// by the device, never by the driver's "not supported".

#include <gtest/gtest.h>
#include <QComboBox>
#include <QPushButton>
#include <memory>

#include "BenchFixture.h"
#include "driver/ResultCodes.h"
#include "tessel/KktDevice.h"
#include "tessel/Tessel.h"
#include "tessel/vkkt/Device.h"
#include "tesselbench/shell/Driver.h"
#include "tesselbench/shell/PageEngine.h"
#include "support/TestKkt.h"

class TKktBenchTest : public TBenchTest {
 protected:
  TKktBenchTest() : Kkt(std::make_shared<TTestKkt>()) {
    tessel::SetInProcessDeviceFactory([K = Kkt] { return K; });
    InstallDriver(std::make_unique<TTessel>());
    // Every driver call of a pressed button, its result code.
    TPageNotifier::Instance().SetOnChange([this](QObject*, bool Enabled) {
      if (Enabled) Codes.push_back(Driver()->ResultCode());
    });
  }
  ~TKktBenchTest() override {
    FreeDriver();
    tessel::SetInProcessDeviceFactory({});
  }
  vkkt::TDevice& Device() { return Kkt->Device; }

  // Presses every driver button of the page once (jobs, stop buttons and
  // dialogs aside) and expects no answer of "not supported" from the driver.
  void PressAll(TEnginePage& P, const std::vector<QString>& Skip = {}) {
    for (const TButtonSpec& B : P.Spec().Buttons) {
      if (B.Stops || B.Job || !B.Protocol || B.OnControl) continue;
      if (std::find(Skip.begin(), Skip.end(), B.Name) != Skip.end()) continue;
      Codes.clear();
      P.Press(B.Name);
      for (int Code : Codes) {
        EXPECT_NE(Code, kResultNotSupported)
            << B.Name.toStdString() << ": " << Driver()->ResultCodeDescription().toStdString();
      }
    }
  }

  std::shared_ptr<TTestKkt> Kkt;
  std::vector<int> Codes;
};

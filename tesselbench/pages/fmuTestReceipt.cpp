/*
 * Builds the "Тестовый чек" page from a spec with two spin fields and one button. The button's
 * running step calls Run and its follow-up step calls Unlock, so the port lock taken in Run is
 * released only after the run ends. Run and Unlock share FLock.
 */
#include "tesselbench/pages/fmuTestReceipt.h"

#include "common/text/Intl.h"
#include "tesselbench/shell/Driver.h"

namespace {

TPageSpec TestReceiptSpec() {
  TPageSpec Spec;
  Spec.ObjectName = QStringLiteral("fmTestReceipt");
  Spec.Caption = N_("Тестовый чек");
  Spec.Controls = {SpinField("edtSaleCount", N_("Количество продаж:"), 3, 1, 9999),
                   SpinField("edtLineCount", N_("Количество строк:"), 5, 0, 9999)};
  Spec.Buttons = {
      Button("btnTestReceipt", N_("Тестовый чек"))
          .Running([](TEnginePage& Page) { static_cast<TfmTestReceipt&>(Page).Run(); })
          .Then([](TEnginePage& Page) { static_cast<TfmTestReceipt&>(Page).Unlock(); })};
  return Spec;
}

}  // namespace

TfmTestReceipt::TfmTestReceipt(QWidget* Parent) : TEnginePage(TestReceiptSpec(), Parent) {}

// Takes the port lock before the receipt run and keeps it in FLock after returning, so it stays
// held until Unlock. The hooks let the run process pending events and pause between steps.
void TfmTestReceipt::Run() {
  IDriver& D = Driver().Instance();
  FLock = std::make_unique<TPortLock>(D);
  TReceiptHooks Hooks;
  Hooks.Progress = ProcessPendingEvents;
  Hooks.Pause = WaitProcessingEvents;
  RunTestReceipt(D, *FLock, IntValue(QStringLiteral("edtSaleCount")),
                 IntValue(QStringLiteral("edtLineCount")), Hooks);
}

// With no lock held, because Run was never reached or Unlock already ran, this only resets an
// empty pointer.
void TfmTestReceipt::Unlock() {
  if (FLock) FLock->Unlock();
  FLock.reset();
}

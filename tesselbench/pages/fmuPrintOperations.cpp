/*
 * Builds the "Операции" page spec: a feed that first applies the three ribbon boxes, a test run
 * started with a period in minutes and stopped by its own button, a full or partial cut, and the
 * control ribbon operation. Buttons with a field copy it into a driver property before calling the
 * driver method of the same name, so the call reads the value just set.
 */
#include "tesselbench/pages/fmuPrintOperations.h"

#include "common/text/Intl.h"
#include "driver/ByName.h"
#include "tesselbench/pages/PrintTexts.h"

namespace {

TPageSpec PrintOperationsSpec() {
  TPageSpec Spec;
  Spec.ObjectName = QStringLiteral("fmPrintOperations");
  Spec.Caption = N_("Операции");
  // OperationType is sent as the combo index: "Печать" is 0 and "Очистка" is 1, so reordering the
  // items changes what is sent.
  Spec.Controls = {
      SpinField("edtStringQuantity", N_("Количество строк:"), 15, 1, 255)
          .InGroup(N_("Продвижение")),
      CheckField("chbReceiptRibbon", N_("Чековая лента"), true),
      CheckField("chbJournalRibbon", N_("Контрольная лента"), true),
      CheckField("chbSlipDocument", N_("Подкладной документ")),
      SpinField("edtRunningPeriod", N_("Период прогона в минутах:"), 1, 0, 99)
          .InGroup(N_("Тестовый прогон")),
      ComboField("cbCutType", N_("Тип отрезки:"), {N_("полная"), N_("неполная")})
          .InGroup(N_("Операции")),
      ComboField("cbOperationType", N_("Тип операции:"), {N_("Печать"), N_("Очистка")}),
  };
  // Test and InterruptTest sit beside the same period field; only Test reads it, and the 0..99
  // spin bounds what reaches RunningPeriod.
  Spec.Buttons = {
      Button("btnFeedDocument", N_("Продвинуть документ"))
          .Does(Steps(
              {RibbonSteps({QStringLiteral("chbReceiptRibbon"), QStringLiteral("chbJournalRibbon"),
                            QStringLiteral("chbSlipDocument")}),
               {Set(DRIVER_NAME("StringQuantity"), "edtStringQuantity", TConv::Int),
                Call(DRIVER_NAME("FeedDocument"))}}))
          .Beside(QStringLiteral("edtStringQuantity")),
      Button("btnTest", N_("Начать"))
          .Does({Set(DRIVER_NAME("RunningPeriod"), "edtRunningPeriod", TConv::Int),
                 Call(DRIVER_NAME("Test"))})
          .Beside(QStringLiteral("edtRunningPeriod")),
      Button("btnInterruptTest", N_("Прервать"))
          .Does({Call(DRIVER_NAME("InterruptTest"))})
          .Beside(QStringLiteral("edtRunningPeriod")),
      // "неполная" is the partial cut.
      Button("btnCutCheck", N_("Отрезать чек"))
          .Does({SetFrom(DRIVER_NAME("CutType"),
                         [](TEnginePage& P) -> QVariant {
                           // Index 1 gives true and index 0 gives false, so the combo's item order
                           // alone decides CutType.
                           return P.Index(QStringLiteral("cbCutType")) == 1;
                         }),
                 Call(DRIVER_NAME("CutCheck"))})
          .Beside(QStringLiteral("cbCutType")),
      Button("btnJournalOperation", N_("Операция с контрольной лентой"))
          .Does({Set(DRIVER_NAME("OperationType"), "cbOperationType", TConv::Index),
                 Call(DRIVER_NAME("JournalOperation"))})
          .Beside(QStringLiteral("cbOperationType")),
  };
  return Spec;
}

}  // namespace

TfmPrintOperations::TfmPrintOperations(QWidget* Parent)
    : TEnginePage(PrintOperationsSpec(), Parent) {}

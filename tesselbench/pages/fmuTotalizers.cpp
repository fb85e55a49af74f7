/*
 * Builds three register pages as specs for the page engine. The first reads one operation or cash
 * register by number. The second lists cash registers from 0 to 255, or extended ones from 4096 to
 * 4490. The third lists operation registers from 0 to 255 and joins low and high halves of pairs.
 * Each listing button clears the memo, adds a title, then loops RegisterNumber through the driver,
 * adding and flushing a line per register; a stop or failure adds a closing line. The operation
 * list shares one TPairState between its loop step and hooks through a shared_ptr.
 */
#include "tesselbench/pages/fmuTotalizers.h"

#include <cmath>
#include <memory>

#include "common/text/Intl.h"
#include "driver/ByName.h"
#include "tesselbench/pages/Totalizers.h"
#include "tesselbench/shell/Driver.h"

namespace {

// Object name of the memo every list writes to. kStop names the stop button that StoppableBy ties
// to each list.
const QString kMemo = QStringLiteral("memResult");
const QString kStop = QStringLiteral("btnStop");

// " %3d.%-Ns : %s"
QString RegisterLine(int Number, const QString& Name, int Width, const QString& Value) {
  // The number is right-aligned in three places and the name is padded with blanks to Width. For
  // example, 5, "Итог", 8, "10" gives "   5.Итог     : 10".
  return QStringLiteral(" %1.%2 : %3")
      .arg(Number, 3)
      .arg(Name.leftJustified(Width), Value);
}

void AddStopped(TEnginePage& Page) {
  Page.ReportOf(kMemo).Add(QString::fromUtf8(_("<Прервано пользователем>")));
}

// The line carries the code passed in plus the driver's current result description through
// asprintf. The translated template must therefore keep its %d and %s in that order.
void AddFailed(TEnginePage& Page, int Code) {
  Page.ReportOf(kMemo).Add(QString::asprintf(_("<Прервано в результате ошибки: %d %s>"), Code,
                                             Driver()->ResultCodeDescription().toUtf8().constData()));
}

// Each button first sets RegisterNumber from the spin field, then calls the read. On failure both
// output fields are cleared, so no old name or content stays beside a new number.
TPageSpec TotalizersSpec() {
  TPageSpec Spec;
  Spec.ObjectName = QStringLiteral("fmTotalizers");
  Spec.Caption = N_("Регистры");
  Spec.Controls = {SpinField("edtRegisterNumber", N_("Номер регистра:"), 0, 0, 65535),
                   OutputField("edtRegisterName", N_("Название регистра:")),
                   OutputField("edtRegisterContent", N_("Содержимое регистра:"))};
  const std::vector<QString> Outputs = {"edtRegisterName", "edtRegisterContent"};
  // One step shared by the three buttons, so each reads the register whose number is shown.
  const TStep Number = Set(DRIVER_NAME("RegisterNumber"), "edtRegisterNumber", TConv::Int);
  Spec.Buttons = {
      Button("btnOperationReg", N_("Операционный регистр"))
          .Does({Number, Call(DRIVER_NAME("GetOperationReg")), Do([](TEnginePage& Page) {
                   // The operation register content goes through WholeAmount before AmountToStr,
                   // while the cash buttons below fill the content with TConv::Amount.
                   Page.SetText(QStringLiteral("edtRegisterContent"),
                                Driver().AmountToStr(
                                    WholeAmount(Driver()->ContentsOfOperationRegister())));
                 })})
          .Reads({{"edtRegisterName", DRIVER_NAME("NameOperationReg"), TConv::Text}})
          .ClearingOnFailure(Outputs),
      Button("btnCashReg", N_("Денежный регистр"))
          .Does({Number, Call(DRIVER_NAME("GetCashReg"))})
          .Reads({{"edtRegisterName", DRIVER_NAME("NameCashReg"), TConv::Text},
                  {"edtRegisterContent", DRIVER_NAME("ContentsOfCashRegister"), TConv::Amount}})
          .ClearingOnFailure(Outputs),
      Button("btnCashRegEx", N_("Денежный регистр (K)"))
          .Does({Number, Call(DRIVER_NAME("GetCashRegEx"))})
          .Reads({{"edtRegisterName", DRIVER_NAME("NameCashRegEx"), TConv::Text},
                  {"edtRegisterContent", DRIVER_NAME("ContentsOfCashRegister"), TConv::Amount}})
          .ClearingOnFailure(Outputs)};
  return Spec;
}

// One list of registers: the caption, then a line per register; a stop or
// a failing call adds its line last.
TButtonSpec CashList(const char* Name, const char* Caption, const char* Title, int From, int To,
                     const char* Method, const char* NameProperty) {
  // The title is translated at run time from the N_-marked string passed in. Each pass sets
  // RegisterNumber to the loop index and calls Method, then reads the content and the name.
  return Button(Name, Caption)
      .Does({ClearReport(kMemo), Do([Title](TEnginePage& Page) {
               Page.ReportOf(kMemo).Add(QString::fromUtf8(_(Title)));
             }),
             Loop(From, To,
                  {SetLoopIndex(DRIVER_NAME("RegisterNumber")), Call(Method),
                   Do([NameProperty](TEnginePage& Page) {
                     const int Number = Page.LoopIndex();
                     const TMoney Value = Driver()->ContentsOfCashRegister();
                     // Registers for which IsCountCashRegister holds are printed as the value
                     // rounded to the nearest whole number, so 3.0 prints "3". All other registers
                     // print as amounts.
                     const QString Text =
                         IsCountCashRegister(Number)
                             ? QString::number(std::llround(Value.ToDouble()))
                             : Driver().AmountToStr(Value);
                     // The name is fetched through the property named NameProperty, because the
                     // plain and extended lists read different name properties.
                     const QString RegName =
                         GetPropertyByName(Driver().Instance(), QString::fromLatin1(NameProperty))
                             .toString();
                     Page.ReportOf(kMemo).Add(RegisterLine(Number, RegName, 56, Text));
                     Page.FlushReports();  // the list shows each register as it comes
                   })})
                 .WhenStopped(AddStopped)
                 .WhenFailed(AddFailed)})
      .StoppableBy(kStop);
}

// Two lists of the same shape that differ in range, read method and name property, plus a sync
// call and the shared stop button.
TPageSpec CashTotalizerSpec() {
  TPageSpec Spec;
  Spec.ObjectName = QStringLiteral("fmCashTotalizer");
  Spec.Caption = N_("Денежные регистры");
  Spec.Controls = {ReportField(kMemo)};
  Spec.Buttons = {
      CashList("btnReadCashRegs", N_("Прочитать денежные регистры"), N_(" ДЕНЕЖНЫЕ РЕГИСТРЫ:"),
               0, 255, DRIVER_NAME("GetCashReg"), DRIVER_NAME("NameCashReg")),
      CashList("btnReadCashRegsEx", N_("Прочитать расширенные регистры (К)"),
               N_(" ДЕНЕЖНЫЕ РЕГИСТРЫ (К):"), 4096, 4490, DRIVER_NAME("GetCashRegEx"),
               DRIVER_NAME("NameCashRegEx")),
      Button("btnFNCountersSync", N_("Синхронизировать регистры с счетчиками ФН"))
          .Does({Call(DRIVER_NAME("FNCountersSync"))}),
      StopButton(kStop, N_("Прервать"))};
  Spec.ButtonsBelow = true;
  return Spec;
}

// The list of operation registers. The low half of a 32-bit pair prints
// nothing and is kept until its high half; a stop or failure between the two
// still shows the kept half, so that no value read is lost silently.
struct TPairState {
  // Whether the device has an FN, read once per run and passed to PairRoleOf for every register.
  bool Fn = false;
  // True while a low half is held and not yet printed; LowNumber, LowName and Low describe that
  // half.
  bool Pending = false;
  int LowNumber = 0;
  QString LowName;
  qint64 Low = 0;
};

// Prints the held low half as a plain line and clears Pending. A second call prints nothing, and
// with nothing held the function does nothing.
void FlushPending(TEnginePage& Page, TPairState& S) {
  if (!S.Pending) return;
  Page.ReportOf(kMemo).Add(RegisterLine(S.LowNumber, S.LowName, 50, QString::number(S.Low)));
  S.Pending = false;
}

TPageSpec WorkTotalizerSpec() {
  TPageSpec Spec;
  Spec.ObjectName = QStringLiteral("fmWorkTotalizer");
  Spec.Caption = N_("Операционные регистры");
  Spec.Controls = {ReportField(kMemo)};
  // One state for this page's spec, captured by the loop step and both hooks. It is reset at the
  // start of each run.
  auto S = std::make_shared<TPairState>();
  Spec.Buttons = {
      Button("btnReadAll", N_("Прочитать все"))
          .Does({ClearReport(kMemo), Do([S](TEnginePage& Page) {
                   *S = TPairState{};
                   S->Fn = Driver().CapFN();
                   Page.ReportOf(kMemo).Add(QString::fromUtf8(_(" ОПЕРАЦИОННЫЕ РЕГИСТРЫ:")));
                 }),
                 Loop(0, 255,
                      {SetLoopIndex(DRIVER_NAME("RegisterNumber")),
                       Call(DRIVER_NAME("GetOperationReg")), Do([S](TEnginePage& Page) {
                         const int Number = Page.LoopIndex();
                         const qint64 Value = Driver()->ContentsOfOperationRegister();
                         const QString Name = Driver()->NameOperationReg();
                         switch (PairRoleOf(Number, S->Fn)) {
                           // A new low half first prints any half still held, then becomes the
                           // held one. Nothing is flushed to the screen yet.
                           case TPairRole::Low:
                             FlushPending(Page, *S);
                             *S = TPairState{S->Fn, true, Number, Name, Value};
                             return;
                           case TPairRole::High:
                             if (S->Pending && S->LowNumber == Number - 1) {
                               S->Pending = false;
                               Page.ReportOf(kMemo).Add(
                                   RegisterLine(Number, Name, 50, QString::number(Value)) +
                                   QStringLiteral(" (Total: %1)").arg(PairTotal(S->Low, Value)));
                               Page.FlushReports();
                               return;
                             }
                             break;
                           case TPairRole::None:
                             break;
                         }
                         // A register that completes no pair first prints any held low half, so
                         // lines stay in register order.
                         FlushPending(Page, *S);
                         Page.ReportOf(kMemo).Add(
                             RegisterLine(Number, Name, 50, QString::number(Value)));
                         Page.FlushReports();  // shown as it comes
                       })})
                     .EndingOn({51})
                     .WhenStopped([S](TEnginePage& Page) {
                       // The held half is printed before the stop line, so a value already read is
                       // shown above it.
                       FlushPending(Page, *S);
                       AddStopped(Page);
                     })
                     .WhenFailed([S](TEnginePage& Page, int Code) {
                       FlushPending(Page, *S);
                       AddFailed(Page, Code);
                     }),
                 Do([S](TEnginePage& Page) { FlushPending(Page, *S); })})
          .StoppableBy(kStop),
      StopButton(kStop, N_("Прервать"))};
  Spec.ButtonsBelow = true;
  return Spec;
}

}  // namespace

TfmTotalizers::TfmTotalizers(QWidget* Parent) : TEnginePage(TotalizersSpec(), Parent) {}
TfmCashTotalizer::TfmCashTotalizer(QWidget* Parent) : TEnginePage(CashTotalizerSpec(), Parent) {}
TfmWorkTotalizer::TfmWorkTotalizer(QWidget* Parent) : TEnginePage(WorkTotalizerSpec(), Parent) {}

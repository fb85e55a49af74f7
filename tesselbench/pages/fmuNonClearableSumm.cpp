/*
 * Builds the page of non-clearable sums with three buttons. The short request shows four sums. The
 * extended request shows the one receipt type chosen in the list, and the last button runs the
 * extended read for types 1 to 4 in turn into one report. ExtendedOf returns the steps for a
 * single type: set CheckType, call FNGetNonClearableSummEx, then format the Summ properties into
 * the memo's report. The type is passed as a function, so the same steps serve either a fixed type
 * or the list's current code.
 */
#include "tesselbench/pages/fmuNonClearableSumm.h"

#include "common/text/Intl.h"
#include "driver/ByName.h"
#include "tesselbench/shell/Driver.h"

namespace {

const QString kMemo = QStringLiteral("memResult");

QString Tr(const char* Text) { return QString::fromUtf8(_(Text)); }

// Index must be 1 to 16, and Summ(1) reads the driver's Summ1 property. The table turns the number
// into the matching property id.
TMoney Summ(int Index) {
  using P = TPropertyId;
  static const P Summs[] = {P::Summ1,  P::Summ2,  P::Summ3,  P::Summ4,  P::Summ5,  P::Summ6,
                            P::Summ7,  P::Summ8,  P::Summ9,  P::Summ10, P::Summ11, P::Summ12,
                            P::Summ13, P::Summ14, P::Summ15, P::Summ16};
  return Driver()->GetValue(Summs[Index - 1]).value<TMoney>();
}

// Money is shown with two decimals: label "Приход" and 1234.5 give "Приход: 1234.50".
QString Line(const QString& Label, TMoney Value) {
  return QStringLiteral("%1: %2").arg(Label, QString::number(Value.ToDouble(), 'f', 2));
}

// Indexed by type minus one, so type 3 picks "расхода" for the heading.
const char* const kTypeWords[] = {N_("прихода"), N_("возврата прихода"), N_("расхода"),
                                  N_("возврата расхода"), N_("коррекции")};

// The extended read-out of one receipt type: the sixteen sums and their
// total (the correction type: its four sums).
std::vector<TStep> ExtendedOf(std::function<int(TEnginePage&)> Type) {
  // Type is called each time a step runs, not when the steps are built. This lets the list-driven
  // variant use the code selected at the moment of pressing.
  return {SetFrom(DRIVER_NAME("CheckType"), [Type](TEnginePage& P) { return Type(P); }),
          Call(DRIVER_NAME("FNGetNonClearableSummEx")), Do([Type](TEnginePage& Page) {
            const int T = Type(Page);
            auto& R = Page.ReportOf(kMemo);
            R.Add(QStringLiteral("%1 %2:").arg(Tr(N_("Необн. суммы")), Tr(kTypeWords[T - 1])));
            // Type 5 reads only Summ1 to Summ4, labels them as the four correction kinds, and
            // prints no total.
            if (T == 5) {
              const char* Labels[] = {N_("Коррекция прихода         "),
                                      N_("Коррекция возврата прихода"),
                                      N_("Коррекция расхода         "),
                                      N_("Коррекция возврата расхода")};
              for (int I = 0; I < 4; ++I) R.Add(Line(Tr(Labels[I]), Summ(I + 1)));
              return;
            }
            // Total starts from a default TMoney and adds each sum as it is printed. For example,
            // Summ1 10.00 and Summ2 5.00 with the rest zero gives Total 15.00.
            TMoney Total;
            for (int I = 1; I <= 16; ++I) {
              R.Add(Line(QStringLiteral("Summ%1").arg(I).leftJustified(6), Summ(I)));
              Total = Total + Summ(I);
            }
            R.Add(QString(25, QLatin1Char('-')));
            R.Add(Line(QStringLiteral("Total "), Total));
          })};
}

TPageSpec NonClearableSummSpec() {
  TPageSpec Spec;
  Spec.ObjectName = QStringLiteral("fmNonClearableSumm");
  Spec.Caption = N_("Необнуляемые суммы");
  Spec.Controls = {ComboField("cbCheckType", N_("Тип:"),
                              {N_("Приход"), N_("Возврат прихода"), N_("Расход"),
                               N_("Возврат расхода"), N_("Коррекция")},
                              {1, 2, 3, 4, 5}),
                   ReportField(kMemo)};
  // The report is cleared once, then each of types 1 to 4 adds its block followed by a dash line.
  // Type 5 is not part of this run, and each lambda captures its own T by value.
  std::vector<TStep> All = {ClearReport(kMemo)};
  for (int T = 1; T <= 4; ++T) {
    for (TStep& S : ExtendedOf([T](TEnginePage&) { return T; })) All.push_back(std::move(S));
    All.push_back(Do([](TEnginePage& Page) { Page.ReportOf(kMemo).Add(QString(25, QLatin1Char('-'))); }));
  }
  // Unlike All, this reads the list's code when it runs, so any of the five types can be chosen,
  // correction included.
  std::vector<TStep> One = {ClearReport(kMemo)};
  for (TStep& S : ExtendedOf([](TEnginePage& P) { return P.Code("cbCheckType"); }))
    One.push_back(std::move(S));
  Spec.Buttons = {
      Button("btnGetNonClearableSumm", N_("Запрос необнуляемых сумм"))
          .Does({ClearReport(kMemo), Call(DRIVER_NAME("FNGetNonClearableSumm")),
                 Do([](TEnginePage& Page) {
                   auto& R = Page.ReportOf(kMemo);
                   const char* Labels[] = {N_("Приход"), N_("Возврат прихода"), N_("Расход"),
                                           N_("Возврат расхода")};
                   // The labels cover the first four receipt types only; the short request has no
                   // correction line.
                   for (int I = 0; I < 4; ++I) R.Add(Line(Tr(Labels[I]), Summ(I + 1)));
                 })}),
      Button("btnGetNonClearableSummEx", N_("Запрос необнуляемых сумм (расш.)")).Does(One),
      Button("btnGetAllNonClearableSummEx", N_("Запрос всех необн. сумм (расш.)")).Does(All)};
  return Spec;
}

}  // namespace

TfmNonClearableSumm::TfmNonClearableSumm(QWidget* Parent)
    : TEnginePage(NonClearableSummSpec(), Parent) {}

/*
 * Builds the test receipt page and runs a receipt generator from it. Each receipt parameter has a
 * value control plus either an apply-mode selector or a "random" check box, and UpdateEnabling
 * greys out values that will not be used. The start button's job calls Start, which reads all
 * parameters, takes a port lock kept in FLock and runs a TReceiptGenerator with hooks for
 * progress, pauses and stopping. After the job, the button's Then callback calls Unlock to release
 * the lock. The random source comes from a factory set by SetRandomFactory, or from
 * CreateRandomSource when none is set.
 */
#include "tesselbench/pages/fmuTestMultiReceipt.h"

#include <QPushButton>

#include "common/text/Intl.h"
#include "tesselbench/shell/Driver.h"
#include "tesselbench/shell/TextValues.h"

namespace {

// Items and Codes walk the same list in the same order, so combo index i pairs with code i, which
// Code() later returns.
std::vector<QString> Items(std::span<const TCodedItem> List) {
  std::vector<QString> Out;
  for (const TCodedItem& Item : List) Out.push_back(QString::fromUtf8(Item.Text));
  return Out;
}

std::vector<int> Codes(std::span<const TCodedItem> List) {
  std::vector<int> Out;
  for (const TCodedItem& Item : List) Out.push_back(Item.Code);
  return Out;
}

TControlSpec Combo(const char* Name, const char* Caption, std::span<const TCodedItem> List) {
  return ComboField(QString::fromLatin1(Name), Caption, Items(List), Codes(List));
}

// The apply-mode selector beside a value.
TControlSpec ApplyType(const char* Name) {
  // Empty caption; AtRight places the selector beside the value before it. ReadParams casts its
  // index to TApplyType, so the items must be in the enum's order.
  return Combo(Name, "", ApplyTypes()).AtRight();
}

TControlSpec RandomBox(const char* Name) {
  return CheckField(QString::fromLatin1(Name), N_("Случайно")).AtRight();
}

std::vector<QString> PaymentItems() {
  std::vector<QString> Out;
  for (const QString& Name : PaymentTypeNames()) Out.push_back(Name);
  return Out;
}

// Value controls and what greys them out: a "random" check box, or an
// apply-mode selector set to "Случайное значение".
struct TGreyRule {
  const char* Value;
  const char* Switch;
};
// Each entry pairs a value control with its switch; a switch name starting with "chb" is read as a
// check box, and any other as an apply-mode selector.
constexpr TGreyRule kGreyRules[] = {
    {"cbReceiptType", "cbReceiptTypeApply"},
    {"edtDepartment", "cbDepartmentApply"},
    {"edtOperationCount", "chbRandomOperationCount"},
    {"cbPaymentType", "cbPaymentApply"},
    {"cbTaxSystem", "cbSNOApply"},
    {"edtQuantity", "chbRandomQuantity"},
    {"edtPrice", "chbRandomPrice"},
    {"cbTax", "cbTaxApply"},
    {"cbItemType", "cbItemTypeApply"},
    {"cbItemSign", "cbItemSignApply"},
    {"edtReceiptCount", "chbRandomReceiptCount"},
};

void UpdateEnabling(TEnginePage& Page) {
  for (const TGreyRule& R : kGreyRules) {
    const QString Switch = QString::fromLatin1(R.Switch);
    // For example, with chbRandomPrice checked, edtPrice is disabled. With cbTaxApply at the index
    // equal to TApplyType::Random, cbTax is disabled.
    const bool Random = Switch.startsWith(QLatin1String("chb"))
                            ? Page.Checked(Switch)
                            : Page.Index(Switch) == static_cast<int>(TApplyType::Random);
    Page.SetControlEnabled(QString::fromLatin1(R.Value), !Random);
  }
  // edtDayCount is enabled only when shifts are closed and the count is not unlimited. With
  // chbCloseDay off, both day controls are greyed out.
  const bool CloseDay = Page.Checked(QStringLiteral("chbCloseDay"));
  Page.SetControlEnabled(QStringLiteral("edtDayCount"),
                         CloseDay && !Page.Checked(QStringLiteral("chbUnlimitedDayCount")));
  Page.SetControlEnabled(QStringLiteral("chbUnlimitedDayCount"), CloseDay);
}

// Written by hand inside the engine's job (Start below): the run is the
// receipt generator's, whose rounds (receipts, shifts, random values) and
// progress fields follow its own state; it wants a kind for a job driven
// round by round by a generator object.
TPageSpec MultiReceiptSpec() {
  TPageSpec Spec;
  Spec.ObjectName = QStringLiteral("fmTestMultiReceipt");
  Spec.Caption = N_("Тестовые чеки");
  TControlSpec Payment = ComboField("cbPaymentType", N_("Тип оплаты:"), PaymentItems());
  Payment.TranslateItems = false;  // translated already, with their numbers
  Spec.Controls = {
      Combo("cbReceiptType", N_("Тип чека:"), ReceiptTypes()).InGroup(N_("Чек")),
      ApplyType("cbReceiptTypeApply"),
      SpinField("edtDepartment", N_("Отдел:"), 1, 0, 15),
      ApplyType("cbDepartmentApply"),
      Payment,
      ApplyType("cbPaymentApply"),
      Combo("cbTaxSystem", N_("СНО:"), TaxSystems()),
      ApplyType("cbSNOApply"),
      SpinField("edtOperationCount", N_("Позиций в чеке:"), 1, 1, 9999),
      RandomBox("chbRandomOperationCount"),

      EditField("edtPositionName", N_("Наименование:"), QString::fromUtf8(_("Товар")))
          .Limit(128)
          .InGroup(N_("Позиция")),
      CheckField("chbPositionAddNumber", N_("Добавлять номер"), true).AtRight(),
      EditField("edtQuantity", N_("Количество:"), QStringLiteral("1")),
      RandomBox("chbRandomQuantity"),
      EditField("edtPrice", N_("Цена:"), QStringLiteral("100")),
      RandomBox("chbRandomPrice"),
      Combo("cbTax", N_("Ставка НДС:"), VatRates()),
      ApplyType("cbTaxApply"),
      Combo("cbItemType", N_("Способ расчета:"), SettlementMethods()),
      ApplyType("cbItemTypeApply"),
      Combo("cbItemSign", N_("Предмет расчета:"), SettlementSubjects()),
      ApplyType("cbItemSignApply"),

      SpinField("edtReceiptCount", N_("Чеков в смене:"), 10, 1, 999999)
          .InNewColumn()
          .InGroup(N_("Смены")),
      RandomBox("chbRandomReceiptCount"),
      CheckField("chbCloseDay", N_("Закрывать смену")),
      SpinField("edtDayCount", N_("Количество смен"), 1, 1, 999999),
      CheckField("chbUnlimitedDayCount", N_("Бесконечное количество смен")),
      CheckField("chbRequestDocument", N_("Запрашивать док. и статус обмена")),

      OutputField("edtDays", N_("Количество смен:")).InGroup(N_("Ход теста")),
      OutputField("edtReceipts", N_("Количество чеков:")),
      OutputField("edtElapsed", N_("Прошло:")),
  };
  TJobSpec Run;
  Run.Stop = QStringLiteral("btnStop");
  // The cast holds because this spec is built only by TfmTestMultiReceipt's constructor.
  Run.Body = [](TEnginePage& Page, TJobContext&) {
    static_cast<TfmTestMultiReceipt&>(Page).Start();
  };
  // The port lock is released once the result panel shows the run's outcome.
  Spec.Buttons = {Button("btnStart", N_("Начать")).RunsJob(Run).Then([](TEnginePage& Page) {
                    static_cast<TfmTestMultiReceipt&>(Page).Unlock();
                  }),
                  StopButton("btnStop", N_("Прервать"))};
  Spec.ButtonColumns = 2;
  Spec.ButtonsBelow = true;
  Spec.OnControlsChanged = UpdateEnabling;
  return Spec;
}

// A function-local static shared by every page instance; an empty factory means Start uses
// CreateRandomSource.
TfmTestMultiReceipt::TRandomFactory& RandomFactory() {
  static TfmTestMultiReceipt::TRandomFactory Factory;
  return Factory;
}

// "hh:mm:ss", the hours not wrapping at a day.
QString ElapsedText(qint64 Seconds) {
  // Width 2 is only a minimum: 90061 seconds gives "25:01:01", and 360000 gives "100:00:00".
  return QStringLiteral("%1:%2:%3")
      .arg(Seconds / 3600, 2, 10, QLatin1Char('0'))
      .arg(Seconds / 60 % 60, 2, 10, QLatin1Char('0'))
      .arg(Seconds % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace

TfmTestMultiReceipt::TfmTestMultiReceipt(QWidget* Parent)
    : TEnginePage(MultiReceiptSpec(), Parent) {}

void TfmTestMultiReceipt::SetRandomFactory(TRandomFactory Factory) {
  RandomFactory() = std::move(Factory);
}

// A value's apply mode is always read, but a random quantity or price is not, so the matching P
// field keeps its default. Combos use Code() where items carry codes; payment type, tax system and
// item sign use index + 1, so the first item sends 1.
TTestReceiptParams TfmTestMultiReceipt::ReadParams() const {
  const auto Apply = [this](const char* Name) {
    return static_cast<TApplyType>(Index(QString::fromLatin1(Name)));
  };
  TTestReceiptParams P;
  P.ReceiptType = Code(QStringLiteral("cbReceiptType"));
  P.ReceiptTypeApplyType = Apply("cbReceiptTypeApply");
  P.Department = IntValue(QStringLiteral("edtDepartment"));
  P.DepartmentApplyType = Apply("cbDepartmentApply");
  P.RandomQuantity = Checked(QStringLiteral("chbRandomQuantity"));
  // A value the run draws at random is not read, so its field may hold anything.
  if (!P.RandomQuantity) {
    P.Quantity = Input(QStringLiteral("edtQuantity"), TConv::Double, {}).toDouble();
  }
  P.RandomPrice = Checked(QStringLiteral("chbRandomPrice"));
  if (!P.RandomPrice) P.Price = GetSumm(Text(QStringLiteral("edtPrice")), QStringLiteral("Price"));
  P.OperationCount = IntValue(QStringLiteral("edtOperationCount"));
  P.RandomOperationCount = Checked(QStringLiteral("chbRandomOperationCount"));
  P.ReceiptCount = IntValue(QStringLiteral("edtReceiptCount"));
  P.RandomReceiptCount = Checked(QStringLiteral("chbRandomReceiptCount"));
  P.CloseDay = Checked(QStringLiteral("chbCloseDay"));
  P.DayCount = IntValue(QStringLiteral("edtDayCount"));
  P.UnlimitedDayCount = Checked(QStringLiteral("chbUnlimitedDayCount"));
  P.PaymentType = Index(QStringLiteral("cbPaymentType")) + 1;
  P.PaymentApplyType = Apply("cbPaymentApply");
  P.TaxSystem = Index(QStringLiteral("cbTaxSystem")) + 1;
  P.SNOApplyType = Apply("cbSNOApply");
  P.PositionName = Text(QStringLiteral("edtPositionName"));
  P.PositionAddNumber = Checked(QStringLiteral("chbPositionAddNumber"));
  P.Tax = Code(QStringLiteral("cbTax"));
  P.TaxApplyType = Apply("cbTaxApply");
  P.ItemType = Code(QStringLiteral("cbItemType"));
  P.ItemTypeApplyType = Apply("cbItemTypeApply");
  P.ItemSign = Index(QStringLiteral("cbItemSign")) + 1;
  P.ItemSignApplyType = Apply("cbItemSignApply");
  P.RequestDocument = Checked(QStringLiteral("chbRequestDocument"));
  return P;
}

void TfmTestMultiReceipt::ShowCounters(const TReceiptTestState& State) {
  SetText(QStringLiteral("edtDays"), QString::number(State.DayCount));
  SetText(QStringLiteral("edtReceipts"), QString::number(State.RecCount));
  // Before a run has started, StartTime is invalid and 0 is shown. A negative difference, such as
  // after the clock is set back, is clamped to 0.
  const qint64 Seconds =
      State.StartTime.isValid() ? State.StartTime.secsTo(QDateTime::currentDateTime()) : 0;
  SetText(QStringLiteral("edtElapsed"), ElapsedText(std::max<qint64>(Seconds, 0)));
}

void TfmTestMultiReceipt::Start() {
  // Parameters are read before the lock is taken, so a bad field fails without touching the port.
  const TTestReceiptParams Params = ReadParams();
  IDriver& D = Driver().Instance();
  FLock = std::make_unique<TPortLock>(D);
  const auto Random = RandomFactory() ? RandomFactory()() : CreateRandomSource();

  // Current stays null until the generator exists, so a progress call made during construction
  // only processes events. The hooks hold references to these locals and are valid only while
  // Start runs.
  const TReceiptGenerator* Current = nullptr;
  TReceiptHooks Hooks;
  Hooks.Progress = [this, &Current] {
    if (Current) ShowCounters(Current->State());
    ProcessPendingEvents();
  };
  Hooks.Pause = WaitProcessingEvents;
  Hooks.Stopped = [this] { return StopRequested(); };
  TReceiptGenerator Generator(D, *Random, Hooks);
  Current = &Generator;

  // Declared after Generator, so it is destroyed first while the generator is still alive. It
  // shows the final counters on both a normal return and an exception.
  struct TIdle {
    TfmTestMultiReceipt* Page;
    const TReceiptGenerator& Generator;
    ~TIdle() { Page->ShowCounters(Generator.State()); }
  } Idle{this, Generator};
  // FLock outlives this call; it is released only by Unlock, which the start button's Then
  // callback invokes after the job.
  Generator.Run(Params, *FLock);
}

void TfmTestMultiReceipt::Unlock() {
  // The null check makes a repeated call, or a call before any run, do nothing.
  if (FLock) FLock->Unlock();
  FLock.reset();
}

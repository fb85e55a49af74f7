/*
 * Drives the test receipt page's receipt generator and the simpler test receipt through the
 * driver. Both first lock the port through TPortLock and cancel any receipt still open.
 * TReceiptGenerator then runs shifts of receipts of items, where each value is chosen by Apply as
 * exact, random or cycled. It keeps the parameters, the counters and the last document number
 * across these calls. Calls the device answers as busy are repeated by RepeatWhileBusy, which also
 * asks the stop hook between tries. A stop is thrown as EStopped so that RunReceipt can cancel the
 * open receipt before passing it on.
 */
#include "tesselbench/pages/ReceiptGenerator.h"

#include <algorithm>
#include <limits>
#include <random>

#include "common/text/Intl.h"
#include "driver/ResultCodes.h"
#include "tesselbench/shell/Driver.h"
#include "tesselbench/shell/TextValues.h"

namespace {

QString Tr(const char* Id) {
  return QString::fromUtf8(_(Id));
}

// The ECRMode value at which CancelOpenReceipt cancels a receipt.
constexpr int kModeReceiptOpen = 8;
// The code that FNCloseCheckEx is repeated on, rather than kResultPrinting.
constexpr int kCodeFNBusy = 50;

// Each entry pairs a message id with the code the device uses.
constexpr TCodedItem kVatRates[] = {
    {N_("НДС 20%"), 1}, {N_("НДС 10%"), 2},    {N_("НДС 0%"), 3},
    {N_("БЕЗ НДС"), 4}, {N_("НДС 20/120"), 5}, {N_("НДС 10/110"), 6},
};

constexpr TCodedItem kTaxSystems[] = {
    {N_("ОСН"), 1},  {N_("УСН доход"), 2}, {N_("УСН доход - расход"), 3},
    {N_("ЕНВД"), 4}, {N_("ЕСХН"), 5},      {N_("Патент"), 6},
};

constexpr TCodedItem kReceiptTypes[] = {
    {N_("Приход"), 1},
    {N_("Возврат прихода"), 2},
    {N_("Расход"), 3},
    {N_("Возврат расхода"), 4},
};

constexpr TCodedItem kApplyTypes[] = {
    {N_("Точное значение"), 0},
    {N_("Случайное значение"), 1},
    {N_("Перебирать до"), 2},
};

constexpr TPropertyId kSumms[] = {
    TPropertyId::Summ1,  TPropertyId::Summ2,  TPropertyId::Summ3,  TPropertyId::Summ4,
    TPropertyId::Summ5,  TPropertyId::Summ6,  TPropertyId::Summ7,  TPropertyId::Summ8,
    TPropertyId::Summ9,  TPropertyId::Summ10, TPropertyId::Summ11, TPropertyId::Summ12,
    TPropertyId::Summ13, TPropertyId::Summ14, TPropertyId::Summ15, TPropertyId::Summ16,
    TPropertyId::Summ17, TPropertyId::Summ18, TPropertyId::Summ19, TPropertyId::Summ20,
};

constexpr TPropertyId kTaxValues[] = {
    TPropertyId::TaxValue1, TPropertyId::TaxValue2,  TPropertyId::TaxValue3, TPropertyId::TaxValue4,
    TPropertyId::TaxValue5, TPropertyId::TaxValue6,  TPropertyId::TaxValue7, TPropertyId::TaxValue8,
    TPropertyId::TaxValue9, TPropertyId::TaxValue10,
};

class TSystemRandom : public IRandomSource {
 public:
  // The engine is seeded once from std::random_device.
  TSystemRandom() : FEngine(std::random_device{}()) {}
  int Below(int N) override {
    // A range of one or fewer values always gives 0, so there is no distribution with an empty
    // range.
    if (N <= 1) return 0;
    return std::uniform_int_distribution<int>(0, N - 1)(FEngine);
  }
  // A value in [0, 1).
  double Unit() override { return std::uniform_real_distribution<double>(0.0, 1.0)(FEngine); }

 private:
  std::mt19937 FEngine;
};

// A stop seen by the generator: the silent abort, told apart so that the
// receipt in progress is cancelled first.
class EStopped : public EAbort {};

// The receipt's type in the numbering of OpenCheck: 1 -> 0, 2 -> 2, 3 -> 1, 4 -> 3.
int OlderCheckType(int Type) {
  switch (Type) {
    case 1:
      return 0;
    case 2:
      return 2;
    case 3:
      return 1;
    default:
      return 3;
  }
}

int RepeatWhileBusy(const std::function<int()>& Call, int Busy, const TReceiptHooks& Hooks) {
  int Code = Call();
  // The call is made at most kMaxBusyAttempts times in all; before each repeat the stop hook is
  // asked and the optional pause waits kBusyPauseMs.
  for (int Attempt = 1; Code == Busy && Attempt < kMaxBusyAttempts; ++Attempt) {
    if (Hooks.Stopped && Hooks.Stopped()) throw EStopped();
    if (Hooks.Pause) Hooks.Pause(kBusyPauseMs);
    Code = Call();
  }
  return Code;
}

void CancelOpenReceipt(IDriver& D) {
  Check(D.GetECRStatus());
  // Only a receipt left open, seen as mode kModeReceiptOpen (8), is cancelled; other modes are
  // left as they are.
  if (D.ECRMode() == kModeReceiptOpen) Check(D.SysAdminCancelCheck());
}

}  // namespace

std::span<const TCodedItem> SettlementSubjects() {
  return PaymentItemSignItems();
}
std::span<const TCodedItem> SettlementMethods() {
  return PaymentTypeSignItems();
}
std::span<const TCodedItem> VatRates() {
  return kVatRates;
}
std::span<const TCodedItem> TaxSystems() {
  return kTaxSystems;
}
std::span<const TCodedItem> ReceiptTypes() {
  return kReceiptTypes;
}
std::span<const TCodedItem> ApplyTypes() {
  return kApplyTypes;
}

QStringList PaymentTypeNames() {
  QStringList Names{Tr("1 - наличные"), Tr("2 - безналичные")};
  for (int K = 3; K <= 13; ++K) Names << Tr("%1 - иной тип оплаты").arg(K);
  Names << Tr("14 - аванс") << Tr("15 - кредит") << Tr("16 - встречн. предост.");
  return Names;
}

std::unique_ptr<IRandomSource> CreateRandomSource() {
  return std::make_unique<TSystemRandom>();
}

void TPortLock::Lock() {
  // FLocked is set only once Check has returned, so Unlock does nothing after a lock that did not
  // take.
  Check(FDriver.LockPort());
  FLocked = true;
}

void TPortLock::Unlock() {
  // Unlocking twice calls UnlockPort only once.
  if (!FLocked) return;
  FLocked = false;
  FDriver.UnlockPort();
}

void RunTestReceipt(IDriver& D, TPortLock& Lock, int Sales, int Lines, const TReceiptHooks& Hooks) {
  Lock.Lock();
  CancelOpenReceipt(D);
  for (int S = 1; S <= Sales; ++S) {
    Check(D.WaitForPrinting());
    D.SetPrice(TMoney::FromUnits(100));  // 0.01
    // Each sale is 0.01 for a quantity of 0.001, in department 1, with all four taxes cleared.
    D.SetQuantity(0.001);
    D.SetDepartment(1);
    D.SetTax1(0);
    D.SetTax2(0);
    D.SetTax3(0);
    D.SetTax4(0);
    D.SetStringForPrinting(QStringLiteral("%1 № %2").arg(Tr("Продажа")).arg(S));
    Check(RepeatWhileBusy([&] { return D.Sale(); }, kResultPrinting, Hooks));
    // Only the receipt ribbon is set for the extra lines that follow each sale.
    D.SetUseJournalRibbon(false);
    D.SetUseReceiptRibbon(true);
    for (int L = 1; L <= Lines; ++L) {
      D.SetStringForPrinting(
          QStringLiteral("%1 № %2, %3 %4").arg(Tr("Продажа")).arg(S).arg(Tr("строка")).arg(L));
      Check(D.PrintString());
    }
    if (Hooks.Progress) Hooks.Progress();
  }
  // A zero Summ1 and an empty text are set before the close.
  D.SetSumm1(TMoney());
  D.SetStringForPrinting(QString());
  Check(RepeatWhileBusy([&] { return D.CloseCheck(); }, kResultPrinting, Hooks));
}

TReceiptGenerator::TReceiptGenerator(IDriver& Driver, IRandomSource& Random, TReceiptHooks Hooks)
    : FDriver(Driver), FRandom(Random), FHooks(std::move(Hooks)) {}

void TReceiptGenerator::CheckStop() {
  if (FHooks.Stopped && FHooks.Stopped()) throw EStopped();
}

int TReceiptGenerator::Repeat(const std::function<int()>& Call, int Busy) {
  return RepeatWhileBusy(Call, Busy, FHooks);
}

// Exact: the value; random: RandomLow..RandomHigh; cycle: from 1 up to the
// value, one step per receipt (a bound below 1 has nothing to cycle over and
// stays the value).
int TReceiptGenerator::Apply(TApplyType How, int Value, int RandomLow, int RandomHigh, int N) {
  switch (How) {
    case TApplyType::Exact:
      return Value;
    case TApplyType::Random:
      // RandomLow..RandomHigh inclusive; for example, 1..3 draws Below(3), giving 0..2, plus 1.
      return RandomLow + FRandom.Below(RandomHigh - RandomLow + 1);
    case TApplyType::Cycle:
      return GetCycleValue(N, Value);
  }
  return Value;
}

void TReceiptGenerator::Run(const TTestReceiptParams& Params, TPortLock& Lock) {
  FParams = Params;
  FState = {};
  FState.StartTime = QDateTime::currentDateTime();
  // Without closing the day there is one shift; unlimited gives int's maximum, and a count below 1
  // still gives one shift.
  const int Shifts = !FParams.CloseDay           ? 1
                     : FParams.UnlimitedDayCount ? std::numeric_limits<int>::max()
                                                 : std::max(1, FParams.DayCount);
  Lock.Lock();
  CancelOpenReceipt(FDriver);
  Check(FDriver.WaitForPrinting());
  // The starting document number is taken from the fiscal storage before any receipt is made.
  if (FParams.RequestDocument) {
    Check(FDriver.FNGetStatus());
    FDocumentNumber = FDriver.DocumentNumber();
  }
  for (;;) {
    CheckStop();
    // The stop is asked before the shift count is compared, so a stop ends the run even at the
    // last shift.
    if (FState.DayCount >= Shifts) break;
    RunShift();
    ++FState.DayCount;
  }
}

void TReceiptGenerator::RunShift() {
  const int Receipts =
      FParams.RandomReceiptCount ? 1 + FRandom.Below(100) : std::max(1, FParams.ReceiptCount);
  for (int N = 1; N <= Receipts; ++N) {
    // A random type is drawn only from 1..3.
    const int Type = Apply(FParams.ReceiptTypeApplyType, FParams.ReceiptType, 1, 3, N);
    RunReceipt(N, Type);
    ++FState.RecCount;
    if (FHooks.Progress) FHooks.Progress();
  }
  if (FParams.CloseDay) {
    // The report with cleaning ends the shift and is repeated while the device is printing.
    Check(Repeat([this] { return FDriver.PrintReportWithCleaning(); }, kResultPrinting));
  }
  Check(FDriver.WaitForPrinting());
}

void TReceiptGenerator::RunReceipt(int N, int Type) {
  // Also seen before a receipt opens, so that a stop never leaves an empty
  // receipt to cancel.
  CheckStop();
  IDriver& D = FDriver;
  // OpenCheck takes the older numbering, while RunItem later sets the type in the receipt
  // numbering for FNOperation.
  D.SetCheckType(OlderCheckType(Type));
  Check(D.OpenCheck());
  try {
    const int Items =
        FParams.RandomOperationCount ? 1 + FRandom.Below(20) : std::max(1, FParams.OperationCount);
    for (int I = 1; I <= Items; ++I) RunItem(N, I, Type);

    D.SetStringForPrinting(QStringLiteral("%1 #%2 ").arg(Tr("Чек")).arg(N));
    Check(Repeat([&] { return D.CheckSubTotal(); }, kResultPrinting));
    // The subtotal read back from Summ1 becomes the receipt's single payment.
    const TMoney Subtotal = D.Summ1();

    // All twenty sums are cleared so that only the chosen payment type carries the total.
    for (TPropertyId Summ : kSumms) D.SetValue(Summ, QVariant::fromValue(TMoney()));
    const int Payment = Apply(FParams.PaymentApplyType, FParams.PaymentType, 1, 16, N);
    // Payment type 2 puts the subtotal in Summ2; the clamp keeps any value inside the table's 20
    // entries.
    D.SetValue(kSumms[std::clamp(Payment, 1, 20) - 1], QVariant::fromValue(Subtotal));

    D.SetTax1(0);
    D.SetTax2(0);
    D.SetTax3(0);
    D.SetTax4(0);
    D.SetRoundingSumm(0);
    for (TPropertyId Value : kTaxValues) D.SetValue(Value, QVariant::fromValue(TMoney()));
    D.SetDiscountOnCheck(0);

    const int System = Apply(FParams.SNOApplyType, FParams.TaxSystem, 1, 5, N);
    // The tax system is sent as one bit, e.g. system 3 gives 1 << 2 = 4; values outside 1..30 give
    // 0.
    D.SetTaxType(System >= 1 && System <= 30 ? 1 << (System - 1) : 0);
    // The close is repeated while the storage answers code 50.
    Check(Repeat([&] { return D.FNCloseCheckEx(); }, kCodeFNBusy));
  } catch (const EStopped&) {
    // Nothing of a stopped receipt stays open on the device.
    D.SysAdminCancelCheck();
    throw;
  }

  // After FNGetStatus, the number read is set back to find that document and ask its exchange
  // status.
  if (FParams.RequestDocument) {
    // The device says which document the receipt became; counting would go
    // wrong with any document printed in between.
    Check(D.FNGetStatus());
    FDocumentNumber = D.DocumentNumber();
    D.SetDocumentNumber(FDocumentNumber);
    Check(D.FNFindDocument());
    Check(D.FNGetInfoExchangeStatus());
  }
  Check(D.WaitForPrinting());
}

void TReceiptGenerator::RunItem(int N, int I, int Type) {
  CheckStop();
  IDriver& D = FDriver;
  if (FParams.RandomPrice) {
    // A random price is 1..1001 (Unit is in [0, 1)); a value FromDouble cannot represent becomes
    // zero money.
    D.SetPrice(TMoney::FromDouble(FRandom.Unit() * 1000 + 1).value_or(TMoney()));
  } else {
    D.SetPrice(FParams.Price);
  }
  // A random quantity lies between 1 and 11.
  D.SetQuantity(FParams.RandomQuantity ? FRandom.Unit() * 10 + 1 : FParams.Quantity);
  // Random ranges: department 0..15, Tax1 1..6, payment type sign 1..7.
  D.SetDepartment(Apply(FParams.DepartmentApplyType, FParams.Department, 0, 15, N));
  D.SetTax1(Apply(FParams.TaxApplyType, FParams.Tax, 1, 6, N));
  D.SetPaymentTypeSign(Apply(FParams.ItemTypeApplyType, FParams.ItemType, 1, 7, N));
  const auto Subjects = SettlementSubjects();
  const int Count = static_cast<int>(Subjects.size());
  // The set subject is first clamped into the table's range; a random one replaces it, and a
  // cycled one uses it as the bound.
  int Subject = std::clamp(FParams.ItemSign, 1, Count);
  if (FParams.ItemSignApplyType == TApplyType::Random) Subject = 1 + FRandom.Below(Count);
  if (FParams.ItemSignApplyType == TApplyType::Cycle) Subject = GetCycleValue(N, Subject);
  // The table's code is sent, not the index.
  D.SetPaymentItemSign(Subjects[static_cast<std::size_t>(Subject - 1)].Code);
  D.SetTax2(0);
  D.SetTax3(0);
  D.SetTax4(0);
  D.SetSumm1(TMoney());
  D.SetSumm2(TMoney());
  // A random barcode is a number from 0 to 1234567889.
  D.SetBarCode(QString::number(FRandom.Below(1234567890)));
  D.SetSumm1Enabled(false);
  D.SetTaxValueEnabled(false);
  D.SetCheckType(Type);
  const QString Name = FParams.PositionAddNumber
                           ? QStringLiteral("%1 %2").arg(I).arg(FParams.PositionName)
                           : FParams.PositionName;
  // The name, with its number in front when asked, is cut to 128 characters.
  D.SetStringForPrinting(Name.left(128));
  Check(Repeat([&] { return D.FNOperation(); }, kResultPrinting));
  if (FHooks.Progress) FHooks.Progress();
}

#pragma once
// The receipts that the pages "Тестовый чек" and "Тестовые чеки" print, free
// of widgets: the fixed test receipt, and the generator that runs receipts of
// chosen or random content for many shifts.
//
// Both take the port lock first and leave it to the caller to release it
// (Unlock) once the button protocol has shown the outcome. A failing checked
// call ends them with the silent abort; a stop ends the generator the same
// way after cancelling a receipt it left open. A device that stays busy
// (80, or 50 while closing an FN receipt) is asked again at most
// kMaxBusyAttempts times with a pause between, so that a device that never
// finishes cannot hold the window.

#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>
#include <span>

#include "driver/IDriver.h"
#include "tesselbench/fn/FnOperationLists.h"

// A list item of the generator's settings and its code: the FN receipt
// pages' item, whose lists of settlement subjects and methods it shares.
using TCodedItem = TCodeItem;

// "1. Товар" 1 ... "33. ТМ" 33 (31 entries).
std::span<const TCodedItem> SettlementSubjects();
// "1. Предоплата 100%" ... "7. Оплата кредита": codes 1..7.
std::span<const TCodedItem> SettlementMethods();
// "НДС 20%" ... "НДС 10/110": the VAT rate numbers 1..6.
std::span<const TCodedItem> VatRates();
// "ОСН" ... "Патент": positions 1..6, bit n - 1 of the tax-system mask.
std::span<const TCodedItem> TaxSystems();
// "1 - наличные" ... "16 - встречн. предост.": payment types 1..16 (the
// texts of 3..13 are one message with the number filled in).
QStringList PaymentTypeNames();
// "Приход" ... "Возврат расхода": receipt types 1..4.
std::span<const TCodedItem> ReceiptTypes();
// "Точное значение", "Случайное значение", "Перебирать до".
std::span<const TCodedItem> ApplyTypes();

// How a setting is applied to each receipt.
enum class TApplyType { Exact = 0, Random = 1, Cycle = 2 };

// The generator's settings, taken from the page when a run starts. Values of
// lists are their codes, or positions from 1 where the algorithm cycles over
// positions (the tax system, the subject of settlement).
struct TTestReceiptParams {
  int ReceiptType = 1;  // 1 приход, 2 возврат прихода, 3 расход, 4 возврат расхода
  TApplyType ReceiptTypeApplyType = TApplyType::Exact;
  int Department = 1;  // 0..15
  TApplyType DepartmentApplyType = TApplyType::Exact;
  double Quantity = 1;
  bool RandomQuantity = false;
  TMoney Price = TMoney::FromUnits(1000000);
  bool RandomPrice = false;
  int OperationCount = 1;  // items per receipt
  bool RandomOperationCount = false;
  int ReceiptCount = 1;  // receipts per shift
  bool RandomReceiptCount = false;
  bool CloseDay = false;
  int DayCount = 1;
  bool UnlimitedDayCount = false;
  int PaymentType = 1;  // 1..16
  TApplyType PaymentApplyType = TApplyType::Exact;
  int TaxSystem = 1;  // position 1..6 in TaxSystems()
  TApplyType SNOApplyType = TApplyType::Exact;
  QString PositionName = QStringLiteral("Товар");
  bool PositionAddNumber = true;
  int Tax = 1;  // VAT rate number 1..6
  TApplyType TaxApplyType = TApplyType::Exact;
  int ItemType = 1;  // settlement method 1..7
  TApplyType ItemTypeApplyType = TApplyType::Exact;
  int ItemSign = 1;  // position 1..31 in SettlementSubjects()
  TApplyType ItemSignApplyType = TApplyType::Exact;
  bool RequestDocument = false;  // "Запрашивать док. и статус обмена"
};

struct TReceiptTestState {
  int DayCount = 0;  // shifts done
  int RecCount = 0;  // receipts printed in this run
  QDateTime StartTime;
};

// The random draws of the generator; tests put a scripted one in.
class IRandomSource {
 public:
  virtual ~IRandomSource() = default;
  // Uniform in 0 .. N - 1.
  virtual int Below(int N) = 0;
  // Uniform in [0, 1).
  virtual double Unit() = 0;
};
// A generator seeded anew from the system's entropy.
std::unique_ptr<IRandomSource> CreateRandomSource();

// What the receipts need of the window around them.
struct TReceiptHooks {
  // After every item and receipt: let the window repaint (and, for the
  // generator, notice "Прервать").
  std::function<void()> Progress = nullptr;
  // The wait between two tries of a busy device.
  std::function<void(int Ms)> Pause = nullptr;
  // The stop flag; null: no stop.
  std::function<bool()> Stopped = nullptr;
};

inline constexpr int kMaxBusyAttempts = 100;
inline constexpr int kBusyPauseMs = 100;

// Takes and releases the port lock around a run.
class TPortLock {
 public:
  explicit TPortLock(IDriver& Driver) : FDriver(Driver) {}
  // LockPort, checked.
  void Lock();
  // UnlockPort when Lock succeeded; its code is not checked.
  void Unlock();

 private:
  IDriver& FDriver;
  bool FLocked = false;
};

// "Тестовый чек": Sales sales of 0.01 x 0.001, each followed by Lines lines,
// then the close; an open receipt is cancelled first.
void RunTestReceipt(IDriver& Driver, TPortLock& Lock, int Sales, int Lines,
                    const TReceiptHooks& Hooks);

class TReceiptGenerator {
 public:
  TReceiptGenerator(IDriver& Driver, IRandomSource& Random, TReceiptHooks Hooks);

  // One run: the port locked (through Lock), an open receipt cancelled, then
  // shift after shift until the shifts are done, a stop or a failure.
  void Run(const TTestReceiptParams& Params, TPortLock& Lock);

  const TReceiptTestState& State() const { return FState; }
  // The number of the FN's last document, read back from the device.
  int DocumentNumber() const { return FDocumentNumber; }

 private:
  void RunShift();
  void RunReceipt(int N, int Type);
  void RunItem(int N, int I, int Type);
  int Apply(TApplyType How, int Value, int RandomLow, int RandomHigh, int N);
  // Calls until the code is not Busy, at most kMaxBusyAttempts times.
  int Repeat(const std::function<int()>& Call, int Busy);
  void CheckStop();

  IDriver& FDriver;
  IRandomSource& FRandom;
  TReceiptHooks FHooks;
  TTestReceiptParams FParams;
  TReceiptTestState FState;
  int FDocumentNumber = 0;
};

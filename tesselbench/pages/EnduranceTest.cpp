/*
 * Runs the endurance loop against a driver. It counts repetitions and errors in atomics that the
 * UI thread may read while the worker runs, and keeps the last failing code and its description
 * under a mutex. Prepare must come before Run. Stop only sets a flag that the loops check between
 * driver calls.
 */
#include "tesselbench/pages/EnduranceTest.h"

#include "common/text/Intl.h"
#include "driver/IDriver.h"

namespace {

constexpr int kPrintRounds = 10;
constexpr int kMaxTextLength = 40;  // 0..39 characters
constexpr int kFirstRegister = 193;
constexpr int kLastRegister = 208;

}  // namespace

TEnduranceTest::TEnduranceTest(IDriver& Driver, TRandom Random)
    : FDriver(Driver), FRandom(std::move(Random)) {}

void TEnduranceTest::Prepare(int Total, bool StopOnError) {
  FTotal = Total;
  FStopOnError = StopOnError;
  FStop = false;
  FDone = 0;
  FErrors = 0;
  std::lock_guard<std::mutex> Lock(FMutex);
  FLastCode = 0;
  FLastDescription.clear();
}

QString TEnduranceTest::RandomText(const TRandom& Random) {
  // Random(40) gives 0..39, so a line may be empty.
  const int Length = Random(kMaxTextLength);
  QString Text;
  // Codes 192..211 of Windows-1251 are the letters U+0410..U+0423.
  for (int I = 0; I < Length; ++I) Text += QChar(0x0410 + Random(20));
  return Text;
}

bool TEnduranceTest::Ok(int Code) {
  if (Code == 0) return true;
  // The description is read from the driver before the mutex is taken, so the mutex is never held
  // across a driver call.
  const QString Description = FDriver.ResultCodeDescription();
  ++FErrors;
  std::lock_guard<std::mutex> Lock(FMutex);
  FLastCode = Code;
  FLastDescription = Description;
  return false;
}

void TEnduranceTest::Run() {
  IDriver& D = FDriver;
  while (!FStop) {
    ++FDone;
    for (int I = 0; I < kPrintRounds && !FStop; ++I) {
      const QString Text = RandomText(FRandom);
      int Code = 0;
      {
        const auto Lock = D.Lock();
        D.SetStringForPrinting(Text);
        Code = D.PrintString();
      }
      // With stop-on-error, a failing print line only leaves the print loop; the cut, register
      // reads and receipt still follow.
      if (!Ok(Code) && FStopOnError) break;
      D.WaitForPrinting();
    }
    {
      const auto Lock = D.Lock();
      D.SetCutType(true);
      // A failing cut with stop-on-error ends the run before any receipt is opened, so nothing is
      // left open.
      if (!Ok(D.CutCheck()) && FStopOnError) return;
    }
    D.WaitForPrinting();
    // Registers 193 through 208 make sixteen reads, each under its own driver lock.
    for (int Register = kFirstRegister; Register <= kLastRegister && !FStop; ++Register) {
      const auto Lock = D.Lock();
      D.SetRegisterNumber(Register);
      if (!Ok(D.GetCashReg()) && FStopOnError) break;
    }
    int Opened = 0;
    {
      const auto Lock = D.Lock();
      D.SetCheckType(0);
      Opened = D.OpenCheck();
    }
    if (!Ok(Opened) && FStopOnError) return;
    // The receipt is cancelled even when a stop came meanwhile: a run never
    // leaves a receipt open.
    if (!Ok(D.CancelCheck()) && FStopOnError) return;
    // FDone was raised at the start of the repetition, so a total of 1, 0 or less ends the run
    // after the first repetition.
    if (FDone >= FTotal) return;
  }
}

int TEnduranceTest::LastCode() const {
  std::lock_guard<std::mutex> Lock(FMutex);
  return FLastCode;
}

QString TEnduranceTest::LastDescription() const {
  std::lock_guard<std::mutex> Lock(FMutex);
  return FLastDescription;
}

QString TEnduranceTest::ErrorText() const {
  const int Code = LastCode();
  // Without stop-on-error the label stays empty even when codes failed.
  if (Code == 0 || !FStopOnError) return {};
  return QString::fromUtf8(_("Ошибка: ")) + QString::number(Code) + QStringLiteral(", ") +
         LastDescription();
}

/*
 * Drives the journal's line stream through injected hooks, so one loop serves both the pages and
 * scripted tests. ReadJournal puts the request in front of the drain. ReadJournalShifts repeats
 * that pair for each shift and adds up the lines.
 */
#include "tesselbench/pages/JournalStream.h"

TJournalReadResult DrainJournalStream(const TJournalStreamIO& IO) {
  TJournalReadResult Result;
  bool Ended = false;
  for (;;) {
    // A missing Stopped hook never stops. The check comes before each line, so a stop still
    // interrupts but never clears the result.
    if (IO.Stopped && IO.Stopped()) {
      Result.Stopped = true;
      break;
    }
    const int Code = IO.GetData();
    if (Code == kJournalStreamEnd) {
      Ended = true;
      break;
    }
    if (Code != 0) {
      Result.Code = Code;
      // The description is taken here, before Interrupt below can replace the driver's last
      // result.
      if (IO.Description) Result.Description = IO.Description();
      break;
    }
    if (IO.OnLine) IO.OnLine(IO.Line());
    ++Result.Lines;
  }
  // Runs after the end, a stop and a failure alike; its own code is ignored.
  IO.Interrupt();
  if (Ended && IO.ClearResult) IO.ClearResult();
  return Result;
}

TJournalReadResult ReadJournal(const std::function<int()>& Request, const TJournalStreamIO& IO) {
  const int Code = Request();
  if (Code != 0) {
    TJournalReadResult Result;
    Result.Code = Code;
    Result.RequestFailed = true;
    if (IO.Description) Result.Description = IO.Description();
    return Result;
  }
  return DrainJournalStream(IO);
}

int JournalShiftSteps(int First, int Last) { return Last < First ? 0 : Last - First + 1; }

TJournalReadResult ReadJournalShifts(int First, int Last, const std::function<int(int)>& Request,
                                     const TJournalStreamIO& IO,
                                     const std::function<void(int)>& OnShiftDone) {
  TJournalReadResult Total;
  for (int Shift = First; Shift <= Last; ++Shift) {
    if (IO.Stopped && IO.Stopped()) {
      Total.Stopped = true;
      break;
    }
    const TJournalReadResult One = ReadJournal([&] { return Request(Shift); }, IO);
    Total.Lines += One.Lines;
    // The failing shift's lines stay in the total, but it is not counted in Shifts.
    if (One.Code != 0 || One.Stopped) {
      Total.Code = One.Code;
      Total.Description = One.Description;
      Total.Stopped = One.Stopped;
      Total.RequestFailed = One.RequestFailed;
      break;
    }
    ++Total.Shifts;
    if (OnShiftDone) OnShiftDone(Total.Shifts);
  }
  return Total;
}

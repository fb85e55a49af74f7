#pragma once
// Reading the electronic journal's data stream, free of widgets. After a
// reading request succeeds, each GetEKLZData gives the next line; code 169
// ends the stream. Whatever stops the reading (the end, a stop, a failure),
// EKLZInterrupt is called first; only after the normal end is the result
// cleared so that the panel shows success. Any other code is kept with its
// description (read before the interrupt overwrites it) and reported, never
// swallowed: a stream that breaks midway is a failure, not a short success.
// A failed request starts no stream and is not interrupted.

#include <QString>
#include <functional>

#include "driver/ResultCodes.h"

inline constexpr int kJournalStreamEnd = kResultJournalEndOfData;

// The driver work the reader does, as hooks (the pages bind them to the
// driver, the tests to a script).
struct TJournalStreamIO {
  std::function<int()> GetData;                  // GetEKLZData: its code
  std::function<QString()> Line;                 // EKLZData
  std::function<int()> Interrupt;                // EKLZInterrupt
  std::function<void()> ClearResult;             // ClearResult
  std::function<QString()> Description;          // ResultCodeDescription now
  std::function<bool()> Stopped;                 // the user's stop (after a repaint)
  std::function<void(const QString&)> OnLine;    // each line read
};

struct TJournalReadResult {
  int Code = 0;          // a failing request's or stream's code; 0 success
  QString Description;   // its description
  bool Stopped = false;  // ended by the user
  // The code is a request's, which started no stream; otherwise it broke a
  // stream (whose interrupt may have failed with the same code).
  bool RequestFailed = false;
  int Lines = 0;
  int Shifts = 0;        // shifts read completely (ReadJournalShifts)
};

// Drains the stream of a request that has succeeded.
TJournalReadResult DrainJournalStream(const TJournalStreamIO& IO);

// The request (checked: a failure is returned as it stands), then the stream.
TJournalReadResult ReadJournal(const std::function<int()>& Request, const TJournalStreamIO& IO);

// Progress steps of reading shifts First ... Last: one per shift, none when
// Last < First.
int JournalShiftSteps(int First, int Last);

// Reads the shifts First ... Last in turn (nothing when Last < First):
// Request(shift), then its stream; OnShiftDone(shifts read) after each. The
// first failure, of a request or inside a shift's stream, ends the reading
// and is returned; a stop ends it before the next shift or line.
TJournalReadResult ReadJournalShifts(int First, int Last, const std::function<int(int)>& Request,
                                     const TJournalStreamIO& IO,
                                     const std::function<void(int)>& OnShiftDone);

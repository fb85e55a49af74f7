#pragma once
// The FN's document list: one record per document, the names the list
// shows, and the reader that fills the list on a worker thread of its own.

#include <QDateTime>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "driver/Money.h"

class IDriver;

struct TDocumentRec {
  std::uint32_t DocNumber = 0;
  QDateTime DocDate;
  int DocType = 0;
  int CheckType = 0;  // 1 income, 2 income return, 3 expense, 4 expense return
  TMoney DocSum;      // receipts and BSO (3, 4, 31, 41); else 0
  int SessionNumber = 0;
  QString DocFS;
  bool HasOFDTicket = false;
};

// Do documents of this type carry a sum (receipts, BSO and their corrections)?
bool DocumentHasSum(int DocType);
// The list's type name: "чек возвр. прихода", "откр. смены №12", "неизв.".
QString FNDocumentTypeToStr(const TDocumentRec& Doc);
// The list's columns: number, "dd.MM.yyyy hh:mm:ss", type, "%.2f" or "-", sign.
QStringList DocumentRow(const TDocumentRec& Doc);
// The record of the document the driver found last (FNFindDocument).
TDocumentRec DocumentOfDriver(IDriver& Driver, std::uint32_t Number);

// Reads documents First..Last with FNFindDocument on a thread of its own,
// publishing the number of each one read on the "ReadEvent" channel. It
// ends at the last document, at a driver failure (the documents read so far
// stay) or when asked to stop; OnEnd then runs on the worker thread. The
// driver instance is held across each document's set, call and reads.
// Destroying the reader stops and joins it.
class TDocumentReader {
 public:
  TDocumentReader(IDriver& Driver, std::uint32_t First, std::uint32_t Last);
  ~TDocumentReader();
  TDocumentReader(const TDocumentReader&) = delete;
  TDocumentReader& operator=(const TDocumentReader&) = delete;

  void Start(std::function<void()> OnEnd);
  // Reads on the calling thread (a page's worker job) until the end, a
  // failure, Stop or AlsoStop.
  void Read(const std::atomic<bool>& AlsoStop);
  void Stop() { FStop = true; }
  void Join();
  bool Running() const { return FRunning; }

  // After the end: what was read and the code that ended it (0: all read or
  // stopped).
  std::vector<TDocumentRec> Documents() const;
  int ResultCode() const { return FResultCode; }
  // "Чтение списка документов прервано: документ %1, (%2) %3" with the
  // document whose search failed, the code and its description; empty when
  // none failed.
  QString FailureText() const;
  bool Stopped() const { return FStop; }

 private:
  void Run();

  IDriver& FDriver;
  const std::uint32_t FFirst, FLast;
  std::atomic<bool> FStop{false};
  const std::atomic<bool>* FAlsoStop = nullptr;
  std::atomic<bool> FRunning{false};
  std::atomic<int> FResultCode{0};
  std::uint32_t FFailedNumber = 0;  // under FMutex, as the description
  QString FResultDescription;
  mutable std::mutex FMutex;
  std::vector<TDocumentRec> FDocuments;
  std::function<void()> FOnEnd;
  std::thread FThread;
};

#pragma once
// TfmReadDump ("Дамп"): a device memory read block by block, or whole by a
// worker thread, and shown in the viewer TfmDump ("Дамп") or saved.

#include <QByteArray>
#include <QDialog>
#include <atomic>
#include <memory>

#include "tesselbench/shell/PageEngine.h"

class QTableWidget;

// What the page keeps between its buttons: the dump and the worker's
// failure. The worker alone writes it while it runs; the page reads it once
// the worker has ended (the busy guard keeps the other buttons out).
struct TDumpState {
  QByteArray Dump;
  int Code = 0;
  QString Description;
  std::atomic<int> Blocks{0};  // the last block received, read by the page's timer
};

class TfmReadDump : public TEnginePage {
  Q_OBJECT
 public:
  explicit TfmReadDump(QWidget* Parent = nullptr);
  const QByteArray& Dump() const { return FState->Dump; }

 private:
  TfmReadDump(std::shared_ptr<TDumpState> State, QWidget* Parent);
  std::shared_ptr<TDumpState> FState;
};

// The viewer: one grid row per 16 bytes under the header "00" ... "0F",
// saving the bytes and comparing them with a reference file.
class TfmDump : public QDialog {
  Q_OBJECT
 public:
  TfmDump(QByteArray Dump, const QString& Description, QWidget* Parent = nullptr);
  QTableWidget* Grid() const { return FGrid; }
  void Save();
  void Compare();

 private:
  QByteArray FDump;
  QTableWidget* FGrid = nullptr;
};

// Writes bytes as they are to a file the user chooses; false when the file
// could not be written (the error is shown).
bool SaveBytesAs(QWidget* Parent, const QByteArray& Bytes);
// The application's title for message boxes: the main window's.
QString AppTitleOf(QWidget* Widget);

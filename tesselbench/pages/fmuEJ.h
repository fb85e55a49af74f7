#pragma once
// The electronic journal pages (list line "ЭКЛЗ"): states, operations,
// reports printed or read, shifts read or printed, documents. The reading
// buttons drain the journal's data stream line by line into the memo through
// the shared reader (JournalStream.h); "Прервать" stops them.

#include <memory>

#include "tesselbench/shell/PageEngine.h"

struct TEJReadState;

class TfmEJStatus : public TEnginePage {
  Q_OBJECT
 public:
  explicit TfmEJStatus(QWidget* Parent = nullptr);
};

class TfmEJOperations : public TEnginePage {
  Q_OBJECT
 public:
  explicit TfmEJOperations(QWidget* Parent = nullptr);
};

class TfmEJReadReport : public TEnginePage {
  Q_OBJECT
 public:
  explicit TfmEJReadReport(QWidget* Parent = nullptr);
};

class TfmEJPrintReport : public TEnginePage {
  Q_OBJECT
 public:
  explicit TfmEJPrintReport(QWidget* Parent = nullptr);
};

class TfmEJReadJournal : public TEnginePage {
  Q_OBJECT
 public:
  explicit TfmEJReadJournal(QWidget* Parent = nullptr);
  // The lines read by the last request (what "Сохранить в файле" writes) and
  // the file name proposed for them.
  QStringList KeptLines() const;
  QString ProposedFileName() const;

 private:
  TfmEJReadJournal(std::shared_ptr<TEJReadState> State, QWidget* Parent);
  std::shared_ptr<TEJReadState> FState;
};

class TfmEJPrintJournal : public TEnginePage {
  Q_OBJECT
 public:
  explicit TfmEJPrintJournal(QWidget* Parent = nullptr);
};

class TfmEJDocument : public TEnginePage {
  Q_OBJECT
 public:
  explicit TfmEJDocument(QWidget* Parent = nullptr);
};

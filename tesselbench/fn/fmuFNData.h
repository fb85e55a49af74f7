#pragma once
// The page "Данные": the FN's documents as a list read by a worker thread
// (its button reads "Прервать" while it reads and stops it), one document as
// text, printed, or as TLV in hex, and TLV data sent from hex.

#include <memory>

#include "tesselbench/fn/FnDocuments.h"
#include "tesselbench/shell/PageEngine.h"

TPageSpec FNDataSpec();

class TfmFNData : public TEnginePage {
  Q_OBJECT
 public:
  explicit TfmFNData(QWidget* Parent = nullptr);
  // Stops and joins the reader before the page's members go.
  ~TfmFNData() override;

  // The reader of the running (or last) reading; a new reading frees the
  // previous one.
  std::shared_ptr<TDocumentReader> Reader() const { return FReader; }
  void SetReader(std::shared_ptr<TDocumentReader> Reader, int Last);
  int ReadingLast() const { return FLast; }

 private:
  std::shared_ptr<TDocumentReader> FReader;
  int FLast = 0;
};

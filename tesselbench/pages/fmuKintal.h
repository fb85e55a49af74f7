#pragma once
// The Kintal terminal's pages (line "Kintal-K"): TfmKintalReceipt ("Чек")
// reads the terminal's last receipt and keeps it in Receipt.txt,
// TfmKintalBuffer ("Буфер") loads text blocks and asks the MAC ("КПК"),
// TfmKintalText ("Подпись текста") signs a whole text block by block.

#include "tesselbench/shell/PageEngine.h"

class TfmKintalReceipt : public TEnginePage {
  Q_OBJECT
 public:
  explicit TfmKintalReceipt(QWidget* Parent = nullptr);
};

class TfmKintalBuffer : public TEnginePage {
  Q_OBJECT
 public:
  explicit TfmKintalBuffer(QWidget* Parent = nullptr);
};

class TfmKintalText : public TEnginePage {
  Q_OBJECT
 public:
  explicit TfmKintalText(QWidget* Parent = nullptr);
};

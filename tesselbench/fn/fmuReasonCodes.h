#pragma once
// The dialog "Коды причин изменения сведений о ККТ": one check box per reason
// of a re-registration (bits 0-21 and 31 of the unsigned 32-bit mask). Its
// boxes are restored from the settings when it is created and stored when it
// is freed.

#include <QCheckBox>
#include <cstdint>
#include <vector>

#include "tesselbench/shell/Page.h"

class TfmReasonCodes : public TBaseForm {
  Q_OBJECT
 public:
  explicit TfmReasonCodes(QWidget* Parent = nullptr);
  ~TfmReasonCodes() override;

  // Checks the box of every bit set in the mask, clears the others.
  void SetCode(std::uint32_t Code);
  // The bits of the checked boxes.
  std::uint32_t GetCode() const;
  QCheckBox* Box(int Bit) const;

 private:
  std::vector<std::pair<int, QCheckBox*>> FBoxes;
};

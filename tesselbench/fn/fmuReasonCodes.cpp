/*
 * Builds a dialog with one check box per bit from ReasonCodeExBits, inside a scroll area. SetCode
 * and GetCode move a 32-bit mask in and out of the boxes. The boxes' states are loaded from the
 * settings after the boxes exist and saved when the dialog is destroyed.
 */
#include "tesselbench/fn/fmuReasonCodes.h"

#include "tesselbench/fn/DialogButtons.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "common/keys/Keyboard.h"
#include "common/text/Intl.h"
#include "tesselbench/fn/FnReport.h"
#include "tesselbench/shell/Settings.h"

namespace {

QString Tr(const char* Text) {
  return QString::fromUtf8(_(Text));
}

}  // namespace

TfmReasonCodes::TfmReasonCodes(QWidget* Parent) : TBaseForm(Parent) {
  setObjectName(QStringLiteral("fmReasonCodes"));
  setWindowTitle(Tr(N_("Коды причин изменения сведений о ККТ")));
  auto* Layout = new QVBoxLayout(this);
  // The list scrolls (the wheel included); the boxes take the tab order.
  auto* Scroll = new QScrollArea(this);
  Scroll->setWidgetResizable(true);
  auto* List = new QWidget(Scroll);
  auto* ListLayout = new QVBoxLayout(List);
  // The visible number is the bit plus one, so bit 0 shows "1.". The object name keeps the bit
  // itself, as in "chbReason0".
  for (const TBitText& B : ReasonCodeExBits()) {
    auto* Box = new QCheckBox(QStringLiteral("%1. %2").arg(B.Bit + 1).arg(Tr(B.Text)), List);
    Box->setObjectName(QStringLiteral("chbReason%1").arg(B.Bit));
    ListLayout->addWidget(Box);
    FBoxes.emplace_back(B.Bit, Box);
  }
  // The stretch keeps the boxes packed at the top when the list is shorter than the scroll area.
  ListLayout->addStretch(1);
  Scroll->setWidget(List);
  Layout->addWidget(Scroll);
  AddOkCancelButtons(this, Layout);
  varkon::AddMnemonicsInside(this);
  resize(720, 480);

  // Loading comes last because it can restore only the boxes that already exist.
  LoadBenchControls(this);
}

TfmReasonCodes::~TfmReasonCodes() {
  SaveBenchControls(this);
}

void TfmReasonCodes::SetCode(std::uint32_t Code) {
  // Bits that have no box are ignored. Every box whose bit is clear in Code is unchecked.
  for (auto& [Bit, Box] : FBoxes) Box->setChecked((Code >> Bit) & 1u);
}

std::uint32_t TfmReasonCodes::GetCode() const {
  // Bits that have no box always come back as zero, even if SetCode was given them.
  std::uint32_t Code = 0;
  for (const auto& [Bit, Box] : FBoxes) {
    if (Box->isChecked()) Code |= 1u << Bit;
  }
  return Code;
}

// Returns nullptr when no box exists for Bit.
QCheckBox* TfmReasonCodes::Box(int Bit) const {
  for (const auto& [B, Box] : FBoxes) {
    if (B == Bit) return Box;
  }
  return nullptr;
}

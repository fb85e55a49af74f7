/*
 * Builds the spec of a mask-editing page from a TTableMaskPage: a value field, one check box per
 * listed bit, and read and write buttons that select the table, row and field in the driver before
 * each table access. Masks are computed over the listed bits only, through ShownMask and
 * CheckedMask.
 */
#include "tesselbench/fn/TableMaskPage.h"

#include <QAbstractButton>
#include <QSignalBlocker>

#include "common/text/Intl.h"
#include "tesselbench/fn/FnFiscalization.h"
#include "tesselbench/shell/Driver.h"

namespace {

const QString kValue = QStringLiteral("edtValue");

QString BoxName(int Bit) {
  return QStringLiteral("chbBit%1").arg(Bit);
}

// With boxes for bits 0 and 3 the mask is 9; every Bit must be below 32.
std::uint32_t ShownMask(std::span<const TBitText> Bits) {
  std::uint32_t Mask = 0;
  for (const TBitText& B : Bits) Mask |= 1u << B.Bit;
  return Mask;
}

std::uint32_t CheckedMask(TEnginePage& P, std::span<const TBitText> Bits) {
  std::uint32_t Mask = 0;
  for (const TBitText& B : Bits)
    if (P.Checked(BoxName(B.Bit))) Mask |= 1u << B.Bit;
  return Mask;
}

// The boxes from a value; the value field shows it whole.
void ShowMask(TEnginePage& P, std::span<const TBitText> Bits, std::uint32_t Value) {
  for (const TBitText& B : Bits) {
    auto* Box = qobject_cast<QAbstractButton*>(P.Control(BoxName(B.Bit)));
    // The box emits no signals while the device's value is put into it.
    const QSignalBlocker Block(Box);
    Box->setChecked((Value >> B.Bit) & 1u);
  }
  P.SetText(kValue, QString::number(Value));
}

void SelectField(const TTableMaskPage& Page) {
  Driver()->SetTableNumber(Driver().CorrectTableNumber(Page.Table));
  Driver()->SetRowNumber(Page.Row);
  Driver()->SetFieldNumber(Page.Field);
}

// The field as the unsigned 32-bit mask it is (the wrapper's helpers carry int).
std::uint32_t ReadMask(const TTableMaskPage& Page) {
  SelectField(Page);
  Check(Driver()->ReadTable());
  // A mask above INT_MAX comes back from the int helper negative, and the cast restores its bit
  // pattern.
  return static_cast<std::uint32_t>(Driver()->ValueOfFieldInteger());
}

void WriteMask(const TTableMaskPage& Page, std::uint32_t Value) {
  SelectField(Page);
  Driver()->SetValueOfFieldInteger(static_cast<qint64>(Value));
  Check(Driver()->WriteTable());
}

}  // namespace

TPageSpec TableMaskPageSpec(const TTableMaskPage& Page) {
  TPageSpec Spec;
  Spec.ObjectName = QString::fromLatin1(Page.ObjectName);
  Spec.Caption = Page.Caption;
  Spec.Controls = {OutputField("edtValue", Page.ValueLabel)};
  for (const TBitText& B : Page.Bits) Spec.Controls.push_back(CheckField(BoxName(B.Bit), B.Text));
  Spec.Buttons = {
      Button("btnRead", N_("Прочитать")).Running([Page](TEnginePage& P) {
        ShowMask(P, Page.Bits, ReadMask(Page));
      }),
      Button("btnWrite", N_("Записать")).Running([Page](TEnginePage& P) {
        // The bits without a box are written back as the device holds them now.
        const std::uint32_t Value =
            MergeMask(ReadMask(Page), CheckedMask(P, Page.Bits), ShownMask(Page.Bits));
        WriteMask(Page, Value);
        P.SetText(kValue, QString::number(Value));
      })};
  // A click recomputes the value from the boxes, the bits without a box kept.
  Spec.OnUserChange = [Page](TEnginePage& P, const QString& Name) {
    if (!Name.startsWith(QStringLiteral("chbBit"))) return;
    // The merge starts from the value field, not the device; text that is not a number reads as 0.
    const auto Shown = static_cast<std::uint32_t>(P.Text(kValue).toULongLong());
    P.SetText(kValue, QString::number(MergeMask(Shown, CheckedMask(P, Page.Bits),
                                                ShownMask(Page.Bits))));
  };
  return Spec;
}

#include "tesselbench/fn/fmuMinimizeEF.h"

#include <QAbstractButton>
#include <QSignalBlocker>

#include "common/text/Intl.h"
#include "tesselbench/fn/FnFiscalization.h"
#include "tesselbench/shell/Driver.h"

namespace {

constexpr int kTable = 17, kRow = 1, kField = 28;

QString BoxName(int Bit) {
  return QStringLiteral("chbBit%1").arg(Bit);
}

std::uint32_t CheckedMask(TEnginePage& P) {
  std::uint32_t Mask = 0;
  for (const TBitText& B : MinimizeBits())
    if (P.Checked(BoxName(B.Bit))) Mask |= 1u << B.Bit;
  return Mask;
}

// The boxes from a value; the value edit shows it whole.
void ShowMask(TEnginePage& P, std::uint32_t Value) {
  for (const TBitText& B : MinimizeBits()) {
    auto* Box = qobject_cast<QAbstractButton*>(P.Control(BoxName(B.Bit)));
    const QSignalBlocker Block(Box);
    Box->setChecked((Value >> B.Bit) & 1u);
  }
  P.SetText(QStringLiteral("edtValue"), QString::number(Value));
}

// The field as the unsigned 32-bit mask it is (the wrapper's helpers carry int).
std::uint32_t ReadMask() {
  Driver()->SetTableNumber(Driver().CorrectTableNumber(kTable));
  Driver()->SetRowNumber(kRow);
  Driver()->SetFieldNumber(kField);
  Check(Driver()->ReadTable());
  return static_cast<std::uint32_t>(Driver()->ValueOfFieldInteger());
}

void WriteMask(std::uint32_t Value) {
  Driver()->SetTableNumber(Driver().CorrectTableNumber(kTable));
  Driver()->SetRowNumber(kRow);
  Driver()->SetFieldNumber(kField);
  Driver()->SetValueOfFieldInteger(static_cast<qint64>(Value));
  Check(Driver()->WriteTable());
}

}  // namespace

TPageSpec MinimizeEFSpec() {
  TPageSpec Spec;
  Spec.ObjectName = QStringLiteral("fmMinimizeEF");
  Spec.Caption = N_("Минимизация ЭФ");
  Spec.Controls = {OutputField("edtValue", N_("Значение Т17 П28:"))};
  for (const TBitText& B : MinimizeBits()) Spec.Controls.push_back(CheckField(BoxName(B.Bit), B.Text));
  Spec.Buttons = {
      Button("btnRead", N_("Прочитать")).Running([](TEnginePage& P) {
        ShowMask(P, ReadMask());
      }),
      Button("btnWrite", N_("Записать")).Running([](TEnginePage& P) {
        // The bits without a box are written back as the device holds them now.
        const std::uint32_t Value = MergeMask(ReadMask(), CheckedMask(P), MinimizeShownMask());
        WriteMask(Value);
        P.SetText(QStringLiteral("edtValue"), QString::number(Value));
      })};
  // A click recomputes the value from the boxes, the bits without a box kept.
  Spec.OnUserChange = [](TEnginePage& P, const QString& Name) {
    if (!Name.startsWith(QStringLiteral("chbBit"))) return;
    const auto Shown = static_cast<std::uint32_t>(P.Text(QStringLiteral("edtValue")).toULongLong());
    P.SetText(QStringLiteral("edtValue"),
              QString::number(MergeMask(Shown, CheckedMask(P), MinimizeShownMask())));
  };
  return Spec;
}

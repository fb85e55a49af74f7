#include "tesselbench/fn/fmuPrintCheckAttributeParams.h"

#include <QAbstractButton>
#include <QSignalBlocker>
#include <iterator>

#include "common/text/Intl.h"
#include "tesselbench/fn/FnFiscalization.h"
#include "tesselbench/shell/Driver.h"

namespace {

constexpr int kTable = 17, kRow = 1, kField = 12;

constexpr const char* kBits[] = {
    N_("(1048) Наименование пользователя"),
    N_("(1009) Адрес расчетов"),
    N_("(1178) Место расчетов"),
    N_("(1117) Эл. почта отправителя"),
    N_("(1008) Тел. или адр. покупателя"),
    N_("(1212) Признак предмета расчета"),
    N_("(1060) Не печатать сайт ФНС"),
    N_(" (1102, 1103, 1104, 1105, 1106, 1107) Не печатать налог на весь чек целиком"),
    N_(" (1199, 1200) Не печатать ставку и сумму НДС за предмет расчета"),
};
constexpr std::uint32_t kShown = (1u << std::size(kBits)) - 1;

QString BoxName(int Bit) {
  return QStringLiteral("chbBit%1").arg(Bit);
}

std::uint32_t CheckedMask(TEnginePage& P) {
  std::uint32_t Mask = 0;
  for (int Bit = 0; Bit < static_cast<int>(std::size(kBits)); ++Bit)
    if (P.Checked(BoxName(Bit))) Mask |= 1u << Bit;
  return Mask;
}

void ShowMask(TEnginePage& P, std::uint32_t Value) {
  for (int Bit = 0; Bit < static_cast<int>(std::size(kBits)); ++Bit) {
    auto* Box = qobject_cast<QAbstractButton*>(P.Control(BoxName(Bit)));
    const QSignalBlocker Block(Box);
    Box->setChecked((Value >> Bit) & 1u);
  }
  P.SetText(QStringLiteral("edtValue"), QString::number(Value));
}

// The field as the unsigned 32-bit mask it is.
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

TPageSpec PrintCheckAttributeParamsSpec() {
  TPageSpec Spec;
  Spec.ObjectName = QStringLiteral("fmPrintCheckAttributeParams");
  Spec.Caption = N_("Печать реквизитов");
  Spec.Controls = {OutputField("edtValue", N_("Значение Т17 П12:"))};
  for (int Bit = 0; Bit < static_cast<int>(std::size(kBits)); ++Bit)
    Spec.Controls.push_back(CheckField(BoxName(Bit), kBits[Bit]));
  // The engine's BitMask kind writes the whole mask; this field keeps the
  // bits without a box as the device holds them, so the two buttons are
  // written by hand.
  Spec.Buttons = {
      Button("btnRead", N_("Прочитать")).Running([](TEnginePage& P) { ShowMask(P, ReadMask()); }),
      Button("btnWrite", N_("Записать")).Running([](TEnginePage& P) {
        const std::uint32_t Value = MergeMask(ReadMask(), CheckedMask(P), kShown);
        WriteMask(Value);
        P.SetText(QStringLiteral("edtValue"), QString::number(Value));
      })};
  Spec.OnUserChange = [](TEnginePage& P, const QString& Name) {
    if (!Name.startsWith(QStringLiteral("chbBit"))) return;
    const auto Shown = static_cast<std::uint32_t>(P.Text(QStringLiteral("edtValue")).toULongLong());
    P.SetText(QStringLiteral("edtValue"), QString::number(MergeMask(Shown, CheckedMask(P), kShown)));
  };
  return Spec;
}

#include "tesselbench/fn/fmuFNKTN.h"

#include "common/text/Intl.h"
#include "driver/ByName.h"
#include "tesselbench/fn/marking/GS1Barcode.h"
#include "tesselbench/fn/marking/MarkingTexts.h"
#include "tesselbench/fn/marking/gs1_parser.h"
#include "tesselbench/shell/EngineConvertedMemo.h"
#include "tesselbench/shell/Driver.h"

// The scanner of this page types the code as key presses. The engine has no
// kind that swallows keys into a raw buffer and shows it decoded; the page
// takes the keys into a memo that writes a typed or pasted separator as
// "{GS}", and shows the code's GS1 elements in a read-out beside it.

namespace {

QString Tr(const char* Text) {
  return QString::fromUtf8(_(Text));
}

// The code of the memo: "{GS}" as the separator byte, no line breaks.
QString CodeOfMemo(TEnginePage& P) {
  return QString::fromStdString(gs1::StrToGS1Barcode(P.Text(QStringLiteral("memKT")).toStdString()));
}

bool HexMode(TEnginePage& P) {
  return P.Index(QStringLiteral("cbBarcodeFormat")) == 1;
}

// The memo's hex text as the bytes it gives, refused when it is not hex.
QByteArray HexBytesOfMemo(TEnginePage& P) {
  return P.Input(QStringLiteral("memKT"), TConv::HexBytes, Tr(N_("Код товара:"))).toByteArray();
}

void SendItemCodeData(TEnginePage& P) {
  const int Type = P.Code(QStringLiteral("cbItemCodeType"));
  Driver()->SetMarkingType(Type);
  if (Type == gs1::kTypeDataMatrix) {
    Driver()->SetSerialNumber(HexMode(P) ? QString::fromLatin1(HexBytesOfMemo(P)) : CodeOfMemo(P));
    Driver()->SetGTIN(P.Text(QStringLiteral("edtGTIN")));
  } else if (HexMode(P)) {
    (void)HexBytesOfMemo(P);
    Driver()->SetBarCode(QString());
    Driver()->SetBarcodeHex(P.Text(QStringLiteral("memKT")).simplified());
  } else {
    Driver()->SetBarcodeHex(QString());
    Driver()->SetBarCode(CodeOfMemo(P));
  }
  // The page shows the answer in the result panel; the call is not checked.
  (void)Driver()->FNSendItemCodeData();
}

std::vector<QString> TypeTexts() {
  std::vector<QString> Out;
  for (const gs1::TMarkingTypeItem& I : gs1::ItemCodeTypes())
    Out.push_back(QString::fromStdString(gs1::ItemCodeTypeText(I)));
  return Out;
}

std::vector<int> TypeCodes() {
  std::vector<int> Out;
  for (const gs1::TMarkingTypeItem& I : gs1::ItemCodeTypes()) Out.push_back(I.code);
  return Out;
}

}  // namespace

TPageSpec FNKTNSpec() {
  const auto ToText = [](const QString& Text) {
    QString Out = Text;
    return Out.replace(QChar(gs1::kGS), QStringLiteral("{GS}"));
  };
  TPageSpec Spec;
  Spec.ObjectName = QStringLiteral("fmFNKTN");
  Spec.Caption = N_("КТ");
  Spec.Controls = {
      ComboField({.Name = "cbItemCodeType", .Caption = N_("Тип кода товара:"), .Items = TypeTexts(),
                  .Codes = TypeCodes(), .Literal = true}),
      ComboField({.Name = "cbBarcodeFormat", .Caption = N_("Формат кода:"),
                  .Items = {N_("Интерпретировать как ASCII"), N_("Интерпретировать как HEX")}}),
      ConvertedMemoField(QStringLiteral("memKT"), N_("Код товара:"), ToText),
      OutputField("edtElements", N_("Элементы GS1:")),
      EditField({.Name = "edtGTIN", .Caption = N_("GTIN:"), .MaxLength = 14})};
  Spec.Buttons = {
      Button("btnFNSendItemCodeData", N_("Передать КТ")).Running(SendItemCodeData),
      Button("btnSetItemCode", N_("Установить свойства КТ"))
          .Running([](TEnginePage& P) {
            Driver()->SetMarkingType(P.Code(QStringLiteral("cbItemCodeType")));
            Driver()->SetBarCode(CodeOfMemo(P));
          }),
      Button("btnClearKT", N_("Очистить")).WithoutProtocol().Running([](TEnginePage& P) {
        P.SetText(QStringLiteral("memKT"), QString());
      }),
      Button("btnFNAcceptMakringCode", N_("Принять КМ"))
          .Does({Call(DRIVER_NAME("FNAcceptMakringCode"))}),
      Button("btnFNDeclineMarkingCode", N_("Отвергнуть КМ"))
          .Does({Call(DRIVER_NAME("FNDeclineMarkingCode"))})};
  // The code label says what data the type expects; the GTIN is a Data
  // Matrix code's only; the elements follow the code.
  Spec.OnControlsChanged = [](TEnginePage& P) {
    const int Type = P.Code(QStringLiteral("cbItemCodeType"));
    QString Data = Tr(N_("Код товара:"));
    for (const gs1::TMarkingTypeItem& I : gs1::ItemCodeTypes())
      if (I.code == Type && I.data && *I.data) Data = Tr(I.data);
    P.SetLabelCaption(QStringLiteral("memKT"), Data);
    P.SetControlEnabled(QStringLiteral("edtGTIN"), Type == gs1::kTypeDataMatrix);
    const QString Elements =
        HexMode(P) ? QString()
                   : QString::fromStdString(gs1::GS1DecodeBraces(CodeOfMemo(P).toStdString()));
    if (P.Text(QStringLiteral("edtElements")) != Elements)
      P.SetText(QStringLiteral("edtElements"), Elements);
  };
  return Spec;
}

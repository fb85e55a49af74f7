/*
 * Builds the page spec for sending one typed tag, either alone or bound to the operation, and for
 * asking the driver to describe a tag. All the raw field texts are gathered into one input, and
 * TagProperties converts only the value that the tag type needs. The converted value is then
 * passed to the matching driver setter. The combo's type decides which value fields can be edited.
 */
#include "tesselbench/fn/fmuFNTag.h"

#include <QDateEdit>
#include <QTimeEdit>

#include "common/text/Intl.h"
#include "driver/ByName.h"
#include "tesselbench/fn/TagValue.h"
#include "tesselbench/shell/Driver.h"

namespace {

// Collects every field whatever the type is. Choosing which of these texts matters is left to
// TagProperties.
TTagInput InputOf(TEnginePage& P) {
  TTagInput In;
  In.TypeCode = P.Code(QStringLiteral("cbTagType"));
  In.IntText = P.Text(QStringLiteral("edtTagValueInt"));
  In.StrText = P.Text(QStringLiteral("edtTagValueStr"));
  In.FvlnText = P.Text(QStringLiteral("edtTagVAlueFVLN"));
  In.BinText = P.Text(QStringLiteral("edtTagValueBin"));
  In.LengthText = P.Text(QStringLiteral("edtTagValueLength"));
  In.Date = P.DateValue(QStringLiteral("dtpDate"));
  In.Time = P.TimeValue(QStringLiteral("dtpTime"));
  return In;
}

// Checks the value first, then sets the tag properties in the driver's order.
void SetTagProperties(TEnginePage& P) {
  // The tag number and the typed value are both converted before the first driver setter is
  // called.
  const QVariant Number =
      P.Input(QStringLiteral("edtTagNumber"), TConv::Int, QString::fromUtf8(_("Номер тега:")));
  const TTagProperties Props = TagProperties(InputOf(P));
  Driver()->SetTagNumber(Number.toInt());
  Driver()->SetTagType(P.Code(QStringLiteral("cbTagType")));
  // Only the properties that TagProperties filled are set, so the fields that belong to other
  // types never reach the driver.
  if (Props.Int) Driver()->SetTagValueInt(*Props.Int);
  if (Props.Str) Driver()->SetTagValueStr(*Props.Str);
  if (Props.Fvln) Driver()->SetTagValueFVLND(*Props.Fvln);
  if (Props.Bin) Driver()->SetTagValueBin(*Props.Bin);
  if (Props.DateTime) Driver()->SetTagValueDateTime(*Props.DateTime);
  if (Props.Length) Driver()->SetTagValueLength(*Props.Length);
}

// TypeTexts and TypeCodes walk the same list in the same order, so each combo item stays paired
// with its code.
std::vector<QString> TypeTexts() {
  std::vector<QString> Out;
  for (const TTagTypeItem& I : TagTypeItems()) Out.push_back(QString::fromUtf8(I.Text));
  return Out;
}

std::vector<int> TypeCodes() {
  std::vector<int> Out;
  for (const TTagTypeItem& I : TagTypeItems()) Out.push_back(I.Code);
  return Out;
}

}  // namespace

TPageSpec FNTagSpec() {
  TPageSpec Spec;
  Spec.ObjectName = QStringLiteral("fmFNTag");
  Spec.Caption = N_("Теги ОФД");
  Spec.Controls = {
      DigitsField("edtTagNumber", N_("Номер тега:"), QStringLiteral("1008")),
      ComboField("cbTagType", N_("Тип тега:"), TypeTexts(), TypeCodes(), 7),
      EditField("edtTagValueInt", N_("Значение тега INT:"), QStringLiteral("0")),
      EditField("edtTagValueStr", N_("Значение тега STR:")),
      EditField("edtTagVAlueFVLN", N_("Значение тега FVLN:"), QStringLiteral("0")),
      EditField("edtTagValueBin", N_("Значение тега BIN:"), QStringLiteral("0")),
      EditField("edtTagValueLength", N_("Длина значеня тега, байт:"), QStringLiteral("1")),
      DateField("dtpDate", N_("Дата:")),
      TimeField("dtpTime", N_("Время:")),
      EditField("edtTagDescription", N_("Описание:")).Live()};
  Spec.Buttons = {
      Button("btnFNSendTag", N_("Отправить тег")).Running([](TEnginePage& P) {
        SetTagProperties(P);
        // Check is applied to the send call's result. The property setters above it are not
        // checked.
        Check(Driver()->FNSendTag());
      }),
      Button("btnSendTagOperation", N_("Отпр. тег привязанный к операции"))
          .Running([](TEnginePage& P) {
            SetTagProperties(P);
            Check(Driver()->FNSendTagOperation());
          }),
      Button("btnFNGetTagDescription", N_("Получить описание тега"))
          .Does({Set(DRIVER_NAME("TagNumber"), "edtTagNumber", TConv::Int),
                 Call(DRIVER_NAME("FNGetTagDescription"))})
          .Reads({{"cbTagType", DRIVER_NAME("TagType"), TConv::Code},
                  {"edtTagValueLength", DRIVER_NAME("TagValueLength"), TConv::Int},
                  {"edtTagDescription", DRIVER_NAME("TagDescription"), TConv::Text}}),
      Button("btnSetCurrent", N_("Текущие дата и время")).WithoutProtocol().Running([](TEnginePage& P) {
        const QDateTime Now = QDateTime::currentDateTime();
        qobject_cast<QDateEdit*>(P.Control(QStringLiteral("dtpDate")))->setDate(Now.date());
        qobject_cast<QTimeEdit*>(P.Control(QStringLiteral("dtpTime")))->setTime(Now.time());
      })};
  // The type enables its value fields only.
  Spec.OnControlsChanged = [](TEnginePage& P) {
    // An unknown code falls back to None, which disables every value field.
    const TTagTypeItem* Item = TagTypeItem(P.Code(QStringLiteral("cbTagType")));
    const TTagField Field = Item ? Item->Field : TTagField::None;
    P.SetControlEnabled(QStringLiteral("edtTagValueInt"), Field == TTagField::Int);
    P.SetControlEnabled(QStringLiteral("edtTagValueStr"), Field == TTagField::Str);
    P.SetControlEnabled(QStringLiteral("edtTagVAlueFVLN"), Field == TTagField::Fvln);
    P.SetControlEnabled(QStringLiteral("edtTagValueBin"), Field == TTagField::Bin);
    // Only BIN and FVLN values carry an explicit length, so the length field is enabled for just
    // those two types.
    P.SetControlEnabled(QStringLiteral("edtTagValueLength"),
                        Field == TTagField::Bin || Field == TTagField::Fvln);
    P.SetControlEnabled(QStringLiteral("dtpDate"), Field == TTagField::DateTime);
    P.SetControlEnabled(QStringLiteral("dtpTime"), Field == TTagField::DateTime);
  };
  return Spec;
}

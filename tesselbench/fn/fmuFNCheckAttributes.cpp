/*
 * Builds the receipt attributes page, where each button sends one group of fields as tags through
 * the driver. The contact and user-attribute buttons set driver properties and call a driver
 * method declaratively. The other buttons run functions that read the controls and send single
 * tags, or STLV composites built with BeginSTLVTag, AddTag* and SendSTLVTag. Box and Field derive
 * control names from tag numbers, so the names built in Controls() and those read in MemberValue
 * must agree. The correction combo enables the order's fields only for a correction by order.
 */
#include "tesselbench/fn/fmuFNCheckAttributes.h"

#include "common/text/Intl.h"
#include "driver/ByName.h"
#include "tesselbench/fn/FnPage.h"
#include "tesselbench/shell/Driver.h"
#include "tesselbench/shell/TextValues.h"

namespace {

QString Tr(const char* Text) {
  return QString::fromUtf8(_(Text));
}

// The customer's identity documents of the FFD list: the code is the
// number before the point.
constexpr const char* kDocumentTypes[] = {
    N_("21. Паспорт гражданина Российской Федерации"),
    N_("22. Паспорт гражданина Российской Федерации, дипломатический паспорт, служебный паспорт, "
       "удостоверяющие личность гражданина Российской Федерации за пределами Российской Федерации"),
    N_("26. Временное удостоверение личности гражданина Российской Федерации"),
    N_("27. Свидетельство о рождении гражданина Российской Федерации"),
    N_("28. Иные документы, признаваемые документами, удостоверяющими личность гражданина "
       "Российской Федерации"),
    N_("31. Паспорт иностранного гражданина"),
    N_("32. Иные документы, признаваемые документами, удостоверяющими личность иностранного "
       "гражданина"),
    N_("33. Документ, выданный иностранным государством и признаваемый документом, "
       "удостоверяющим личность лица без гражданства"),
    N_("34. Вид на жительство (для лиц без гражданства)"),
    N_("35. Разрешение на временное проживание (для лиц без гражданства)"),
    N_("36. Свидетельство о рассмотрении ходатайства о признании лица без гражданства беженцем"),
    N_("37. Удостоверение беженца"),
    N_("38. Иные документы, признаваемые документами, удостоверяющими личность лиц без "
       "гражданства"),
    N_("40. Документ, удостоверяющий личность лица, не имеющего действительного документа"),
};
// Parallel to kDocumentTypes: both have 14 entries and the combo pairs them by position, so an
// entry added to one needs its code at the same place in the other.
constexpr int kDocumentCodes[] = {21, 22, 26, 27, 28, 31, 32, 33, 34, 35, 36, 37, 38, 40};

// The customer's data (1256): the tag of each member and its field.
struct TMember {
  int Tag;
  const char* Label;
};
// This order is the order of the members inside 1256 and of their rows on the page.
constexpr TMember kCustomer[] = {
    {1227, N_("Покупатель (1227):")},         {1228, N_("ИНН покупателя (1228):")},
    {1243, N_("Дата рождения (1243):")},      {1244, N_("Гражданство (1244):")},
    {1245, N_("Код вида документа (1245):")}, {1246, N_("Данные документа (1246):")},
    {1254, N_("Адрес покупателя (1254):")}};

// For example, 1227 gives "chk1227".
QString Box(int Tag) {
  return QStringLiteral("chk%1").arg(Tag);
}

QString Field(int Tag) {
  // The date of birth gets a date picker and the document kind gets a combo; every other member is
  // an edit, so 1228 gives "edt1228".
  switch (Tag) {
    case 1243: return QStringLiteral("dtp1243");
    case 1245: return QStringLiteral("cb1245");
    default: return QStringLiteral("edt%1").arg(Tag);
  }
}

QString MemberValue(TEnginePage& P, int Tag) {
  // The date is formatted by FnDateText; the document kind sends the code paired with the selected
  // item (31 for the foreign passport), not the item's index.
  if (Tag == 1243) return FnDateText(P.DateValue(Field(Tag)));
  if (Tag == 1245) return QString::number(P.Code(Field(Tag)));
  return P.Text(Field(Tag));
}

// The checked members only; with none the customer's data is not sent.
void SendCustomer(TEnginePage& P) {
  // The members are collected first, so an STLV is never begun when nothing is checked.
  std::vector<std::pair<int, QString>> Members;
  for (const TMember& M : kCustomer)
    if (P.Checked(Box(M.Tag))) Members.emplace_back(M.Tag, MemberValue(P, M.Tag));
  if (Members.empty()) return;
  Driver().BeginSTLVTag(1256);
  // Each member goes as a string, the document kind's code included.
  for (const auto& [Tag, Value] : Members) Driver().AddTagStr(Tag, Value);
  Driver().SendSTLVTag(1256);
}

void SendCorrection(TEnginePage& P) {
  // The index, 0 or 1, is sent as the value, matching the number that begins each combo item.
  const int Type = P.Index(QStringLiteral("cbCorrectionType"));
  Driver()->SetTagNumber(1173);
  Driver()->SetTagType(0);
  Driver()->SetTagValueInt(Type);
  Check(Driver()->FNSendTag());
  // Only a correction by order also sends the order's number (1179) and date (1178).
  if (Type != 1) return;
  Driver().SendTagStr(1179, P.Text(QStringLiteral("edtOrderNumber")));
  // The date is sent as Unix time at midnight of the chosen day.
  Driver().SendTagUnixTime(1178, QDateTime(P.DateValue(QStringLiteral("dtpOrderDate")), QTime(0, 0)));
}

void SendOperational(TEnginePage& P) {
  const int Id = P.Input(QStringLiteral("edtOperationID"), TConv::Int,
                         Tr(N_("Идентификатор операции (1271):")))
                     .toInt();
  // The ID is sent as one byte, so only 0..255 passes; 300, for example, raises an error naming
  // the field and the value.
  if (Id < 0 || Id > 255)
    throw EUserError(Tr(N_("Идентификатор операции (1271):")) + QLatin1Char(' ') + QString::number(Id));
  Driver().BeginSTLVTag(1270);
  Driver().AddTagByte(1271, Id);
  Driver().AddTagStr(1272, P.Text(QStringLiteral("edtOperationData")));
  // The date and the time come from two separate pickers and are joined into one moment.
  Driver().AddTagUnixTime(1273, QDateTime(P.DateValue(QStringLiteral("dtpOperationDate")),
                                          P.TimeValue(QStringLiteral("dtpOperationTime"))));
  Driver().SendSTLVTag(1270);
}

// The industry requisite's members: 1262 .. 1265.
std::vector<std::pair<int, QString>> IndustryMembers(TEnginePage& P) {
  // The order is fixed, 1262 to 1265; the date is formatted by FnDateText and the rest go as
  // typed.
  return {{1262, P.Text(QStringLiteral("edtFOIV"))},
          {1263, FnDateText(P.DateValue(QStringLiteral("dtpIndustryDate")))},
          {1264, P.Text(QStringLiteral("edtIndustryNumber"))},
          {1265, P.Text(QStringLiteral("edtIndustryValue"))}};
}

void SendIndustry(TEnginePage& P, int Stlv, bool Operation) {
  Driver().BeginSTLVTag(Stlv);
  for (const auto& [Tag, Value] : IndustryMembers(P)) Driver().AddTagStr(Tag, Value);
  // With Operation true the STLV is bound to the current operation; with false it goes to the
  // document.
  if (Operation) Driver().SendSTLVTagOperation(Stlv);
  else Driver().SendSTLVTag(Stlv);
}

// A device with a cash core takes the item's requisite as one STLV; the
// others take its members one by one, bound to the item.
void SendItemIndustry(TEnginePage& P) {
  // CapCashCore chooses between one STLV 1260 bound to the operation and four separate string
  // tags, each bound to it.
  if (Driver().CapCashCore()) {
    SendIndustry(P, 1260, true);
    return;
  }
  for (const auto& [Tag, Value] : IndustryMembers(P)) Driver().SendTagStrOperation(Tag, Value);
}

std::vector<TControlSpec> Controls() {
  std::vector<TControlSpec> C = {
      EditField({.Name = "edtCustomerEmail", .Caption = N_("E-mail (тел.) покупателя:")})
          .InGroup(N_("Контакты")),
      EditField({.Name = "edtSenderEmail", .Caption = N_("E-mail отправителя:")}),
      EditField({.Name = "edtUserAttributeName", .Caption = N_("Наименование доп. реквизита:")})
          .InGroup(N_("Доп. реквизит пользователя")),
      EditField({.Name = "edtUserAttributeValue", .Caption = N_("Значение доп. реквизита:")}),
      ComboField({.Name = "cbCorrectionType", .Caption = N_("Тип коррекции:"),
                  .Items = {N_("0. Cамостоятельно "), N_("1. По предписанию")}})
          .InGroup(N_("Данные коррекции")),
      EditField({.Name = "edtOrderNumber", .Caption = N_("Номер предписания:")}),
      DateField("dtpOrderDate", N_("Дата предписания:")),
      EditField({.Name = "edtOperationID", .Caption = N_("Идентификатор операции (1271):"),
                 .Default = "0"})
          .InGroup(N_("Операционный реквизит")),
      EditField({.Name = "edtOperationData", .Caption = N_("Данные операции (1272):")}),
      DateField("dtpOperationDate", N_("Дата операции (1273):")),
      TimeField("dtpOperationTime", N_("Время операции:")),
  };
  // Only the first checkbox starts the customer group, and it opens a new column.
  bool First = true;
  for (const TMember& M : kCustomer) {
    TControlSpec B = CheckField({.Name = Box(M.Tag), .Caption = M.Label});
    if (First) B.InNewColumn().InGroup(N_("Сведения о покупателе"));
    First = false;
    C.push_back(B);
    // The control kind made here for each tag must match what Field names and MemberValue reads.
    if (M.Tag == 1243) {
      C.push_back(DateField(Field(M.Tag), "").AtRight().Named(M.Label));
    } else if (M.Tag == 1245) {
      C.push_back(ComboField({.Name = Field(M.Tag),
                              .Items = {std::begin(kDocumentTypes), std::end(kDocumentTypes)},
                              .Codes = {std::begin(kDocumentCodes), std::end(kDocumentCodes)}})
                      .AtRight()
                      .Named(M.Label));
    } else {
      // Citizenship (1244) defaults to "643"; the other edits start empty.
      C.push_back(EditField({.Name = Field(M.Tag), .Default = M.Tag == 1244 ? "643" : ""})
                      .AtRight()
                      .Named(M.Label));
    }
  }
  // The industry requisite's identifier defaults to "001".
  C.push_back(EditField({.Name = "edtFOIV", .Caption = N_("Идентификатор ФОИВ (1262):"),
                         .Default = "001"})
                  .InGroup(N_("Отраслевой реквизит")));
  C.push_back(DateField("dtpIndustryDate", N_("Дата документа (1263):")));
  C.push_back(EditField({.Name = "edtIndustryNumber", .Caption = N_("Номер документа (1264):")}));
  C.push_back(EditField({.Name = "edtIndustryValue", .Caption = N_("Значение реквизита (1265):")}));
  return C;
}

}  // namespace

TPageSpec FNCheckAttributesSpec() {
  TPageSpec Spec;
  Spec.ObjectName = QStringLiteral("fmFNCheckAttributes");
  Spec.Caption = N_("Атрибуты чека");
  Spec.Controls = Controls();
  Spec.Buttons = {
      Button("btnFNSendCustomerEmail", N_("Передать e-mail (тел.) покупателя"))
          .Does({Set(DRIVER_NAME("CustomerEmail"), "edtCustomerEmail", TConv::Text),
                 Call(DRIVER_NAME("FNSendCustomerEmail"))}),
      Button("btnFNSendSenderEmail", N_("Передать e-mail отправителя"))
          .Does({Set(DRIVER_NAME("EmailAddress"), "edtSenderEmail", TConv::Text),
                 Call(DRIVER_NAME("FNSendSenderEmail"))}),
      Button("btnFNSendUserAttribute", N_("Передать доп. реквизит пользователя"))
          .Does({Set(DRIVER_NAME("UserAttributeName"), "edtUserAttributeName", TConv::Text),
                 Set(DRIVER_NAME("UserAttributeValue"), "edtUserAttributeValue", TConv::Text),
                 Call(DRIVER_NAME("FNSendUserAttribute"))}),
      Button("btnSendCorrection", N_("Передать данные коррекции")).Running(SendCorrection),
      Button("btnSendCustomer", N_("Передать сведения о покупателе")).Running(SendCustomer),
      Button("btnSendOperational", N_("Передать операционный реквизит")).Running(SendOperational),
      Button("btnSendCheckIndustry", N_("Передать рекв. чека")).Running([](TEnginePage& P) {
        // The receipt's requisite goes as STLV 1261 to the document, not bound to an operation.
        SendIndustry(P, 1261, false);
      }),
      Button("btnSendItemIndustry", N_("Передать рекв. предмета расчета")).Running(SendItemIndustry)};
  Spec.ButtonsBelow = true;
  Spec.ButtonColumns = 3;
  // The order's number and date belong to a correction by order.
  Spec.OnControlsChanged = [](TEnginePage& P) {
    const bool ByOrder = P.Index(QStringLiteral("cbCorrectionType")) == 1;
    P.SetControlEnabled(QStringLiteral("edtOrderNumber"), ByOrder);
    P.SetControlEnabled(QStringLiteral("dtpOrderDate"), ByOrder);
  };
  return Spec;
}

/*
 * Builds the marking-code page: each handler sets the code into the driver as text or hex, calls
 * an FN command, and appends the answer to the result memo. ResultButton puts a memo-clearing step
 * at the front of each button's step list, so the memo holds one button's answer at a time.
 * OnControlsChanged enables the measure and quantity fields only for item statuses 2 and 4, and
 * allows the separate-item-code box only while the ОСУ box is checked. Notifications are read
 * either block by block through the driver's commands or whole through ReadNotification. The whole
 * read fills the number and CRC fields that the confirm button then sends.
 */
#include "tesselbench/fn/fmuFNKTN2.h"

#include <QCheckBox>

#include "common/text/Intl.h"
#include "driver/ByName.h"
#include "tesselbench/fn/FnOperationLists.h"
#include "tesselbench/fn/MarkingReport.h"
#include "tesselbench/fn/NotificationExport.h"
#include "tesselbench/fn/Notifications.h"
#include "tesselbench/fn/fmuFNOFD.h"
#include "tesselbench/fn/marking/GS1Barcode.h"
#include "tesselbench/fn/marking/MarkingTexts.h"
#include "tesselbench/fn/marking/gs1_parser.h"
#include "tesselbench/shell/EngineConvertedMemo.h"
#include "tesselbench/shell/Driver.h"

namespace {

// The one report control every button writes into. Show appends to it and ResultButton clears it.
const QString kResult = QStringLiteral("memResult");

QString Tr(const char* Text) {
  return QString::fromUtf8(_(Text));
}

QString U(const std::string& Text) {
  return QString::fromStdString(Text);
}

void Show(TEnginePage& P, const QStringList& Lines) {
  for (const QString& L : Lines) P.ReportOf(kResult).Add(L);
}

// Index 1 is "Интерпретировать как HEX". The combo's items are fixed in this order in the spec.
bool HexMode(TEnginePage& P) {
  return P.Index(QStringLiteral("cbBarcodeFormat")) == 1;
}

// The code of the field into BarCode (the "<0x1D>" text as the separator
// byte) or BarcodeHex; the other one emptied so that no earlier value is
// sent with it. With "Выделять КТ из КМ" the GTIN of a Data Matrix code
// stands for it (a code without one is sent whole).
void SetCode(TEnginePage& P) {
  QString Text = P.Text(QStringLiteral("memBarcode"));
  // Line breaks are removed, so a code pasted over several lines is sent as one code.
  Text.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
  // In hex mode the text goes out as typed, with no separator conversion and no GTIN cut.
  if (HexMode(P)) {
    Driver()->SetBarCode(QString());
    Driver()->SetBarcodeHex(Text);
    return;
  }
  QString Code = U(gs1::GSTextToCode(Text.toStdString()));
  // Both boxes are tested here, even though OnControlsChanged also unchecks the second box
  // whenever the first is off.
  if (P.Checked(QStringLiteral("chkOSUSign")) && P.Checked(QStringLiteral("chkSeparateKT"))) {
    const std::string Gtin = gs1::GetGTIN(Code.toStdString());
    if (!Gtin.empty()) Code = U(Gtin);
  }
  Driver()->SetBarcodeHex(QString());
  Driver()->SetBarCode(Code);
}

void ShowCheckBlocks(TEnginePage& P) {
  IDriver& D = Driver().Instance();
  // The FN's local check comes first, then the marking server's answer with its TLV data in hex.
  Show(P, LocalCheckLines(D.CheckItemLocalResult(), D.CheckItemLocalError(), D.MarkingType2()));
  Show(P, ServerCheckLines(D.KMServerErrorCode(), D.KMServerCheckingStatus(), D.TLVDataHex()));
}

void SendItemBarcode(TEnginePage& P) {
  // The ОСУ sign is set before the code and the command. If the command fails, Check ends the
  // handler before any line is shown.
  Driver()->SetMCOSUSign(P.Checked(QStringLiteral("chkOSUSign")));
  SetCode(P);
  Check(Driver()->FNSendItemBarcode());
  Show(P, {Tr(N_("Распознанный тип КТ: ")) +
           U(gs1::MarkingTypeName(Driver()->MarkingType(), Driver()->MarkingTypeEx()))});
  ShowCheckBlocks(P);
}

void CheckItemBarcode(TEnginePage& P) {
  // The combo's index plus 1 gives the status. For example, index 2 gives status 3, which reads no
  // measure or quantity, and Item keeps its default fields.
  const int Status = P.Index(QStringLiteral("cbItemStatus")) + 1;
  TItemCheck Item;
  Item.ItemStatus = Status;
  if (Status == 2 || Status == 4) {
    Item.MeasureUnit = P.Code(QStringLiteral("cbMeasureUnit"));
    Item.Fractional = P.Checked(QStringLiteral("chkFractional"));
    // A fractional quantity is read as an Int64 numerator and denominator. Otherwise a plain
    // double quantity is read. Only the fields enabled for this case are read.
    if (Item.Fractional) {
      Item.Numerator =
          P.Input(QStringLiteral("edtNumerator"), TConv::Int64, Tr(N_("Числитель:"))).toLongLong();
      Item.Denominator = P.Input(QStringLiteral("edtDenominator"), TConv::Int64,
                                 Tr(N_("Знаменатель:")))
                             .toLongLong();
    } else {
      Item.Quantity =
          P.Input(QStringLiteral("edtQuantity"), TConv::Double, Tr(N_("Количество:"))).toDouble();
    }
  }
  // The item's TLV and the ОСУ flag are set before the code, so all of them are in the driver when
  // FNCheckItemBarcode runs.
  SetItemCheckTlv(Driver(), Item);
  Driver()->SetMCCheckWithOSU(P.Checked(QStringLiteral("chkOSUSign")));
  SetCode(P);
  Check(Driver()->FNCheckItemBarcode());
  ShowCheckBlocks(P);
}

void ShowSavedResult(TEnginePage& P) {
  // Reads the checking status left after the accept or decline command in the button's steps.
  Show(P, SavedResultLines(Driver()->KMServerCheckingStatus()));
}

void ShowWorkStatus(TEnginePage& P) {
  IDriver& D = Driver().Instance();
  // Collects the properties the status command filled into one struct, so WorkStatusLines formats
  // them together.
  TMarkingWorkStatus S;
  S.CheckStatus = D.MCCheckStatus();
  S.NotificationStatus = D.MCNotificationStatus();
  S.CommandFlags = D.MCCommandFlags();
  S.SavedCount = D.MCCheckResultSavedCount();
  S.RealizationCount = D.MCRealizationCount();
  S.StorageSize = D.MCStorageSize();
  S.MessageCount = D.MessageCount();
  Show(P, WorkStatusLines(S));
}

void ReadOneNotification(TEnginePage& P) {
  const std::optional<TReadNotification> Read = ReadNotification(Driver());
  // An empty result means there is no notification to read. The fields keep their previous values.
  if (!Read) {
    Show(P, {Tr(N_("Нет уведомлений для чтения"))});
    return;
  }
  // The CRC is computed on the page from the number and data. It goes into the fields, so
  // "Подтвердить выгрузку" sends this notification's number and CRC without any typing.
  const std::uint16_t Crc = TNotification(Read->Number, Read->Data).GetCRC();
  Show(P, NotificationLines(Read->Number, Crc, Read->Data));
  P.SetText(QStringLiteral("edtNotificationNumber"), QString::number(Read->Number));
  P.SetText(QStringLiteral("edtCheckSum"), QString::number(Crc));
}

// Work is optional. Without it the button only runs its steps, as the clear-buffer and confirm
// buttons do.
TButtonSpec ResultButton(QString Name, const char* Caption, std::vector<TStep> Steps,
                         std::function<void(TEnginePage&)> Work = nullptr) {
  // The clear step is inserted even into an empty list, so buttons driven wholly by Work also
  // start with an empty memo.
  Steps.insert(Steps.begin(), ClearReport(kResult));
  TButtonSpec B = Button(std::move(Name), Caption).Does(std::move(Steps));
  if (Work) B.Running(std::move(Work));
  return B;
}

// Copies the C strings into QStrings as they are, one item per entry.
std::vector<QString> Texts(std::span<const char* const> Items) {
  return {Items.begin(), Items.end()};
}

}  // namespace

TPageSpec FNKTN2Spec() {
  std::vector<QString> Units;
  std::vector<int> UnitCodes;
  // The names and codes are filled in the same order, so the combo's code for an item is the
  // matching unit code.
  for (const gs1::TMeasureUnit& U : gs1::MeasureUnits()) {
    Units.emplace_back(QString::fromUtf8(U.text));
    UnitCodes.push_back(U.code);
  }
  // Converts the code's bytes into the memo's display text: a separator shows as "<0x1D>".
  // GSTextToCode in SetCode turns that text back into bytes.
  const auto ToText = [](const QString& Text) {
    return QString::fromStdString(gs1::GSCodeToText(Text.toStdString()));
  };
  TPageSpec Spec;
  Spec.ObjectName = QStringLiteral("fmFNKTN2");
  Spec.Caption = N_("КТ 2");
  Spec.Controls = {
      ConvertedMemoField(QStringLiteral("memBarcode"), N_("Код маркировки:"), ToText),
      // ASCII or HEX: a radio pair by nature; the engine has no radio-group
      // kind, so a combo box stands for it.
      ComboField({.Name = "cbBarcodeFormat", .Caption = N_("Формат кода:"),
                  .Items = {N_("Интерпретировать как ASCII"), N_("Интерпретировать как HEX")}}),
      ComboField({.Name = "cbItemStatus", .Caption = N_("Планируемый статус товара:"),
                  .Items = Texts(gs1::ItemStatusTexts())}),
      ComboField({.Name = "cbMeasureUnit", .Caption = N_("Мера количества:"), .Items = Units,
                  .Codes = UnitCodes}),
      EditField({.Name = "edtQuantity", .Caption = N_("Количество:"), .Default = "1"}),
      CheckField({.Name = "chkFractional", .Caption = N_("Дробное кол-во (ФФД 1.2):")}),
      EditField({.Name = "edtNumerator", .Caption = N_("Числитель:"), .Default = "1"}),
      EditField({.Name = "edtDenominator", .Caption = N_("Знаменатель:"), .Default = "2"}),
      CheckField({.Name = "chkOSUSign", .Caption = N_("Признак ОСУ")}),
      CheckField({.Name = "chkSeparateKT", .Caption = N_("Выделять КТ из КМ")}),
      DigitsField("edtNotificationNumber", N_("№"), QStringLiteral("0"))
          .InGroup(N_("Подтверждение выгрузки уведомления")),
      DigitsField("edtCheckSum", N_("CRC"), QStringLiteral("0")),
      ReportField(kResult).InNewColumn()};
  Spec.Buttons = {
      ResultButton("btnFNSendItemBarcode", N_("Передать и распознать КТ"), {}, SendItemBarcode),
      ResultButton("btnFNCheckItemBarcode", N_("Проверить код маркировки"), {}, CheckItemBarcode),
      ResultButton("btnFNAcceptMakringCode", N_("Принять КМ"),
                   {Call(DRIVER_NAME("FNAcceptMakringCode"))}, ShowSavedResult),
      ResultButton("btnFNDeclineMarkingCode", N_("Отвергнуть КМ"),
                   {Call(DRIVER_NAME("FNDeclineMarkingCode"))}, ShowSavedResult),
      ResultButton("btnFNMarkingClearBuffer", N_("Очистить рез-ты проверок КМ"),
                   {Call(DRIVER_NAME("FNMarkingClearBuffer"))}),
      ResultButton("btnFNGetMarkingCodeWorkStatus", N_("Запрос статуса по работе с КМ"),
                   {Call(DRIVER_NAME("FNGetMarkingCodeWorkStatus"))}, ShowWorkStatus),
      ResultButton("btnFNGetKMServerExchangeStatus", N_("Получить сост. передачи увед."),
                   {Call(DRIVER_NAME("FNGetKMServerExchangeStatus")),
                    Report(kResult, KMServerExchangeLines())}),
      ResultButton("btnFNBeginReadNotifications", N_("Начать чтение уведомлений"),
                   {Call(DRIVER_NAME("FNBeginReadNotifications"))},
                   [](TEnginePage& P) {
                     // Shows the count, number and size that FNBeginReadNotifications left in the
                     // driver.
                     Show(P, NotificationBeginLines(Driver()->NotificationCount(),
                                                    Driver()->NotificationNumber(),
                                                    Driver()->NotificationSize()));
                   }),
      ResultButton("btnFNReadNotificationBlock", N_("Прочитать блок уведомления"),
                   {Call(DRIVER_NAME("FNReadNotificationBlock"))},
                   [](TEnginePage& P) {
                     // Shows the block's number, offset and size and the block data that
                     // FNReadNotificationBlock left.
                     Show(P, NotificationBlockLines(Driver()->NotificationNumber(),
                                                    Driver()->DataOffset(),
                                                    Driver()->NotificationSize(),
                                                    Driver()->DataBlock()));
                   }),
      ResultButton("btnReadNotification", N_("Прочитать уведомление"), {}, ReadOneNotification),
      ResultButton("btnFNConfirmNotificationRead", N_("Подтвердить выгрузку"),
                   {Set(DRIVER_NAME("NotificationNumber"), "edtNotificationNumber", TConv::Int,
                        QString::fromUtf8("№")),
                    Set(DRIVER_NAME("CheckSum"), "edtCheckSum", TConv::Int, QStringLiteral("CRC")),
                    Call(DRIVER_NAME("FNConfirmNotificationRead"))})};
  Spec.ButtonColumns = 2;
  Spec.ButtonsBelow = true;
  // The measure for the measured statuses (2, 4); the quantity whole or as
  // a fraction; the item code cut out only for goods of the ОСУ.
  Spec.OnControlsChanged = [](TEnginePage& P) {
    // Uses the same index-plus-1 status rule as CheckItemBarcode, so the enabled fields are
    // exactly the ones it reads.
    const int Status = P.Index(QStringLiteral("cbItemStatus")) + 1;
    const bool Measured = Status == 2 || Status == 4;
    const bool Fractional = P.Checked(QStringLiteral("chkFractional"));
    P.SetControlEnabled(QStringLiteral("cbMeasureUnit"), Measured);
    P.SetControlEnabled(QStringLiteral("chkFractional"), Measured);
    // Exactly one way of entering the quantity is enabled for a measured status: the single
    // quantity, or the numerator and denominator.
    P.SetControlEnabled(QStringLiteral("edtQuantity"), Measured && !Fractional);
    P.SetControlEnabled(QStringLiteral("edtNumerator"), Measured && Fractional);
    P.SetControlEnabled(QStringLiteral("edtDenominator"), Measured && Fractional);
    const bool Osu = P.Checked(QStringLiteral("chkOSUSign"));
    // Clearing the box when ОСУ is off means a later check of ОСУ does not bring back an old
    // separate-code choice.
    if (!Osu) qobject_cast<QCheckBox*>(P.Control(QStringLiteral("chkSeparateKT")))->setChecked(false);
    P.SetControlEnabled(QStringLiteral("chkSeparateKT"), Osu);
  };
  return Spec;
}

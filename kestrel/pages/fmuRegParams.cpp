/*
 * Builds and runs the registration pages. Each is a TParamPage: its Activate fills the widgets
 * from the controller's TRegParams, or from what the KKT reports through SharedDriver, and its
 * Next checks the input, stores it in the controller and calls GoNext with the page's name. A
 * failed check throws EKestrelError, and a warning the user declines throws EKestrelAbort. On the
 * FFD, INN and work-mode pages, every check and question comes before any value is stored. The
 * reasons dialog is one shared instance. The work-mode page opens it to edit the number in its
 * reason-codes field as a set of bits, one box per bit.
 */
#include "kestrel/pages/fmuRegParams.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QVBoxLayout>

#include "common/keys/Keyboard.h"
#include "common/text/Intl.h"
#include "kestrel/framework/Controller.h"
#include "kestrel/framework/Dialogs.h"
#include "kestrel/framework/DriverHelpers.h"
#include "kestrel/framework/KestrelError.h"
#include "kestrel/framework/PageGraph.h"
#include "kestrel/pages/RegParamsFlow.h"
#include "kestrel/pages/RegRules.h"

namespace {

// Creates a named edit. A MaxLength of 0 or less keeps Qt's default limit, so only fields given a
// length are cut short.
QLineEdit* NewEdit(QWidget* Parent, const char* Name, int MaxLength = 0) {
  auto* Edit = new QLineEdit(Parent);
  Edit->setObjectName(QLatin1String(Name));
  if (MaxLength > 0) Edit->setMaxLength(MaxLength);
  return Edit;
}

// A field that takes only the digits 0 to 9 from the keyboard.
void DigitsOnly(QLineEdit* Edit) {
  // The validator is parented to the edit, so it goes with it. The pattern's star lets the field
  // stay empty.
  Edit->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), Edit));
}

// A label that names its field for the keyboard and assistive technology.
QLabel* BuddyLabel(const QString& Caption, QWidget* Field, QWidget* Parent) {
  auto* Label = new QLabel(Caption, Parent);
  Label->setBuddy(Field);
  return Label;
}

// The object name joins the prefix and the bit, so "chkTax" with bit 2 gives "chkTax2". The
// caption is translated here.
QCheckBox* NewBox(const TBitCaption& B, const char* Prefix, QWidget* Parent) {
  auto* Box = new QCheckBox(Text(_(B.Caption)), Parent);
  Box->setObjectName(QLatin1String(Prefix) + QString::number(B.Bit));
  return Box;
}

std::uint8_t BitsOf(const std::vector<QCheckBox*>& Boxes) {
  std::uint8_t Bits = 0;
  for (std::size_t I = 0; I < Boxes.size(); ++I)
    if (Boxes[I] && Boxes[I]->isChecked()) Bits |= static_cast<std::uint8_t>(1u << I);
  return Bits;
}

// Sets each box from FromBit to ToBit, clipped to the vector's size, from the matching bit of
// Bits. Null slots and boxes outside the range are left alone. Bits 5 ticks boxes 0 and 2 and
// clears box 1.
void SetBits(const std::vector<QCheckBox*>& Boxes, quint64 Bits, int FromBit = 0, int ToBit = 7) {
  for (int I = FromBit; I <= ToBit && I < static_cast<int>(Boxes.size()); ++I)
    if (Boxes[I]) Boxes[I]->setChecked((Bits >> I) & 1);
}

}  // namespace

// ---- Client type ------------------------------------------------------------

TfmSelectClientType::TfmSelectClientType(QWidget* Parent) : TParamPage(Parent) {
  lbClientType = new QListWidget(this);
  lbClientType->setObjectName(QStringLiteral("lbClientType"));
  // Row order matters, because Next compares the current row with kClientLegal.
  lbClientType->addItems({Text(_("Юридическое лицо")), Text(_("Индивидуальный предприниматель"))});
  lbClientType->setAccessibleName(Text(_("Тип пользователя")));
  auto* Layout = new QVBoxLayout(this);
  Layout->addWidget(lbClientType, 1);
  // Double-clicking a row goes on as if Next were pressed.
  connect(lbClientType, &QListWidget::itemDoubleClicked, this, [] { Controller().Next(); });
}

void TfmSelectClientType::Activate() {
  // A re-registration keeps the client type of the INN the KKT holds.
  lbClientType->setCurrentRow(kClientLegal);
  lbClientType->setFocus();
  // The proposal replaces the default row. Next treats any row other than kClientLegal, or no row
  // at all, as not a legal entity.
  lbClientType->setCurrentRow(ProposeClientType(SharedDriver(), Controller().RegParams));
}

void TfmSelectClientType::Next() {
  Controller().Yur = lbClientType->currentRow() == kClientLegal;
  GoNext("TfmSelectClientType");
}

// ---- Serial number ----------------------------------------------------------

TfmEnterSerial::TfmEnterSerial(QWidget* Parent) : TParamPage(Parent) {
  lblEntered = new QLabel(Text(_("Заводской номер уже введен. Нажмите \"Далее\"")), this);
  lblEntered->setObjectName(QStringLiteral("lblEntered"));
  lblEntered->hide();
  // A scanned label is longer than the number it carries: the field takes it
  // whole, and the number is checked when it is taken.
  edtSerial = NewEdit(this, "edtSerial");
  // The pattern admits digits, '-', ';', capital Latin letters and characters from U+0061 to
  // U+00FF, so a label's separators and letters can be typed or scanned in.
  edtSerial->setValidator(new QRegularExpressionValidator(
      QRegularExpression(QStringLiteral("[-0-9;A-Z\\x{0061}-\\x{00FF}]*")), edtSerial));
  // The page filters the field's own key presses; see eventFilter.
  edtSerial->installEventFilter(this);
  auto* Form = new QFormLayout;
  Form->addRow(BuddyLabel(Text(_("Заводской номер ККТ:")), edtSerial, this), edtSerial);
  auto* Layout = new QVBoxLayout(this);
  Layout->addWidget(lblEntered);
  Layout->addLayout(Form);
  Layout->addStretch(1);
}

bool TfmEnterSerial::eventFilter(QObject* Watched, QEvent* Event) {
  // Enter after a scanned label leaves its third field in the field; it does
  // not go on by itself, since the number is written into the KKT for good.
  if (Watched == edtSerial && Event->type() == QEvent::KeyPress) {
    const int Key = static_cast<QKeyEvent*>(Event)->key();
    if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
      // Two or more semicolons, as in "a;b;c", mark a scanned label. With fewer, Enter passes on
      // to the base filter and the page.
      if (edtSerial->text().count(QLatin1Char(';')) >= 2) {
        // The text is cut down to the number and the cursor put at its end. Returning true
        // swallows the key, so the page does not go on.
        edtSerial->setText(SerialFromInput(edtSerial->text()));
        edtSerial->end(false);
        return true;
      }
    }
  }
  return TParamPage::eventFilter(Watched, Event);
}

void TfmEnterSerial::Activate() {
  // If a number is already in the KKT, the field is disabled and the notice shown, and Next then
  // writes nothing.
  const QString Serial = ReadKKTSerial(SharedDriver());
  FEntered = IsSerialEntered(Serial);
  lblEntered->setVisible(FEntered);
  edtSerial->setEnabled(!FEntered);
  if (FEntered) {
    edtSerial->setText(Serial);
  } else {
    edtSerial->clear();
    edtSerial->setFocus();
  }
}

void TfmEnterSerial::Next() {
  TController& C = Controller();
  if (!FEntered) {
    // The same reduction as on Enter is applied here, so a label left whole in the field still
    // yields its number.
    const QString Value = RequireField(SerialFromInput(edtSerial->text()), Text(_("Заводской номер")));
    if (!IsValidSerial(Value))
      throw EKestrelError(Text(_("Заводской номер должен состоять из цифр (от 1 до 20)")));
    // When W.Written is false the KKT already had a number. The user is shown W.Current, and the
    // page still goes on.
    const TSerialWrite W = WriteKKTSerial(SharedDriver(), Value);
    if (W.Written) {
      Dialogs().Tell(this, QStringLiteral("Kestrel"),
                     Text(_("Заводской номер успешно введен!\nПерезагрузите устройство")),
                     TBoxIcon::Information);
    } else {
      Dialogs().Tell(this, Text(_("Внимание")),
                     Text(_("Заводской номер уже введен!\n")) + W.Current, TBoxIcon::Error);
    }
  }
  // The page graph is given the X5Mode state as a label for the step after this page.
  GoNext("TfmEnterSerial", C.X5Mode ? "X5Mode" : "!X5Mode");
}

// ---- FFD version ------------------------------------------------------------

TfmFFD::TfmFFD(QWidget* Parent) : TParamPage(Parent) {
  cbFFD = new QComboBox(this);
  cbFFD->setObjectName(QStringLiteral("cbFFD"));
  // The item data is the FFD code stored in RegParams.FFD. The work-mode page tests for 4, which
  // is the FFD 1.2 item.
  cbFFD->addItem(Text(_("ФФД 1.05")), 2);
  cbFFD->addItem(Text(_("ФФД 1.2")), 4);
  auto* Form = new QFormLayout;
  Form->addRow(BuddyLabel(Text(_("Версия ФФД:")), cbFFD, this), cbFFD);
  auto* Layout = new QVBoxLayout(this);
  Layout->addLayout(Form);
  Layout->addStretch(1);
}

void TfmFFD::Activate() {
  // findData gives -1 when the KKT's choice is not listed, and that falls back to the first item,
  // code 2.
  const int Index = cbFFD->findData(ReadFFDChoice(SharedDriver()));
  cbFFD->setCurrentIndex(Index < 0 ? 0 : Index);
  cbFFD->setFocus();
}

void TfmFFD::Next() {
  const int Code = cbFFD->currentData().toInt();
  // The question is asked only when the firmware is doubtful for the chosen code. Declining throws
  // before RegParams.FFD changes.
  const bool Doubtful = FirmwareDoubtsFFD(SharedDriver(), Code);
  if (Doubtful &&
      !Dialogs().Ask(this, {Text(_("Внимание!")),
                            Text(_("Установленная в ККТ версия прошивки\nскорее всего "
                                   "несовместима ФФД 1.2\nВы уверены, что хотите продолжить?")),
                            TBoxIcon::Warning, true}))
    throw EKestrelAbort();
  Controller().RegParams.FFD = Code;
  GoNext("TfmFFD");
}

// ---- Place of installation --------------------------------------------------

TfmUserParams::TfmUserParams(QWidget* Parent) : TParamPage(Parent) {
  edtUser = NewEdit(this, "edtUser");
  edtOperator = NewEdit(this, "edtOperator");
  edtAddress = NewEdit(this, "edtAddress");
  // The payment place holds up to 256 characters, and the e-mail and the cashier's INN up to 64
  // each.
  edtPaymentPlace = NewEdit(this, "edtPaymentPlace", 256);
  edtSenderEmail = NewEdit(this, "edtSenderEmail", 64);
  edtCashierINN = NewEdit(this, "edtCashierINN", 64);
  auto* Form = new QFormLayout;
  const std::pair<const char*, QLineEdit*> Rows[] = {
      {N_("Наименование организации:"), edtUser}, {N_("Имя оператора:"), edtOperator},
      {N_("Адрес расчетов:"), edtAddress},         {N_("Место расчетов:"), edtPaymentPlace},
      {N_("E-mail отправителя:"), edtSenderEmail}, {N_("ИНН кассира*:"), edtCashierINN}};
  for (const auto& [Caption, Edit] : Rows)
    Form->addRow(BuddyLabel(Text(_(Caption)), Edit, this), Edit);
  auto* Note = new QLabel(
      Text(_("* Если нет необходимости передавать ИНН кассира, поле можно оставить пустым")), this);
  Note->setWordWrap(true);
  auto* Layout = new QVBoxLayout(this);
  Layout->addLayout(Form);
  Layout->addWidget(Note);
  Layout->addStretch(1);
}

void TfmUserParams::Activate() {
  // Activate fills every field except the cashier's INN, which keeps its last text.
  const TPlaceFields F = ReadPlaceFields(SharedDriver(), Controller().RegParams);
  edtUser->setText(F.User);
  edtOperator->setText(F.Operator);
  edtAddress->setText(F.Address);
  edtPaymentPlace->setText(F.PaymentPlace);
  edtSenderEmail->setText(F.SenderEmail);
  edtUser->setFocus();
}

void TfmUserParams::Next() {
  TPlaceFields F;
  F.User = edtUser->text();
  F.Operator = edtOperator->text();
  F.Address = edtAddress->text();
  F.PaymentPlace = edtPaymentPlace->text();
  F.SenderEmail = edtSenderEmail->text();
  F.CashierINN = edtCashierINN->text();
  // ApplyPlaceFields decides when to call the lambda. The lambda returns the user's answer on
  // going on without a payment place.
  ApplyPlaceFields(F, Controller().RegParams, [this] {
    return Dialogs().Ask(this, {Text(_("Внимание")), Text(_("Не введено место расчета\nПродолжить?\n")),
                                TBoxIcon::Warning, false});
  });
  GoNext("TfmUserParams");
}

// ---- INN and RNM ------------------------------------------------------------

TfmINN::TfmINN(QWidget* Parent) : TParamPage(Parent) {
  lblWarning =
      new QLabel(Text(_("Внимание! Менять ИНН и РНМ при перерегистрации без замены ФН нельзя!")), this);
  lblWarning->setObjectName(QStringLiteral("lblWarning"));
  lblWarning->setWordWrap(true);
  // The INN takes up to 12 digits and the RNM up to 20. Activate may change the INN limit.
  edtINN = NewEdit(this, "edtINN", 12);
  DigitsOnly(edtINN);
  edtRNM = NewEdit(this, "edtRNM", 20);
  DigitsOnly(edtRNM);
  auto* Form = new QFormLayout;
  Form->addRow(BuddyLabel(Text(_("ИНН:")), edtINN, this), edtINN);
  Form->addRow(BuddyLabel(Text(_("РНМ:")), edtRNM, this), edtRNM);
  auto* Layout = new QVBoxLayout(this);
  Layout->addWidget(lblWarning);
  Layout->addLayout(Form);
  Layout->addStretch(1);
}

void TfmINN::Activate() {
  TController& C = Controller();
  const TINNFields F = ReadINNFields(SharedDriver(), C.RegParams, C.Yur);
  // When the fields are locked, both edits are disabled and the warning is shown. The focus is
  // then left where it was.
  lblWarning->setVisible(F.Locked);
  edtINN->setEnabled(!F.Locked);
  edtRNM->setEnabled(!F.Locked);
  // The length first: a text longer than the field takes would be cut.
  edtINN->setMaxLength(F.MaxLength);
  edtINN->setText(F.INN);
  edtRNM->setText(F.RNM);
  if (edtINN->isEnabled()) {
    edtINN->setFocus();
    edtINN->setCursorPosition(0);
  }
}

void TfmINN::Next() {
  const QString INN = edtINN->text().trimmed();
  const QString RNM = edtRNM->text().trimmed();
  // A failed check only warns. Yes stores the values anyway, while No throws EKestrelAbort before
  // RegParams changes.
  if (!CheckINNFields(SharedDriver(), INN, RNM) &&
      !Dialogs().Ask(this, {Text(_("Внимание!")),
                            Text(_("Введен некорректный РНМ для данной ККТ\nВсе равно продолжить?")),
                            TBoxIcon::Warning, true}))
    throw EKestrelAbort();
  TRegParams& R = Controller().RegParams;
  R.INN = INN;
  R.RNM = RNM;
  GoNext("TfmINN");
}

// ---- Reasons dialog ---------------------------------------------------------

TfmReasonCodes::TfmReasonCodes(QWidget* Parent) : QDialog(Parent), FBoxes(32, nullptr) {
  setWindowTitle(Text(_("Коды причин изменения сведений о ККТ")));
  auto* List = new QWidget;
  auto* ListLayout = new QVBoxLayout(List);
  // Each box sits in FBoxes at its own bit. Bits without a reason keep a null slot, which SetCode
  // and GetCode skip.
  for (const TBitCaption& B : ReasonBoxes()) {
    QCheckBox* Box = NewBox(B, "chkReason", List);
    Box->setToolTip(Box->text());
    FBoxes[static_cast<std::size_t>(B.Bit)] = Box;
    ListLayout->addWidget(Box);
  }
  auto* Scroll = new QScrollArea(this);
  Scroll->setWidget(List);
  Scroll->setWidgetResizable(true);
  auto* Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  btnOK = Buttons->button(QDialogButtonBox::Ok);
  // OK is the default button, so Enter accepts the dialog.
  btnOK->setDefault(true);
  connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* Layout = new QVBoxLayout(this);
  Layout->addWidget(Scroll, 1);
  Layout->addWidget(Buttons);
  varkon::AddMnemonicsInside(this);
  resize(900, 560);
}

// Every box is set from its bit, so boxes whose bits are zero are cleared rather than left as they
// were.
void TfmReasonCodes::SetCode(quint32 Value) {
  for (std::size_t Bit = 0; Bit < FBoxes.size(); ++Bit)
    if (FBoxes[Bit]) FBoxes[Bit]->setChecked((Value >> Bit) & 1u);
}

// Builds the number back bit by bit. If only bits 1 and 3 have boxes, a value set with SetCode(11)
// comes back as 2 + 8 = 10.
quint32 TfmReasonCodes::GetCode() const {
  quint32 Value = 0;
  for (std::size_t Bit = 0; Bit < FBoxes.size(); ++Bit)
    if (FBoxes[Bit] && FBoxes[Bit]->isChecked()) Value |= 1u << Bit;
  return Value;
}

// A bit out of range gives null, just like a bit without a box.
QCheckBox* TfmReasonCodes::BoxOfBit(int Bit) const {
  return Bit >= 0 && Bit < static_cast<int>(FBoxes.size()) ? FBoxes[static_cast<std::size_t>(Bit)]
                                                           : nullptr;
}

TfmReasonCodes& ReasonCodesDialog() {
  // Created on the first call and kept for the rest of the program. It has no parent, so no page
  // owns it.
  static TfmReasonCodes* Dialog = new TfmReasonCodes;
  return *Dialog;
}

// ---- Tax systems and work modes ---------------------------------------------

TfmWorkMode::TfmWorkMode(QWidget* Parent)
    : TParamPage(Parent),
      chkTax(8, nullptr),
      chkWorkMode(8, nullptr),
      chkWorkModeEx(8, nullptr),
      chkAgent(7, nullptr) {
  // Builds a group box from the captions and files each box into Boxes at its bit. The vector must
  // be large enough for every bit the list holds.
  const auto Group = [this](const char* Caption, const std::vector<TBitCaption>& Bits,
                            const char* Prefix, std::vector<QCheckBox*>& Boxes) {
    auto* Box = new QGroupBox(Text(_(Caption)), this);
    auto* L = new QVBoxLayout(Box);
    for (const TBitCaption& B : Bits) {
      QCheckBox* Check = NewBox(B, Prefix, Box);
      Boxes[static_cast<std::size_t>(B.Bit)] = Check;
      L->addWidget(Check);
    }
    L->addStretch(1);
    return Box;
  };
  QGroupBox* Tax = Group(N_("Система налогообложения"), TaxSystemBoxes(), "chkTax", chkTax);
  QGroupBox* Modes = Group(N_("Режим работы"), WorkModeBoxes(), "chkWorkMode", chkWorkMode);
  QGroupBox* ModesEx =
      Group(N_("Расширенный режим работы"), WorkModeExBoxes(), "chkWorkModeEx", chkWorkModeEx);
  QGroupBox* Agents = Group(N_("Признак агента (ФФД 1.05)"), AgentBoxes(), "chkAgent", chkAgent);

  edtAutomatNumber = NewEdit(this, "edtAutomatNumber", 20);
  cbReasonCode = new QComboBox(this);
  cbReasonCode->setObjectName(QStringLiteral("cbReasonCode"));
  // Next stores the row index plus 2 as the reason code, so index 0 gives 2, matching the "2."
  // item.
  cbReasonCode->addItems({Text(_("2. Замена ОФД")), Text(_("3. Изменение реквизитов")),
                          Text(_("4. Изменение настроек ККТ"))});
  edtReasonCodes = NewEdit(this, "edtReasonCodes", 20);
  DigitsOnly(edtReasonCodes);
  edtReasonCodes->setText(QStringLiteral("0"));
  btnReasonCodes = new QPushButton(Text(_("Выбрать коды...")), this);
  btnReasonCodes->setObjectName(QStringLiteral("btnReasonCodes"));
  btnReasonCodes->setAutoDefault(false);
  lblReasonCode = BuddyLabel(Text(_("Код причины перерегистрации:")), cbReasonCode, this);
  lblReasonCodes = BuddyLabel(Text(_("Расширенн. коды причин изменения сведений о ККТ (ФФД 1.2):")),
                              edtReasonCodes, this);

  auto* Grid = new QGridLayout;
  Grid->addWidget(Tax, 0, 0);
  Grid->addWidget(Modes, 0, 1);
  Grid->addWidget(ModesEx, 1, 0);
  Grid->addWidget(Agents, 1, 1);
  auto* Form = new QFormLayout;
  Form->addRow(BuddyLabel(Text(_("Номер автомата:")), edtAutomatNumber, this), edtAutomatNumber);
  Form->addRow(lblReasonCode, cbReasonCode);
  auto* Reasons = new QHBoxLayout;
  Reasons->addWidget(edtReasonCodes, 1);
  Reasons->addWidget(btnReasonCodes);
  Form->addRow(lblReasonCodes, Reasons);
  auto* Layout = new QVBoxLayout(this);
  Layout->addLayout(Grid);
  Layout->addLayout(Form);
  Layout->addStretch(1);

  // Work-mode bit 2 turns the automat-number field on and off, so WorkModeBoxes must supply a box
  // for that bit.
  connect(chkWorkMode[2], &QCheckBox::toggled, this, [this] { UpdateAutomatNumber(); });
  connect(btnReasonCodes, &QPushButton::clicked, this, [this] { ChooseReasonCodes(); });
}

void TfmWorkMode::UpdateAutomatNumber() {
  edtAutomatNumber->setEnabled(chkWorkMode[2]->isChecked());
}

void TfmWorkMode::Activate() {
  TController& C = Controller();
  const TRegParams& R = C.RegParams;
  const bool ReRegistration = !R.FirstTime;
  // Bits 0 to 7 are indexed directly, so every work-mode and extended-mode slot must hold a box.
  for (int Bit = 0; Bit < 8; ++Bit) {
    chkWorkMode[Bit]->setEnabled(WorkModeBoxEnabled(Bit, R.FFD));
    chkWorkModeEx[Bit]->setEnabled(WorkModeExBoxEnabled(Bit, R.FFD));
  }
  for (QCheckBox* Box : chkAgent) Box->setEnabled(AgentBoxEnabled(R.FFD));
  // The reason widgets can be used only on a re-registration. The single reason list is also
  // hidden when the FN is new.
  for (QWidget* W : std::initializer_list<QWidget*>{cbReasonCode, lblReasonCode, edtReasonCodes,
                                                    lblReasonCodes, btnReasonCodes})
    W->setEnabled(ReRegistration);
  cbReasonCode->setVisible(ReRegistration && !R.NewFN);
  lblReasonCode->setVisible(ReRegistration && !R.NewFN);
  // A re-registration always has a reason; the first one until another is chosen.
  if (cbReasonCode->currentIndex() < 0) cbReasonCode->setCurrentIndex(0);

  // The proposal overwrites every box. The agent boxes take bits 0 to 6 only, matching their seven
  // slots.
  const TWorkModeProposal P = ReadWorkModes(SharedDriver(), R);
  SetBits(chkTax, P.TaxSystem);
  SetBits(chkWorkMode, P.WorkMode);
  SetBits(chkWorkModeEx, P.WorkModeEx);
  SetBits(chkAgent, P.Agent, 0, 6);
  // Without a proposed number, the automat number keeps its last text.
  if (P.HasAutomatNumber) edtAutomatNumber->setText(P.AutomatNumber);
  // setChecked emits toggled only when the state changes, so the field is synced here in case bit
  // 2 kept its state.
  UpdateAutomatNumber();
}

void TfmWorkMode::ChooseReasonCodes() {
  TfmReasonCodes& Dialog = ReasonCodesDialog();
  // A field that does not parse opens the dialog with no box ticked. Cancel leaves the field as it
  // was.
  Dialog.SetCode(ParseReasonCodes(edtReasonCodes->text()).value_or(0));
  if (Dialogs().Exec(&Dialog) == QDialog::Accepted)
    edtReasonCodes->setText(QString::number(Dialog.GetCode()));
}

void TfmWorkMode::Next() {
  TRegParams& R = Controller().RegParams;
  // The mask is applied before the test, so boxes the mask removes do not count as a choice.
  const std::uint8_t Tax = MaskTaxSystem(BitsOf(chkTax));
  if (Tax == 0) throw EKestrelError(Text(_("Внимание!\nВыберите систему налогообложения")));
  const std::optional<std::uint32_t> Reasons = ParseReasonCodes(edtReasonCodes->text());
  if (!Reasons)
    throw EKestrelError(Text(_("Введите значение \"%1\"!"))
                            .arg(Text(_("Расширенн. коды причин изменения сведений о ККТ (ФФД 1.2)"))));
  // A re-registration under FFD 1.2 (code 4) needs at least one extended reason.
  if (R.FFD == 4 && !R.FirstTime && *Reasons == 0)
    throw EKestrelError(Text(_("Внимание!\nНе выбрана ни один из расширенных кодов\nпричин "
                               "изменения сведений о ККТ.\nЕсли причины нет в списке, укажите "
                               "\"32. Иные причины\"")));
  const std::uint8_t WorkMode = MaskWorkMode(BitsOf(chkWorkMode), R.FFD);
  const std::uint8_t WorkModeEx = MaskWorkModeEx(BitsOf(chkWorkModeEx), R.FFD);
  const std::uint8_t Agent = MaskAgent(BitsOf(chkAgent), R.FFD);
  // The KKT supplies the question when the top bit of the extended mode, or either of the two top
  // bits of the work mode, is set. An empty question means nothing is asked.
  if ((WorkModeEx & 0x80) || (WorkMode & 0xC0)) {
    const QString Question = OSUQuestion(SharedDriver());
    if (!Question.isEmpty() &&
        !Dialogs().Ask(this, {Text(_("Внимание")), Question, TBoxIcon::Warning, true}))
      throw EKestrelAbort();
  }
  // Nothing is stored until every check and the question have passed, so an error leaves RegParams
  // as it was.
  R.WorkMode = WorkMode;
  R.WorkModeEx = WorkModeEx;
  R.TaxSystem = Tax;
  R.AutomatNumber = edtAutomatNumber->text().trimmed();
  // Indexes 0 to 2 give reason codes 2 to 4.
  R.ReasonCode = cbReasonCode->currentIndex() + 2;
  R.Agent = Agent;
  R.ReasonCodesEx = *Reasons;
  GoNext("TfmWorkMode");
}

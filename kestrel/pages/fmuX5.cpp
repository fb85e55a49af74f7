/*
 * The X5 pages. The first reads the KKT parameters through the shared driver using the typed
 * factory code, automat number and FN model, asks where to save them and writes them as a text
 * file. The second reads a chosen registration parameter file into the controller's registration
 * parameters. The third stores the cashier's data, the FFD version and, on re-registration, a
 * reason into those same parameters. Cancelling a file dialog throws EKestrelAbort.
 * RegisterX5Pages makes the three pages creatable by class name.
 */
#include "kestrel/pages/fmuX5.h"

#include <QComboBox>
#include <QFile>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "common/text/Intl.h"
#include "kestrel/framework/Controller.h"
#include "kestrel/framework/Dialogs.h"
#include "kestrel/framework/DriverHelpers.h"
#include "kestrel/framework/KestrelError.h"
#include "kestrel/framework/PageGraph.h"
#include "kestrel/pages/FiscalFlow.h"
#include "kestrel/pages/X5Files.h"

namespace {

QLabel* Hint(const QString& Text, QWidget* Parent) {
  auto* L = new QLabel(Text, Parent);
  // All hints share the object name lblHint.
  L->setObjectName(QStringLiteral("lblHint"));
  L->setWordWrap(true);
  return L;
}

QLineEdit* Field(QWidget* Parent, const char* Name, int MaxLength = 0) {
  auto* E = new QLineEdit(Parent);
  E->setObjectName(QLatin1String(Name));
  // A MaxLength of 0 or less leaves the editor's default length limit.
  if (MaxLength > 0) E->setMaxLength(MaxLength);
  return E;
}

// A form row whose label is the field's buddy.
QLabel* Row(QFormLayout* Form, const QString& Text, QWidget* Field) {
  // The label gets the field's parent. Every field here is created with the page as parent, so the
  // page owns the label as well.
  auto* Label = new QLabel(Text, Field->parentWidget());
  Label->setBuddy(Field);
  Form->addRow(Label, Field);
  return Label;
}

// The same filter serves both the save dialog and the open dialog.
const QString kTextFilter = QStringLiteral("*.txt");

}  // namespace

// ---- KKT parameters ----------------------------------------------------------------------

TfmKKTParamsX5::TfmKKTParamsX5(QWidget* Parent) : TParamPage(Parent) {
  edtFactoryCode = Field(this, "edtFactoryCode");
  edtAutomatNumber = Field(this, "edtAutomatNumber", 20);
  cbbModelFN = new QComboBox(this);
  cbbModelFN->setObjectName(QStringLiteral("cbbModelFN"));
  // Only the selected index, not the item text, is passed on in Next, so the item order carries
  // the meaning.
  cbbModelFN->addItems(X5FNModelItems());
  auto* Form = new QFormLayout;
  Row(Form, Text(_("Код завода:")), edtFactoryCode);
  Row(Form, Text(_("Номер автомата:")), edtAutomatNumber);
  Row(Form, Text(_("Модель ФН:")), cbbModelFN);
  auto* Layout = new QVBoxLayout(this);
  Layout->addLayout(Form);
  Layout->addWidget(Hint(Text(_("Нажмите \"Далее\", чтобы сохранить параметры ФР")), this));
  Layout->addStretch(1);
}

void TfmKKTParamsX5::Activate() {
  edtFactoryCode->setFocus();
}

void TfmKKTParamsX5::Next() {
  TRegParams& R = Controller().RegParams;
  const TX5KKTParamsRec Rec =
      ReadX5KKTParams(SharedDriver(), edtFactoryCode->text(), edtAutomatNumber->text(),
                      cbbModelFN->currentIndex(), R);
  TFileRequest Request;
  // The proposed name is built from today's date, the file kind, and the factory code and serial
  // returned in Rec.
  Request.ProposedName = X5FileName(QDate::currentDate(), kX5KKTParams, Rec.FactoryCode, Rec.KKTSerial);
  Request.Filter = kTextFilter;
  const QString Path = Dialogs().SaveFileName(this, Request);
  // An empty path means the dialog was cancelled. EKestrelAbort keeps the page from advancing.
  if (Path.isEmpty()) throw EKestrelAbort();
  QString Error;
  // WriteX5File fills Error when it fails, and that text becomes the message.
  if (!WriteX5File(Path, X5KKTParamsLines(Rec), Error)) throw EKestrelError(Error);
  GoNext("TfmKKTParamsX5", "saved");
}

// ---- The registration parameter file -------------------------------------------------------

TfmOpenRegParamsX5::TfmOpenRegParamsX5(QWidget* Parent) : TParamPage(Parent) {
  auto* Layout = new QVBoxLayout(this);
  Layout->addWidget(
      Hint(Text(_("Нажмите \"Далее\", чтобы выбрать файл с параметрами регистрации")), this));
  Layout->addStretch(1);
}

// A double-click on the page opens the file dialog through Next.
void TfmOpenRegParamsX5::mouseDoubleClickEvent(QMouseEvent*) {
  Controller().Next();
}

void TfmOpenRegParamsX5::Next() {
  TFileRequest Request;
  Request.Filter = kTextFilter;
  const QString Path = Dialogs().OpenFileName(this, Request);
  if (Path.isEmpty()) throw EKestrelAbort();
  QFile File(Path);
  if (!File.open(QIODevice::ReadOnly))
    throw EKestrelError(Text(_("Не удается открыть файл %1: %2")).arg(Path, File.errorString()));
  // The whole file is read at once and parsed into the controller's registration parameters.
  ReadX5RegFile(SharedDriver(), File.readAll(), Controller().RegParams);
  GoNext("TfmOpenRegParamsX5", "read");
}

// ---- Cashier and FFD -------------------------------------------------------------------------

TfmRegParamsX5::TfmRegParamsX5(QWidget* Parent) : TParamPage(Parent) {
  edtCashierName = Field(this, "edtCashierName");
  edtCashierPosition = Field(this, "edtCashierPosition");
  edtCashierINN = Field(this, "edtCashierINN", 12);
  edtFNSSite = Field(this, "edtFNSSite");
  edtSenderEmail = Field(this, "edtSenderEmail");
  cbbFFD = new QComboBox(this);
  cbbFFD->setObjectName(QStringLiteral("cbbFFD"));
  cbbReasonCode = new QComboBox(this);
  cbbReasonCode->setObjectName(QStringLiteral("cbbReasonCode"));
  cbbReasonCode->addItems({Text(_("Замена ОФД")), Text(_("Изменение реквизитов")),
                           Text(_("Изменение настроек ККТ"))});
  auto* Form = new QFormLayout;
  Row(Form, Text(_("ФИО кассира:")), edtCashierName);
  Row(Form, Text(_("Должность кассира:")), edtCashierPosition);
  Row(Form, Text(_("ИНН кассира:")), edtCashierINN);
  Row(Form, Text(_("Сайт ФНС:")), edtFNSSite);
  Row(Form, Text(_("Адрес отправителя:")), edtSenderEmail);
  Row(Form, Text(_("Версия ФФД:")), cbbFFD);
  lblReasonCode = Row(Form, Text(_("Причина перерегистрации:")), cbbReasonCode);
  auto* Layout = new QVBoxLayout(this);
  Layout->addLayout(Form);
  Layout->addStretch(1);
  // The defaults are set only in the constructor, so values the user edited survive re-activation.
  edtFNSSite->setText(QString::fromLatin1(kX5DefaultTaxOfficeURL));
  edtSenderEmail->setText(QString::fromLatin1(kX5DefaultSenderEmail));
  cbbReasonCode->setCurrentIndex(0);
}

void TfmRegParamsX5::Activate() {
  const TRegParams& R = Controller().RegParams;
  // The reason is asked only when the registration is neither the first one nor for a new FN.
  const bool Reason = !R.FirstTime && !R.NewFN;
  lblReasonCode->setVisible(Reason);
  cbbReasonCode->setVisible(Reason);
  edtCashierName->setFocus();
  // The versions the KKT supports, the highest chosen; 1.05 alone while the
  // KKT cannot be asked.
  int MaxCode = 2;
  QString Error;
  try {
    MaxCode = ReadMaxFFDCode(SharedDriver());
  } catch (const EKestrelError& E) {
    Error = E.Message();
  }
  // The list is rebuilt on every activation, with each choice's code stored as item data.
  cbbFFD->clear();
  for (const TFFDChoice& C : X5FFDChoices(MaxCode)) cbbFFD->addItem(C.Item, C.Code);
  cbbFFD->setCurrentIndex(cbbFFD->count() - 1);
  // The error is rethrown only after the combo is filled, so the fallback choices remain even when
  // the KKT could not be asked.
  if (!Error.isEmpty()) throw EKestrelError(Error);
}

void TfmRegParamsX5::Next() {
  TX5CashierFields F;
  F.Name = edtCashierName->text();
  F.Position = edtCashierPosition->text();
  F.INN = edtCashierINN->text();
  F.TaxOfficeURL = edtFNSSite->text();
  F.SenderEmail = edtSenderEmail->text();
  // The code falls back to 2 when the combo is empty or the item has no data.
  F.FFDCode = cbbFFD->currentData().isValid() ? cbbFFD->currentData().toInt() : 2;
  // While hidden, the reason combo keeps index 0 from the constructor. The max turns -1 into 0.
  F.ReasonIndex = std::max(0, cbbReasonCode->currentIndex());
  ApplyX5CashierFields(F, Controller().RegParams);
  GoNext("TfmRegParamsX5");
}

// These strings are the keys under which each page's factory is registered.
void RegisterX5Pages() {
  RegisterPageClass(QStringLiteral("TfmKKTParamsX5"), [] { return new TfmKKTParamsX5; });
  RegisterPageClass(QStringLiteral("TfmOpenRegParamsX5"), [] { return new TfmOpenRegParamsX5; });
  RegisterPageClass(QStringLiteral("TfmRegParamsX5"), [] { return new TfmRegParamsX5; });
}

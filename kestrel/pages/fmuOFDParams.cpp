/*
 * The page of the OFD parameters for registration. Activate lists the saved templates, enables the
 * fields according to the registration parameters, reads the current values from the KKT and keeps
 * them as the default. Choosing an item in the list fills the fields, either from a template file
 * or, for the first item, back to that default. The buttons open and save template files, and Next
 * hands the fields to ApplyOFDFields; in the OFD-link job it also writes the link into the KKT.
 */
#include "kestrel/pages/fmuOFDParams.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "common/text/Intl.h"
#include "kestrel/framework/Controller.h"
#include "kestrel/framework/Dialogs.h"
#include "kestrel/framework/DriverHelpers.h"
#include "kestrel/framework/KestrelError.h"
#include "kestrel/framework/PageGraph.h"
#include "kestrel/pages/FiscalFlow.h"
#include "kestrel/pages/OFDParamsFlow.h"
#include "kestrel/pages/RegRules.h"

namespace {

// A MaxLength of 0 or less leaves QLineEdit's default limit.
QLineEdit* NewEdit(QWidget* Parent, const char* Name, int MaxLength = 0) {
  auto* Edit = new QLineEdit(Parent);
  Edit->setObjectName(QLatin1String(Name));
  if (MaxLength > 0) Edit->setMaxLength(MaxLength);
  return Edit;
}

}  // namespace

TfmOFDParams::TfmOFDParams(QWidget* Parent) : TParamPage(Parent) {
  // Created in the order they are shown: the tab order follows it.
  cbTemplate = new QComboBox(this);
  cbTemplate->setObjectName(QStringLiteral("cbTemplate"));
  edtOFDServer = NewEdit(this, "edtOFDServer");
  edtOFDPort = NewEdit(this, "edtOFDPort", 5);
  edtOFDName = NewEdit(this, "edtOFDName");
  edtOFDUrl = NewEdit(this, "edtOFDUrl");
  edtINNOFD = NewEdit(this, "edtINNOFD", 12);
  edtTaxOfficeURL = NewEdit(this, "edtTaxOfficeURL");
  edtServerKM = NewEdit(this, "edtServerKM", 64);
  edtPortKM = NewEdit(this, "edtPortKM", 5);
  edtSenderEmail = NewEdit(this, "edtSenderEmail", 64);
  // The port fields accept digits only, at most five of them given their length; the empty text is
  // accepted as well.
  for (QLineEdit* Port : {edtOFDPort, edtPortKM})
    Port->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), Port));
  btnOpenTemplate = new QPushButton(Text(_("Открыть шаблон...")), this);
  btnOpenTemplate->setObjectName(QStringLiteral("btnOpenTemplate"));
  btnSaveTemplate = new QPushButton(Text(_("Сохранить шаблон...")), this);
  btnSaveTemplate->setObjectName(QStringLiteral("btnSaveTemplate"));

  auto* Form = new QFormLayout;
  // The caption is marked with N_ and translated here through _; the label is returned so that the
  // KM rows can be enabled together with their fields.
  const auto Row = [this, Form](const char* Caption, QWidget* Field) {
    auto* Label = new QLabel(Text(_(Caption)), this);
    Label->setBuddy(Field);
    Form->addRow(Label, Field);
    return Label;
  };
  Row(N_("Шаблоны:"), cbTemplate);
  Row(N_("Сервер ОФД (URL):"), edtOFDServer);
  Row(N_("Порт сервера ОФД:"), edtOFDPort);
  Row(N_("Имя ОФД:"), edtOFDName);
  Row(N_("URL ОФД:"), edtOFDUrl);
  Row(N_("ИНН ОФД:"), edtINNOFD);
  Row(N_("URL налог. органа:"), edtTaxOfficeURL);
  lblServerKM = Row(N_("Сервер КМ:"), edtServerKM);
  lblPortKM = Row(N_("Порт сервера КМ:"), edtPortKM);
  Row(N_("E-mail отправителя:"), edtSenderEmail);
  auto* Buttons = new QHBoxLayout;
  Buttons->addWidget(btnOpenTemplate);
  Buttons->addWidget(btnSaveTemplate);
  Buttons->addStretch(1);
  auto* Layout = new QVBoxLayout(this);
  Layout->addLayout(Form);
  Layout->addLayout(Buttons);
  Layout->addStretch(1);

  connect(cbTemplate, &QComboBox::currentIndexChanged, this, [this](int I) { TemplateChosen(I); });
  connect(btnOpenTemplate, &QPushButton::clicked, this, [this] { OpenTemplate(); });
  connect(btnSaveTemplate, &QPushButton::clicked, this, [this] { SaveTemplate(); });
}

// Fields and SetFields carry the same nine values in both directions; the template list is not
// part of them.
TOFDTemplate TfmOFDParams::Fields() const {
  TOFDTemplate F;
  F.OFDServer = edtOFDServer->text();
  F.OFDPort = edtOFDPort->text();
  F.OFDName = edtOFDName->text();
  F.OFDUrl = edtOFDUrl->text();
  F.INNOFD = edtINNOFD->text();
  F.TaxOfficeURL = edtTaxOfficeURL->text();
  F.ServerKM = edtServerKM->text();
  F.PortKM = edtPortKM->text();
  F.SenderEmail = edtSenderEmail->text();
  return F;
}

void TfmOFDParams::SetFields(const TOFDTemplate& F) {
  edtOFDServer->setText(F.OFDServer);
  edtOFDPort->setText(F.OFDPort);
  edtOFDName->setText(F.OFDName);
  edtOFDUrl->setText(F.OFDUrl);
  edtINNOFD->setText(F.INNOFD);
  edtTaxOfficeURL->setText(F.TaxOfficeURL);
  edtServerKM->setText(F.ServerKM);
  edtPortKM->setText(F.PortKM);
  edtSenderEmail->setText(F.SenderEmail);
}

void TfmOFDParams::Activate() {
  const TRegParams& R = Controller().RegParams;
  {
    // Blocks currentIndexChanged while the list is rebuilt, so TemplateChosen does not fill the
    // fields before ReadFromKKT and FDefRegParams are set below.
    const QSignalBlocker Quiet(cbTemplate);
    FFileList = ListOFDTemplates(OFDTemplateFolder());
    cbTemplate->clear();
    cbTemplate->addItems(OFDTemplateItems(FFileList));
    // At least ten rows, or every item when there are more: with 14 items all 14 show without
    // scrolling.
    cbTemplate->setMaxVisibleItems(std::max(10, static_cast<int>(cbTemplate->count())));
    cbTemplate->setCurrentIndex(0);
  }
  edtOFDServer->setEnabled(R.OFDEnabled);
  edtOFDPort->setEnabled(R.OFDEnabled);
  // The KM server and port, with their labels, are enabled only when RegParams.FFD is 4.
  const bool KM = R.FFD == 4;
  for (QWidget* W : std::initializer_list<QWidget*>{edtServerKM, edtPortKM, lblServerKM, lblPortKM})
    W->setEnabled(KM);
  ReadFromKKT();
  // Taken after the read, so the first list item restores the values the KKT held when this page
  // was shown.
  FDefRegParams = Fields();
  edtOFDName->setFocus();
}

void TfmOFDParams::ReadFromKKT() {
  SetFields(ReadOFDFields(SharedDriver(), Controller().RegParams));
}

// Item 0 is the default and item I > 0 is FFileList[I-1]; for example, index 3 loads FFileList[2].
// A list holding only the first item does nothing.
void TfmOFDParams::TemplateChosen(int Index) {
  if (cbTemplate->count() <= 1 || Index < 0) return;
  if (Index == 0) {
    SetFields(FDefRegParams);
    return;
  }
  LoadTemplate(FFileList.value(Index - 1));
}

void TfmOFDParams::LoadTemplate(const QString& FileName) {
  TOFDTemplate F = Fields();
  QString Error;
  // SetFields runs only on success, so a failed load leaves the page unchanged and shows the
  // reason.
  if (!LoadOFDTemplate(FileName, F, &Error)) {
    Dialogs().ShowError(this, Error);
    return;
  }
  SetFields(F);
}

void TfmOFDParams::OpenTemplate() {
  const QString Name = Dialogs().OpenFileName(
      this, {Text(_("Открыть шаблон")), OFDTemplateFolder(), QString(), Text(_("Шаблоны ОФД (*.xml)"))});
  if (!Name.isEmpty()) LoadTemplate(Name);
}

void TfmOFDParams::SaveTemplate() {
  const QString Folder = OFDTemplateFolder();
  // Saved templates are listed from this folder: it is made on the first save.
  QDir().mkpath(Folder);
  QString Proposed = edtOFDName->text().trimmed();
  // Characters not allowed in file names become '_', e.g. "ОФД: 1" gives "ОФД_ 1"; an empty name
  // becomes "ofd".
  Proposed.replace(QRegularExpression(QStringLiteral("[/\\\\:*?\"<>|]")), QStringLiteral("_"));
  if (Proposed.isEmpty()) Proposed = QStringLiteral("ofd");
  QString Name = Dialogs().SaveFileName(
      this, {Text(_("Сохранить шаблон")), Folder, Proposed + QStringLiteral(".xml"),
             Text(_("Шаблоны ОФД (*.xml)"))});
  if (Name.isEmpty()) return;
  // A name typed without a suffix gets ".xml", e.g. "my" is saved as "my.xml".
  if (QFileInfo(Name).suffix().isEmpty()) Name += QStringLiteral(".xml");
  QString Error;
  if (!SaveOFDTemplate(Name, Fields(), &Error)) Dialogs().ShowError(this, Error);
}

void TfmOFDParams::Next() {
  TController& C = Controller();
  TRegParams& R = C.RegParams;
  // The questions ApplyOFDFields raises are put to the user in a warning box, and the answer from
  // Ask is returned to it.
  ApplyOFDFields(Fields(), R, [this](const QString& Question) {
    return Dialogs().Ask(this, {Text(_("Внимание!")), Question, TBoxIcon::Warning, true});
  });
  // The OFD link job changes the link only, and at once: the pages after it
  // set up the KKT's network and show the exchange with the OFD.
  if (C.IsOFDSettingMode && R.OFDEnabled) WriteOFDLink(SharedDriver(), R.OFDServer, R.OFDPort);
  // The branch name picks the page that follows: the OFD-link job continues to the network pages,
  // while registration takes the other branch.
  GoNext("TfmOFDParams", C.IsOFDSettingMode ? "IsOFDSettingMode" : "!IsOFDSettingMode");
}

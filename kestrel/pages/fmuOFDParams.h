#pragma once
// The OFD settings page: the OFD's server and port, name, web address and
// INN, the tax authority's web address, the marking-code server (FFD 1.2) and
// the sender's e-mail, with templates to load and save them.

#include "kestrel/framework/ParamPage.h"
#include "kestrel/pages/OFDParamsFlow.h"
#include "kestrel/pages/OFDTemplate.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TfmOFDParams : public TParamPage {
  Q_OBJECT

 public:
  explicit TfmOFDParams(QWidget* Parent = nullptr);
  void Activate() override;
  void Next() override;

  // The nine fields as the page shows them.
  TOFDTemplate Fields() const;
  void SetFields(const TOFDTemplate& Fields);
  void OpenTemplate();
  void SaveTemplate();

  QLineEdit* edtOFDServer = nullptr;
  QLineEdit* edtOFDPort = nullptr;
  QLineEdit* edtOFDName = nullptr;
  QLineEdit* edtOFDUrl = nullptr;
  QLineEdit* edtINNOFD = nullptr;
  QLineEdit* edtTaxOfficeURL = nullptr;
  QLineEdit* edtServerKM = nullptr;
  QLineEdit* edtPortKM = nullptr;
  QLineEdit* edtSenderEmail = nullptr;
  QLabel* lblServerKM = nullptr;
  QLabel* lblPortKM = nullptr;
  QComboBox* cbTemplate = nullptr;
  QPushButton* btnOpenTemplate = nullptr;
  QPushButton* btnSaveTemplate = nullptr;

 private:
  // Reads the fields from the controller, else from the KKT.
  void ReadFromKKT();
  void TemplateChosen(int Index);
  // Loads a template into the fields; a failure is shown and changes none.
  void LoadTemplate(const QString& FileName);

  QStringList FFileList;
  TOFDTemplate FDefRegParams;  // the fields as the page was opened
};

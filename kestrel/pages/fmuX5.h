#pragma once
// The X5 pages: save the KKT's parameters for the customer, open the
// customer's registration parameter file, and the cashier's data with the
// FFD version before the registration.

#include "kestrel/framework/ParamPage.h"

class QComboBox;
class QLabel;
class QLineEdit;

class TfmKKTParamsX5 : public TParamPage {
  Q_OBJECT

 public:
  explicit TfmKKTParamsX5(QWidget* Parent = nullptr);
  void Activate() override;
  void Next() override;

  QLineEdit* edtFactoryCode = nullptr;
  QLineEdit* edtAutomatNumber = nullptr;
  QComboBox* cbbModelFN = nullptr;
};

class TfmOpenRegParamsX5 : public TParamPage {
  Q_OBJECT

 public:
  explicit TfmOpenRegParamsX5(QWidget* Parent = nullptr);
  void Next() override;

 protected:
  void mouseDoubleClickEvent(QMouseEvent* Event) override;
};

class TfmRegParamsX5 : public TParamPage {
  Q_OBJECT

 public:
  explicit TfmRegParamsX5(QWidget* Parent = nullptr);
  void Activate() override;
  void Next() override;

  QLineEdit* edtCashierName = nullptr;
  QLineEdit* edtCashierPosition = nullptr;
  QLineEdit* edtCashierINN = nullptr;
  QLineEdit* edtFNSSite = nullptr;
  QLineEdit* edtSenderEmail = nullptr;
  QComboBox* cbbFFD = nullptr;
  QLabel* lblReasonCode = nullptr;
  QComboBox* cbbReasonCode = nullptr;
};

// Registers the pages of this file with the wizard.
void RegisterX5Pages();

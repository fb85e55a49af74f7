#pragma once
// The pages that collect the registration data: client type, the KKT's serial
// number, the FFD version, the place of installation, INN and RNM, tax
// systems and work modes with the dialog of the reasons for changing the KKT
// data. Each proposes what the controller holds, else what the KKT's tables
// hold, and stores its values in the controller's TRegParams in Next.

#include <QDialog>
#include <vector>

#include "kestrel/framework/ParamPage.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class TfmSelectClientType : public TParamPage {
  Q_OBJECT

 public:
  explicit TfmSelectClientType(QWidget* Parent = nullptr);
  void Activate() override;
  void Next() override;

  QListWidget* lbClientType = nullptr;
};

class TfmEnterSerial : public TParamPage {
  Q_OBJECT

 public:
  explicit TfmEnterSerial(QWidget* Parent = nullptr);
  void Activate() override;
  void Next() override;

  QLabel* lblEntered = nullptr;
  QLineEdit* edtSerial = nullptr;

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  bool FEntered = false;
};

class TfmFFD : public TParamPage {
  Q_OBJECT

 public:
  explicit TfmFFD(QWidget* Parent = nullptr);
  void Activate() override;
  void Next() override;

  QComboBox* cbFFD = nullptr;  // item data: the FFD code
};

class TfmUserParams : public TParamPage {
  Q_OBJECT

 public:
  explicit TfmUserParams(QWidget* Parent = nullptr);
  void Activate() override;
  void Next() override;

  QLineEdit* edtUser = nullptr;
  QLineEdit* edtOperator = nullptr;
  QLineEdit* edtAddress = nullptr;
  QLineEdit* edtPaymentPlace = nullptr;
  QLineEdit* edtSenderEmail = nullptr;
  QLineEdit* edtCashierINN = nullptr;
};

class TfmINN : public TParamPage {
  Q_OBJECT

 public:
  explicit TfmINN(QWidget* Parent = nullptr);
  void Activate() override;
  void Next() override;

  QLabel* lblWarning = nullptr;
  QLineEdit* edtINN = nullptr;
  QLineEdit* edtRNM = nullptr;
};

// The reasons for changing the KKT data, one box per reason; one instance for
// the program, shown modally.
class TfmReasonCodes : public QDialog {
  Q_OBJECT

 public:
  explicit TfmReasonCodes(QWidget* Parent = nullptr);
  // Ticks the box of every bit set in Value (bits 0 to 31).
  void SetCode(quint32 Value);
  quint32 GetCode() const;
  // The box of a bit, or null.
  QCheckBox* BoxOfBit(int Bit) const;

  QPushButton* btnOK = nullptr;

 private:
  std::vector<QCheckBox*> FBoxes;
};
TfmReasonCodes& ReasonCodesDialog();

class TfmWorkMode : public TParamPage {
  Q_OBJECT

 public:
  explicit TfmWorkMode(QWidget* Parent = nullptr);
  void Activate() override;
  void Next() override;
  // "Выбрать коды...": the reasons dialog with the field's value; OK puts
  // its choice into the field.
  void ChooseReasonCodes();

  std::vector<QCheckBox*> chkTax;         // by bit, null for bits 3, 6, 7
  std::vector<QCheckBox*> chkWorkMode;    // bits 0..7
  std::vector<QCheckBox*> chkWorkModeEx;  // bits 0..7
  std::vector<QCheckBox*> chkAgent;       // bits 0..6
  QLineEdit* edtAutomatNumber = nullptr;
  QLabel* lblReasonCode = nullptr;
  QComboBox* cbReasonCode = nullptr;
  QLabel* lblReasonCodes = nullptr;
  QLineEdit* edtReasonCodes = nullptr;
  QPushButton* btnReasonCodes = nullptr;

 private:
  void UpdateAutomatNumber();
};

#pragma once
// How the wizard reaches the KKT (serial port or TCP), and the password the
// driver uses for it.

#include "kestrel/framework/ParamPage.h"

class QLineEdit;
class QListWidget;

class TfmSelectPortType : public TParamPage {
  Q_OBJECT

 public:
  explicit TfmSelectPortType(QWidget* Parent = nullptr);
  void Activate() override;
  void Next() override;

  QListWidget* lbPortType = nullptr;
  QLineEdit* edtPassword = nullptr;

 protected:
  void mouseDoubleClickEvent(QMouseEvent* Event) override;
};

// The network link of the KKT to the OFD: Ethernet, Wi-Fi or RNDIS.
class TfmSelectNetType : public TParamPage {
  Q_OBJECT

 public:
  explicit TfmSelectNetType(QWidget* Parent = nullptr);
  void Activate() override;
  void Next() override;

  QListWidget* lbNetType = nullptr;
};

// A whole number typed into a numeric field; the conversion error
// "\"<text>\" не является допустимым целым значением" otherwise.
int IntegerOfField(const QString& Text);

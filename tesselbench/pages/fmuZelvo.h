#pragma once
// TfmZelvo ("Zelvo"): fast payments through the Zelvo processing service,
// the cash-register link, and the payment's QR code on screen and on the
// device's tape.

#include "tesselbench/payments/Zelvo.h"
#include "tesselbench/shell/PageEngine.h"

class TfmZelvo : public TEnginePage {
  Q_OBJECT
 public:
  explicit TfmZelvo(QWidget* Parent = nullptr);
  // The QR code the page shows and "Распечатать QR на ККТ" prints.
  TZelvoQrState& Qr() { return FQr; }
  // The log's indentation in blanks.
  int LogIndent() const { return FLogIndent; }
  // The link edit into the driver when the page is left.
  void UpdateObject() override;

 private:
  TZelvoQrState FQr;
  int FLogIndent = 0;
};

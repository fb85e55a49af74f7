#pragma once
// The pages of the OFD link set-up that write the KKT's own network settings
// into its tables: Ethernet, Wi-Fi and RNDIS (a static address over USB).

#include "kestrel/framework/ParamPage.h"
#include "kestrel/pages/IPAddressEdit.h"

class QCheckBox;
class QFormLayout;
class QLabel;
class QLineEdit;

// The fields the three pages share: "Использовать DHCP" (not on the RNDIS
// page), address, mask, gateway, DNS and the KKT's TCP port.
class TNetworkPage : public TParamPage {
  Q_OBJECT

 public:
  QCheckBox* chbDHCP = nullptr;
  TIPAddressEdit* edtIP = nullptr;
  TIPAddressEdit* edtMask = nullptr;
  TIPAddressEdit* edtGateway = nullptr;
  TIPAddressEdit* edtDNS = nullptr;
  QLabel* lblIP = nullptr;
  QLabel* lblMask = nullptr;
  QLabel* lblGateway = nullptr;
  QLabel* lblDNS = nullptr;
  QLineEdit* edtPort = nullptr;

 protected:
  TNetworkPage(bool WithDHCP, const QString& Hint, QWidget* Parent);
  // The rows of the address fields and the port, the address itself hidden
  // when WithAddress is false.
  void AddAddressRows(bool WithAddress);
  // The address fields and their labels are enabled exactly without DHCP.
  void UpdateEnabled();
  bool UsesDHCP() const;

  QFormLayout* FForm = nullptr;
};

class TfmEthernetParams : public TNetworkPage {
  Q_OBJECT

 public:
  explicit TfmEthernetParams(QWidget* Parent = nullptr);
  void Activate() override;
  void Next() override;
};

class TfmRNDISParams : public TNetworkPage {
  Q_OBJECT

 public:
  explicit TfmRNDISParams(QWidget* Parent = nullptr);
  void Activate() override;
  void Next() override;
};

class TfmWiFiParams : public TNetworkPage {
  Q_OBJECT

 public:
  explicit TfmWiFiParams(QWidget* Parent = nullptr);
  void Activate() override;
  void Next() override;

  QLineEdit* edtSSID = nullptr;
  QLineEdit* edtPassword = nullptr;
};

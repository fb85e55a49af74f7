/*
 * Three pages that read the KKT's network settings from its tables when shown and write them back
 * on Next, each time inside WithDriver on the shared driver. TNetworkPage builds the shared
 * fields, and each page's constructor places them with AddAddressRows; UpdateEnabled ties the
 * address fields to the DHCP box. Ethernet and RNDIS keep the addresses as one integer per octet
 * in table 16, while Wi-Fi keeps them as strings in table 22; every page writes the port into
 * table 21. Next checks what was typed before writing; Ethernet (without DHCP) and RNDIS then
 * store the address and port in the controller and move on, and Wi-Fi stays on its page.
 */
#include "kestrel/pages/fmuNetParams.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "common/text/Intl.h"
#include "kestrel/framework/Controller.h"
#include "kestrel/framework/PageGraph.h"
#include "kestrel/framework/Dialogs.h"
#include "kestrel/framework/DriverHelpers.h"
#include "kestrel/framework/KestrelError.h"
#include "kestrel/framework/fmuCheckLAN.h"
#include "kestrel/pages/fmuTCPParams.h"

namespace {

// Table 16: the Ethernet interface; table 21: the network interfaces;
// table 22: Wi-Fi addressing. Row 1 throughout.
constexpr int kEthernet = 16;
constexpr int kInterfaces = 21;
constexpr int kWiFi = 22;
// Each value takes four consecutive fields of table 16, one per octet, starting here: the address
// in 3..6, the gateway in 7..10, the mask in 11..14 and DNS in 15..18.
constexpr int kFieldAddress = 3, kFieldGateway = 7, kFieldMask = 11, kFieldDNS = 15;

// Reads fields FirstField..FirstField+3 of row 1 into O[0]..O[3]; for example, FirstField 7 reads
// the gateway from fields 7, 8, 9 and 10.
std::array<qint64, 4> ReadOctets(IDriver& D, int FirstField) {
  std::array<qint64, 4> O{};
  for (int I = 0; I < 4; ++I) O[I] = ReadTableInt(D, kEthernet, 1, FirstField + I);
  return O;
}

// Writes O[0]..O[3] into fields FirstField..FirstField+3; in this file the values come from
// CheckedOctets.
void WriteOctets(IDriver& D, int FirstField, const std::array<int, 4>& O) {
  for (int I = 0; I < 4; ++I) WriteTableInt(D, kEthernet, 1, FirstField + I, O[I]);
}

// Reads what the Ethernet and RNDIS pages show of table 16 and the port.
void ReadStaticAddress(IDriver& D, TNetworkPage& Page) {
  Page.edtIP->SetOctets(ReadOctets(D, kFieldAddress));
  Page.edtGateway->SetOctets(ReadOctets(D, kFieldGateway));
  Page.edtMask->SetOctets(ReadOctets(D, kFieldMask));
  Page.edtDNS->SetOctets(ReadOctets(D, kFieldDNS));
  // The port is not in table 16 but in field 4 of table 21, and every page's Next writes it back
  // there.
  Page.edtPort->setText(QString::number(ReadTableInt(D, kInterfaces, 1, 4)));
}

struct TStaticAddress {
  std::array<int, 4> Address, Gateway, Mask;
};

// Only the address, gateway and mask are gathered; DNS is left out because its field is read-only
// and never written.
TStaticAddress CheckedStaticAddress(const TNetworkPage& Page) {
  return {Page.edtIP->CheckedOctets(), Page.edtGateway->CheckedOctets(),
          Page.edtMask->CheckedOctets()};
}

// Fields 15..18 (DNS) are not touched, so the KKT keeps the DNS it already had.
void WriteStaticAddress(IDriver& D, const TStaticAddress& A) {
  WriteOctets(D, kFieldAddress, A.Address);
  WriteOctets(D, kFieldGateway, A.Gateway);
  WriteOctets(D, kFieldMask, A.Mask);
}

// A field the page shows but never writes: read-only, and looking so.
void ShowReadOnly(QLineEdit* Edit) {
  // Giving the base the window colour makes the field look inactive while its text can still be
  // selected; the tooltip speaks of DNS, matching the only fields passed in (edtDNS).
  Edit->setReadOnly(true);
  QPalette P = Edit->palette();
  P.setColor(QPalette::Base, P.color(QPalette::Window));
  Edit->setPalette(P);
  Edit->setToolTip(Text(_("Адрес DNS показан так, как он записан в ККТ")));
}

QString AddressText(const std::array<int, 4>& O) {
  return QStringLiteral("%1.%2.%3.%4").arg(O[0]).arg(O[1]).arg(O[2]).arg(O[3]);
}

}  // namespace

// Creates the fields but adds only the hint and a stretch to the layout; the subclasses place the
// rows into FForm in their own order. Without WithDHCP, chbDHCP stays null, which UsesDHCP allows
// for.
TNetworkPage::TNetworkPage(bool WithDHCP, const QString& Hint, QWidget* Parent)
    : TParamPage(Parent) {
  auto* Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(0, 0, 0, 0);
  if (!Hint.isEmpty()) {
    auto* lblHint = new QLabel(Hint, this);
    lblHint->setObjectName(QStringLiteral("lblHint"));
    lblHint->setWordWrap(true);
    Layout->addWidget(lblHint);
  }
  FForm = new QFormLayout;
  Layout->addLayout(FForm);
  Layout->addStretch(1);
  if (WithDHCP) {
    chbDHCP = new QCheckBox(Text(_("Использовать DHCP")), this);
    chbDHCP->setObjectName(QStringLiteral("chbDHCP"));
    connect(chbDHCP, &QCheckBox::toggled, this, [this] { UpdateEnabled(); });
  }
  auto Address = [this](const char* Name, QLabel*& Label, const QString& Caption) {
    auto* Edit = new TIPAddressEdit(this);
    Edit->setObjectName(QLatin1String(Name));
    Label = new QLabel(Caption, this);
    Label->setBuddy(Edit);
    return Edit;
  };
  edtIP = Address("edtIP", lblIP, Text(_("IP адрес:")));
  edtMask = Address("edtMask", lblMask, Text(_("Маска:")));
  edtGateway = Address("edtGateway", lblGateway, Text(_("Шлюз:")));
  edtDNS = Address("edtDNS", lblDNS, Text(_("DNS:")));
  edtPort = new QLineEdit(this);
  edtPort->setObjectName(QStringLiteral("edtPort"));
  edtPort->setValidator(new QIntValidator(0, 65535, edtPort));
  edtPort->setMaximumWidth(100);
}

// Fields hidden here are still filled by Activate and read by Next; the Wi-Fi page relies on this
// to write the address it read back unchanged.
void TNetworkPage::AddAddressRows(bool WithAddress) {
  if (WithAddress) {
    FForm->addRow(lblIP, edtIP);
  } else {
    lblIP->hide();
    edtIP->hide();
  }
  FForm->addRow(lblMask, edtMask);
  FForm->addRow(lblGateway, edtGateway);
  FForm->addRow(lblDNS, edtDNS);
  FForm->addRow(Text(_("Порт:")), edtPort);
}

// False when the page has no DHCP box, so the RNDIS page is always static.
bool TNetworkPage::UsesDHCP() const {
  return chbDHCP && chbDHCP->isChecked();
}

// edtPort is not in the list: the port stays editable under DHCP, because every Next writes it.
void TNetworkPage::UpdateEnabled() {
  const bool Static = !UsesDHCP();
  for (QWidget* W : std::initializer_list<QWidget*>{edtIP, edtMask, edtGateway, edtDNS, lblIP,
                                                    lblMask, lblGateway, lblDNS})
    W->setEnabled(Static);
}

// Ethernet

TfmEthernetParams::TfmEthernetParams(QWidget* Parent)
    : TNetworkPage(true, Text(_("Введите настройки сети и нажмите \"Далее\"")), Parent) {
  FForm->addRow(chbDHCP);
  AddAddressRows(true);
  // The KKT's DNS is not written here: shown, not edited.
  ShowReadOnly(edtDNS);
}

void TfmEthernetParams::Activate() {
  IDriver& D = SharedDriver();
  WithDriver(D, [&] {
    // Field 1 of table 16 holds 0 for DHCP and 1 for a static address, the same values Next
    // writes.
    chbDHCP->setChecked(ReadTableInt(D, kEthernet, 1, 1) == 0);
    // Called explicitly because setChecked emits toggled only when the state changes; if the box
    // already matches, the fields would otherwise keep their old enabled state.
    UpdateEnabled();
    ReadStaticAddress(D, *this);
  });
}

void TfmEthernetParams::Next() {
  TController& C = Controller();
  IDriver& D = SharedDriver();
  // Everything typed is checked before the first write.
  const int Port = PortOfField(edtPort->text());
  const bool DHCP = UsesDHCP();
  // Under DHCP the greyed address fields are not checked, so leftover text in them cannot block
  // Next; the empty TStaticAddress is never written.
  const TStaticAddress Static = DHCP ? TStaticAddress{} : CheckedStaticAddress(*this);
  WithDriver(D, [&] {
    // The pages differ in fields 6 and 9 of table 21: Ethernet writes 0 and 0, RNDIS 0 and 1, and
    // Wi-Fi 1 and 0; field 3 is set to 1 by all three.
    WriteTableInt(D, kInterfaces, 1, 3, 1);
    WriteTableInt(D, kInterfaces, 1, 6, 0);
    if (DHCP) {
      WriteTableInt(D, kEthernet, 1, 1, 0);
      // Under DHCP only the controller's DHCP flag changes; its IP and TCPPort keep whatever they
      // held before.
      C.DHCP = true;
    } else {
      WriteTableInt(D, kEthernet, 1, 1, 1);
      WriteStaticAddress(D, Static);
      C.DHCP = false;
      C.IP = AddressText(Static.Address);
      C.TCPPort = Port;
    }
    WriteTableInt(D, kInterfaces, 1, 4, Port);
    WriteTableInt(D, kInterfaces, 1, 9, 0);
  });
  GoNext("TfmEthernetParams");
  Dialogs().ShowMessage(this,
                        LabelText(Text(_("Настройки Ethernet успешно записаны.\nПерезагрузите "
                                         "устройство и нажмите \"ОК\""))));
}

// RNDIS

TfmRNDISParams::TfmRNDISParams(QWidget* Parent)
    : TNetworkPage(false,
                   Text(_("Введите настройки сети, подключите ККТ к ПК при помощи USB кабеля и "
                          "нажмите \"Далее\"")),
                   Parent) {
  AddAddressRows(true);
  ShowReadOnly(edtDNS);
}

// There is no DHCP box here: field 1 of table 16 is not read, and Next always writes 1 (static).
void TfmRNDISParams::Activate() {
  IDriver& D = SharedDriver();
  WithDriver(D, [&] { ReadStaticAddress(D, *this); });
  edtIP->setFocus();
}

void TfmRNDISParams::Next() {
  TController& C = Controller();
  IDriver& D = SharedDriver();
  const int Port = PortOfField(edtPort->text());
  // As on the Ethernet page, the port and the addresses are checked before WithDriver, ahead of
  // any write.
  const TStaticAddress Static = CheckedStaticAddress(*this);
  WithDriver(D, [&] {
    WriteTableInt(D, kInterfaces, 1, 3, 1);
    WriteTableInt(D, kInterfaces, 1, 6, 0);
    WriteTableInt(D, kEthernet, 1, 1, 1);
    WriteStaticAddress(D, Static);
    WriteTableInt(D, kInterfaces, 1, 4, Port);
    WriteTableInt(D, kInterfaces, 1, 9, 1);
    C.IP = AddressText(Static.Address);
    C.TCPPort = Port;
  });
  GoNext("TfmRNDISParams");
  Dialogs().ShowMessage(this, LabelText(Text(_("Настройки RNDIS успешно записаны.\nПерезагрузите "
                                               "устройство и нажмите \"ОК\""))));
}

// Wi-Fi

TfmWiFiParams::TfmWiFiParams(QWidget* Parent) : TNetworkPage(true, QString(), Parent) {
  // 32 and 64 characters are the SSID and password limits applied here.
  edtSSID = new QLineEdit(this);
  edtSSID->setObjectName(QStringLiteral("edtSSID"));
  edtSSID->setMaxLength(32);
  edtPassword = new QLineEdit(this);
  edtPassword->setObjectName(QStringLiteral("edtPassword"));
  edtPassword->setMaxLength(64);
  FForm->addRow(Text(_("Точка доступа WiFI:")), edtSSID);
  FForm->addRow(Text(_("Пароль WiFi:")), edtPassword);
  FForm->addRow(chbDHCP);
  // The address itself is not shown; what was read is written back.
  AddAddressRows(false);
  // The fields of the base were made first: Tab goes as the rows are seen.
  QWidget* Prev = edtSSID;
  // Chains each widget to the one before it. edtIP is hidden but stays in the chain; Qt does not
  // give focus to hidden widgets, so Tab skips it.
  for (QWidget* W : std::initializer_list<QWidget*>{edtPassword, chbDHCP, edtIP, edtMask,
                                                    edtGateway, edtDNS, edtPort}) {
    setTabOrder(Prev, W);
    Prev = W;
  }
}

// Wi-Fi addresses are read as text from fields 2..5 of table 22 rather than as octets from table
// 16; the hidden edtIP is filled too, so that Next can write it back.
void TfmWiFiParams::Activate() {
  IDriver& D = SharedDriver();
  WithDriver(D, [&] {
    edtSSID->setText(ReadTableStr(D, kInterfaces, 1, 7));
    edtPassword->setText(ReadTableStr(D, kInterfaces, 1, 8));
    chbDHCP->setChecked(ReadTableInt(D, kWiFi, 1, 1) == 0);
    UpdateEnabled();
    edtIP->setText(ReadTableStr(D, kWiFi, 1, 2));
    edtMask->setText(ReadTableStr(D, kWiFi, 1, 3));
    edtGateway->setText(ReadTableStr(D, kWiFi, 1, 4));
    edtDNS->setText(ReadTableStr(D, kWiFi, 1, 5));
    edtPort->setText(QString::number(ReadTableInt(D, kInterfaces, 1, 4)));
  });
}

// Under a static address, edtIP's text goes back as it was read, while the mask, gateway and DNS
// pass through AddressText. Under DHCP, fields 2..5 of table 22 are left as they are, and the
// controller is not updated.
void TfmWiFiParams::Next() {
  IDriver& D = SharedDriver();
  const int Port = PortOfField(edtPort->text());
  const bool DHCP = UsesDHCP();
  QString Mask, Gateway, DNS;
  if (!DHCP) {
    Mask = edtMask->AddressText();
    Gateway = edtGateway->AddressText();
    DNS = edtDNS->AddressText();
  }
  WithDriver(D, [&] {
    WriteTableInt(D, kInterfaces, 1, 3, 1);
    WriteTableInt(D, kInterfaces, 1, 6, 1);
    WriteTableStr(D, kInterfaces, 1, 7, edtSSID->text());
    WriteTableStr(D, kInterfaces, 1, 8, edtPassword->text());
    if (DHCP) {
      WriteTableInt(D, kWiFi, 1, 1, 0);
    } else {
      WriteTableInt(D, kWiFi, 1, 1, 1);
      WriteTableStr(D, kWiFi, 1, 2, edtIP->text());
      WriteTableStr(D, kWiFi, 1, 3, Mask);
      WriteTableStr(D, kWiFi, 1, 4, Gateway);
      WriteTableStr(D, kWiFi, 1, 5, DNS);
    }
    WriteTableInt(D, kInterfaces, 1, 9, 0);
    WriteTableInt(D, kInterfaces, 1, 4, Port);
  });
  // No page follows: the wizard stays here (Home leads back to the start).
  Dialogs().ShowMessage(this, LabelText(Text(_("Настройки WiFi успешно записаны.\nПерезагрузите "
                                               "устройство и нажмите \"ОК\""))));
}

// The connection pages in the window: the port type with the driver's
// password, the network type, and the exact table writes of the Ethernet,
// RNDIS and Wi-Fi pages.

#include <gmock/gmock.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "kestrel/framework/fmuCheckLAN.h"
#include "kestrel/pages/fmuNetParams.h"
#include "kestrel/pages/fmuSearchDevice.h"
#include "kestrel/pages/fmuSelectPortType.h"
#include "kestrel/pages/fmuTCPParams.h"
#include "tests/kestrel/WizardFixture.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using TAnswer = TRecordingDriver::TAnswer;

namespace {

// Builds a successful answer (code 0) carrying one integer field value. Scripted ReadTable answers
// are consumed in the order the page reads its fields.
TAnswer Int(qint64 V) {
  return TAnswer(0, {{TPropertyId::ValueOfFieldInteger, V}});
}
TAnswer Str(const char* V) {
  return TAnswer(0, {{TPropertyId::ValueOfFieldString, QString::fromUtf8(V)}});
}

// "table.row.field=value" of every WriteTable, with the cell last set before
// it; text values in quotes.
std::vector<std::string> Writes(const TRecordingDriver& D) {
  std::vector<std::string> Out;
  // Table, Row and Field persist across calls because a WriteTable call may carry only the value.
  // Its cell comes from settings recorded with an earlier call, such as the GetFieldStruct that
  // WriteTableInt makes first.
  QVariant Table, Row, Field;
  for (const auto& Call : D.Calls()) {
    // Reset for every call, so a write whose call sets no value prints an empty right-hand side
    // rather than the previous one.
    QString Value;
    for (const auto& S : Call.Settings) {
      if (S.Property == TPropertyId::TableNumber) Table = S.Value;
      if (S.Property == TPropertyId::RowNumber) Row = S.Value;
      if (S.Property == TPropertyId::FieldNumber) Field = S.Value;
      if (S.Property == TPropertyId::ValueOfFieldInteger) Value = S.Value.toString();
      // Strings are quoted and integers bare, so "21.1.4=7778" and "21.1.4=\"7778\"" tell an
      // integer write from a decimal-text write.
      if (S.Property == TPropertyId::ValueOfFieldString) Value = u'"' + S.Value.toString() + u'"';
    }
    // Non-write calls are skipped only after their settings were folded in, which is how a cell
    // set with one call reaches the write that follows.
    if (Call.Method != TMethodId::WriteTable) continue;
    Out.push_back(QStringLiteral("%1.%2.%3=%4")
                      .arg(Table.toInt())
                      .arg(Row.toInt())
                      .arg(Field.toInt())
                      .arg(Value)
                      .toStdString());
  }
  return Out;
}

class ConnectionPagesTest : public WizardFixture {
 protected:
  void SetUp() override {
    WizardFixture::SetUp();
    // Nothing of the machine is searched or listened to.
    Page<TfmSearchDevice>("TfmSearchDevice")->SetPortSources({});
    Page<TfmTCPParams>("TfmTCPParams")->SetAnnouncementPort(0);
  }
  // Table 16 and the port as the Ethernet and RNDIS pages read them.
  void ScriptStaticEthernet(bool WithDHCPField, int DHCPField = 1) {
    // The DHCP field is answered first because the Ethernet page reads it before the address. A
    // value of 1 leaves chbDHCP unchecked and 0 checks it, as the two Ethernet tests show. RNDIS
    // passes false because its page reads no such field.
    if (WithDHCPField) FShared->Script(TMethodId::ReadTable, Int(DHCPField));
    for (qint64 V : {192, 168, 1, 50, 192, 168, 1, 1, 255, 255, 255, 0, 8, 8, 8, 8, 7778})
      FShared->Script(TMethodId::ReadTable, Int(V));
  }

  const std::vector<std::string> kStaticWrites = {
      "16.1.3=10", "16.1.4=0",  "16.1.5=0",    "16.1.6=7",    "16.1.7=10",   "16.1.8=0",
      "16.1.9=0",  "16.1.10=1", "16.1.11=255", "16.1.12=255", "16.1.13=255", "16.1.14=0"};
  // Changes only IP, gateway and mask, so DNS and port stay as read and the expected writes can be
  // built from kStaticWrites.
  void TypeStaticAddress(TNetworkPage& P) {
    P.edtIP->setText(QStringLiteral("10.0.0.7"));
    P.edtGateway->setText(QStringLiteral("10.0.0.1"));
    P.edtMask->setText(QStringLiteral("255.255.255.0"));
  }
};

TEST_F(ConnectionPagesTest, PortTypeSetsThePasswordsAndTheWayToTheKKT) {
  // The page shows the driver's current admin password when it opens.
  FShared->Preset(TPropertyId::SysAdminPassword, 4321);
  auto* P = Show<TfmSelectPortType>("TfmSelectPortType");
  EXPECT_EQ(FMain->pnlTop->text(), QStringLiteral("Выберите тип подключения к ККТ"));
  EXPECT_EQ(P->edtPassword->text(), QStringLiteral("4321"));
  EXPECT_EQ(P->lbPortType->currentRow(), 0);
  ASSERT_EQ(P->lbPortType->count(), 2);
  EXPECT_EQ(P->lbPortType->item(1)->text(), QStringLiteral("TCP (Ethernet, WiFi, RNDIS)"));

  // Next parses this text and stores it as both the admin password and the operating password.
  P->edtPassword->setText(QStringLiteral("1234"));
  FMain->Next();
  EXPECT_EQ(CurrentClass(), QStringLiteral("TfmSearchDevice"));
  EXPECT_EQ(FShared->SysAdminPassword(), 1234);
  EXPECT_EQ(FShared->Password(), 1234);
  EXPECT_TRUE(Controller().IsComConnection);

  FMain->Prev();
  EXPECT_EQ(CurrentClass(), QStringLiteral("TfmSelectPortType"));
  // Row 1 is the TCP entry: it leads to the TCP parameters page and clears IsComConnection, where
  // row 0 led to the device search with it set.
  P->lbPortType->setCurrentRow(1);
  FMain->Next();
  EXPECT_EQ(CurrentClass(), QStringLiteral("TfmTCPParams"));
  EXPECT_FALSE(Controller().IsComConnection);

  FMain->Prev();
  // An empty password fails the integer parse. Next keeps the page, shows exactly one error and
  // leaves the driver's password at the last accepted 1234.
  P->edtPassword->clear();
  FMain->Next();
  EXPECT_EQ(CurrentClass(), QStringLiteral("TfmSelectPortType"));
  EXPECT_EQ(FDialogs.Errors,
            QStringList(QStringLiteral("\"\" не является допустимым целым значением")));
  EXPECT_EQ(FShared->SysAdminPassword(), 1234);
}

TEST_F(ConnectionPagesTest, NetworkTypeChoosesThePage) {
  struct TCase {
    int Row;
    const char* Next;
    bool IsRNDIS;
  };
  auto* P = Show<TfmSelectNetType>("TfmSelectNetType");
  EXPECT_EQ(P->lbNetType->currentRow(), 0);
  for (const TCase& C : {TCase{0, "TfmEthernetParams", false}, TCase{1, "TfmWiFiParams", false},
                         TCase{2, "TfmRNDISParams", true}}) {
    // Preset to the opposite of the expected value, so each round proves that Next sets IsRNDIS
    // rather than it being left over from the previous row.
    Controller().IsRNDIS = !C.IsRNDIS;
    P->lbNetType->setCurrentRow(C.Row);
    // The page's own Next is called, and only the controller's fields are checked: the row as
    // NetType, the RNDIS flag and the next page's class.
    P->Next();
    EXPECT_EQ(Controller().NetType, C.Row);
    EXPECT_EQ(Controller().IsRNDIS, C.IsRNDIS);
    EXPECT_EQ(Controller().NextPageClass, QLatin1String(C.Next));
  }
}

TEST_F(ConnectionPagesTest, EthernetStaticAddress) {
  ScriptStaticEthernet(true);
  auto* P = Show<TfmEthernetParams>("TfmEthernetParams");
  EXPECT_FALSE(P->chbDHCP->isChecked());
  EXPECT_EQ(P->edtIP->text(), QStringLiteral("192.168.1.50"));
  EXPECT_EQ(P->edtGateway->text(), QStringLiteral("192.168.1.1"));
  EXPECT_EQ(P->edtMask->text(), QStringLiteral("255.255.255.0"));
  EXPECT_EQ(P->edtDNS->text(), QStringLiteral("8.8.8.8"));
  EXPECT_EQ(P->edtPort->text(), QStringLiteral("7778"));
  EXPECT_TRUE(P->edtIP->isEnabled());
  EXPECT_TRUE(P->edtDNS->isReadOnly());  // never written: not editable
  EXPECT_EQ(FShared->MethodNames().back(), "Disconnect");

  TypeStaticAddress(*P);
  P->edtPort->setText(QStringLiteral("7779"));
  // Drops the reads made on showing, so Writes sees only what Next does.
  FShared->ForgetCalls();
  P->Next();
  // Table 21 fields 3 and 6 come first, then the DHCP flag 16.1.1=1 for a static address, the
  // twelve octets, the typed port in 21.1.4, and 21.1.9=0 last. The RNDIS page writes 1 to 21.1.9
  // instead.
  std::vector<std::string> Want = {"21.1.3=1", "21.1.6=0", "16.1.1=1"};
  Want.insert(Want.end(), kStaticWrites.begin(), kStaticWrites.end());
  Want.insert(Want.end(), {"21.1.4=7779", "21.1.9=0"});
  EXPECT_THAT(Writes(*FShared), ElementsAreArray(Want));
  EXPECT_EQ(FShared->MethodNames().back(), "Disconnect");
  EXPECT_EQ(Controller().IP, QStringLiteral("10.0.0.7"));
  EXPECT_EQ(Controller().TCPPort, 7779);
  EXPECT_FALSE(Controller().DHCP);
  EXPECT_EQ(Controller().NextPageClass, QStringLiteral("TfmCheckEthernet"));
  EXPECT_EQ(FDialogs.Messages,
            QStringList(QStringLiteral("Настройки Ethernet успешно записаны.\nПерезагрузите "
                                       "устройство и нажмите \"ОК\"")));
}

TEST_F(ConnectionPagesTest, EthernetWithDHCPWritesNoAddress) {
  // DHCP field 0: the page opens with chbDHCP checked and the address fields and their labels
  // disabled.
  ScriptStaticEthernet(true, 0);
  auto* P = Show<TfmEthernetParams>("TfmEthernetParams");
  EXPECT_TRUE(P->chbDHCP->isChecked());
  for (QWidget* W : std::initializer_list<QWidget*>{P->edtIP, P->edtMask, P->edtGateway, P->edtDNS,
                                                    P->lblIP, P->lblDNS})
    EXPECT_FALSE(W->isEnabled());
  P->chbDHCP->setChecked(false);
  EXPECT_TRUE(P->edtIP->isEnabled());
  P->chbDHCP->setChecked(true);
  P->edtIP->setText(QStringLiteral("1.2"));  // not looked at with DHCP
  // Preset so the check after Next shows that, with DHCP, the controller's IP is left as it was.
  Controller().IP = QStringLiteral("10.9.9.9");
  FShared->ForgetCalls();
  P->Next();
  // With DHCP, only the flag 16.1.1=0 sits between the table 21 writes. No octet is written, and
  // the port is the 7778 read on showing.
  EXPECT_THAT(Writes(*FShared),
              ElementsAre("21.1.3=1", "21.1.6=0", "16.1.1=0", "21.1.4=7778", "21.1.9=0"));
  EXPECT_EQ(Controller().IP, QStringLiteral("10.9.9.9"));
  EXPECT_TRUE(Controller().DHCP);
}

TEST_F(ConnectionPagesTest, WrongEntriesAreRefusedBeforeAnyWrite) {
  struct TCase {
    const char* IP;
    const char* Mask;
    const char* Port;
    const char* Error;
  };
  const TCase Cases[] = {
      {"10.0.0.7", "255.255.255.0", "", "Порт должен быть числом от 1 до 65535"},
      {"10.0.0.7", "255.255.255.0", "0", "Порт должен быть числом от 1 до 65535"},
      {"10.0.0.7", "255.255.255.0", "65536", "Порт должен быть числом от 1 до 65535"},
      {"10.0.0", "255.255.255.0", "7778", "Неверный IP адрес: 10.0.0"},
      {"10.0.0.7", "255.255.255.256", "7778", "Неверный IP адрес: 255.255.255.256"},
  };
  for (const char* Class : {"TfmEthernetParams", "TfmRNDISParams"}) {
    auto* P = Show<TNetworkPage>(Class);
    // The RNDIS page has no DHCP checkbox, so the pointer is null there.
    if (P->chbDHCP) P->chbDHCP->setChecked(false);
    for (const TCase& C : Cases) {
      FDialogs.Errors.clear();
      FShared->ForgetCalls();
      TypeStaticAddress(*P);
      P->edtIP->setText(QString::fromUtf8(C.IP));
      P->edtMask->setText(QString::fromUtf8(C.Mask));
      P->edtPort->setText(QString::fromUtf8(C.Port));
      // Pointing CurrentPage at P before Next lets the equality after it show that the refusal
      // kept the page.
      Controller().CurrentPage = P;
      FMain->Next();
      EXPECT_EQ(Controller().CurrentPage, P) << Class;
      EXPECT_EQ(FDialogs.Errors, QStringList(QString::fromUtf8(C.Error))) << Class << C.Port;
      // Validation runs before the driver is touched: no call at all is recorded, not even a read.
      EXPECT_TRUE(FShared->Calls().empty()) << Class << C.Port;
    }
  }
}

TEST_F(ConnectionPagesTest, AFailedWriteStopsTheSequenceAndDisconnects) {
  ScriptStaticEthernet(true);
  auto* P = Show<TfmEthernetParams>("TfmEthernetParams");
  FShared->ForgetCalls();
  // Two writes succeed and the third fails, so the sequence stops after 16.1.1. The failing write
  // is still recorded, which is why Writes lists three entries.
  FShared->Script(TMethodId::WriteTable, TAnswer(0));
  FShared->Script(TMethodId::WriteTable, TAnswer(0));
  FShared->Script(TMethodId::WriteTable, TAnswer(-1, {}, QStringLiteral("Нет связи")));
  FMain->Next();
  EXPECT_EQ(Controller().CurrentPage, P);
  EXPECT_EQ(FDialogs.Errors, QStringList(QStringLiteral("Ошибка -1, Нет связи")));
  EXPECT_THAT(Writes(*FShared), ElementsAre("21.1.3=1", "21.1.6=0", "16.1.1=1"));
  EXPECT_EQ(FShared->MethodNames().back(), "Disconnect");
  EXPECT_TRUE(FDialogs.Messages.isEmpty());
}

TEST_F(ConnectionPagesTest, RNDISWritesAndTheLinkCheckUsesTheTypedAddress) {
  ScriptStaticEthernet(false);
  // Row 2 is RNDIS. The main window's Next then shows the RNDIS page, which reads the scripted
  // table 16 values.
  Show<TfmSelectNetType>("TfmSelectNetType")->lbNetType->setCurrentRow(2);
  FMain->Next();
  auto* P = Page<TfmRNDISParams>("TfmRNDISParams");
  ASSERT_EQ(Controller().CurrentPage, P);
  EXPECT_EQ(P->chbDHCP, nullptr);
  EXPECT_EQ(P->edtIP->text(), QStringLiteral("192.168.1.50"));
  TypeStaticAddress(*P);
  FShared->ForgetCalls();
  FMain->Next();
  std::vector<std::string> Want = {"21.1.3=1", "21.1.6=0", "16.1.1=1"};
  Want.insert(Want.end(), kStaticWrites.begin(), kStaticWrites.end());
  // The same writes as the static Ethernet case, except 21.1.9=1 and the port left at the 7778
  // read.
  Want.insert(Want.end(), {"21.1.4=7778", "21.1.9=1"});
  EXPECT_THAT(Writes(*FShared), ElementsAreArray(Want));
  EXPECT_EQ(FDialogs.Messages,
            QStringList(QStringLiteral("Настройки RNDIS успешно записаны.\nПерезагрузите "
                                       "устройство и нажмите \"ОК\"")));
  // The link check connects to the address typed here, without reading table 16.
  auto* Check = Page<TfmCheckLAN>("TfmCheckRNDIS");
  ASSERT_EQ(Controller().CurrentPage, Check);
  // Polls until Next is enabled before the status text is read.
  ASSERT_TRUE(WaitFor([this] { return FMain->btnNext->isEnabled(); }));
  EXPECT_EQ(Check->lblStatus->text(),
            QStringLiteral("Связь успешно установлена: 10.0.0.7:7778\nНажмите \"Далее\""));
}

TEST_F(ConnectionPagesTest, WiFiWritesAndStaysOnThePage) {
  struct TCase {
    int DHCPField;
    std::vector<std::string> Writes;
  };
  // The answers are SSID, password, DHCP field, four address strings and the port. With DHCP field
  // 1 the four strings go back to table 22 fields 2 to 5 in the order read; with 0 only 22.1.1=0
  // is written. Both cases end with 21.1.9=0 and then the port, written last, unlike Ethernet.
  const TCase Cases[] = {
      {1,
       {"21.1.3=1", "21.1.6=1", "21.1.7=\"Касса\"", "21.1.8=\"secret\"", "22.1.1=1",
        "22.1.2=\"192.168.0.20\"", "22.1.3=\"255.255.255.0\"", "22.1.4=\"192.168.0.1\"",
        "22.1.5=\"192.168.0.2\"", "21.1.9=0", "21.1.4=7778"}},
      {0,
       {"21.1.3=1", "21.1.6=1", "21.1.7=\"Касса\"", "21.1.8=\"secret\"", "22.1.1=0", "21.1.9=0",
        "21.1.4=7778"}},
  };
  for (const TCase& C : Cases) {
    // Cleared each round because each round expects exactly one message.
    FDialogs.Messages.clear();
    for (const TAnswer& A :
         {Str("Касса"), Str("secret"), Int(C.DHCPField), Str("192.168.0.20"), Str("255.255.255.0"),
          Str("192.168.0.1"), Str("192.168.0.2"), Int(7778)})
      FShared->Script(TMethodId::ReadTable, A);
    auto* NetType = Show<TfmSelectNetType>("TfmSelectNetType");
    NetType->lbNetType->setCurrentRow(1);
    FMain->Next();
    auto* P = Page<TfmWiFiParams>("TfmWiFiParams");
    ASSERT_EQ(Controller().CurrentPage, P);
    EXPECT_EQ(FMain->pnlTop->text(), QStringLiteral("Настройки подключения WiFi"));
    EXPECT_EQ(P->edtSSID->text(), QStringLiteral("Касса"));
    EXPECT_TRUE(P->edtIP->isHidden());
    // The mask field is enabled for field value 1 and disabled for 0.
    EXPECT_EQ(P->edtMask->isEnabled(), C.DHCPField != 0);
    FShared->ForgetCalls();
    FMain->Next();
    EXPECT_THAT(Writes(*FShared), ElementsAreArray(C.Writes));
    EXPECT_EQ(FDialogs.Messages,
              QStringList(QStringLiteral("Настройки WiFi успешно записаны.\nПерезагрузите "
                                         "устройство и нажмите \"ОК\"")));
    // After writing, the Wi-Fi page stays in place, with the net type page still as its previous
    // page.
    EXPECT_EQ(Controller().CurrentPage, P);
    EXPECT_EQ(P->PrevPage, NetType);
  }
}

}  // namespace

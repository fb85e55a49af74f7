#pragma once
// The TCP page: networked KKTs announce themselves over UDP and are listed;
// the operator chooses one or types its address and tests the connection.

#include "kestrel/framework/ParamPage.h"
#include "kestrel/pages/TCPDeviceSearch.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTreeWidget;

class TfmTCPParams : public TParamPage {
  Q_OBJECT

 public:
  explicit TfmTCPParams(QWidget* Parent = nullptr);
  ~TfmTCPParams() override;

  void Activate() override;
  void Next() override;
  void Prev() override;
  void Home() override;
  void CloseEvent() override;

  // "Проверить связь c ККТ": the shared driver reaches the KKT over TCP.
  void CheckConnection();

  // Tests: the UDP port listened on (0: any free port).
  void SetAnnouncementPort(int Port) { FAnnouncementPort = Port; }
  TTCPDeviceSearch& Discovery() { return *FDiscovery; }

  QTreeWidget* lvDevices = nullptr;
  QLineEdit* edtAddress = nullptr;
  QLineEdit* edtPort = nullptr;
  QPushButton* btnCheck = nullptr;
  QLabel* lblInfo = nullptr;
  QLabel* lblStatus = nullptr;
  QProgressBar* pbAnimation = nullptr;

 private:
  void Found(const TTCPDeviceItem& Item);
  void StopDiscovery();

  TTCPDeviceSearch* FDiscovery = nullptr;
  int FAnnouncementPort = kAnnouncementPort;
};

// The port of a connection page's port field: 1 to 65535, else the error
// "Порт должен быть числом от 1 до 65535".
int PortOfField(const QString& Text);

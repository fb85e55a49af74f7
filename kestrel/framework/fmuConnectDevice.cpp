/*
 * Makes sure the shared driver exists and is recent enough before the wizard may go on. Activate
 * creates the driver on the controller the first time, with OFD exchange suspended. When the
 * driver is missing or older than kMinDriverVersion, it shows a red warning and disables Next.
 * Next asks the page graph for the following page.
 */
#include "kestrel/framework/fmuConnectDevice.h"
#include "kestrel/framework/PageGraph.h"

#include <QLabel>
#include <QVBoxLayout>

#include "common/text/Intl.h"
#include "kestrel/framework/Controller.h"
#include "kestrel/framework/KestrelError.h"
#include "kestrel/framework/fmuCheckLAN.h"

TfmConnectDevice::TfmConnectDevice(QWidget* Parent) : TParamPage(Parent) {
  auto* Intro = new QLabel(
      Text(_("Подключите ККТ к компьютеру и включите её питание.\nНажмите \"Далее\", чтобы "
             "выбрать тип подключения.")),
      this);
  Intro->setWordWrap(true);
  lblInfo = new QLabel(this);
  lblInfo->setObjectName(QStringLiteral("lblInfo"));
  lblInfo->setWordWrap(true);
  lblInfo->setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold;"));
  // Hidden until Activate finds a problem with the driver.
  lblInfo->hide();
  auto* Layout = new QVBoxLayout(this);
  Layout->addWidget(Intro);
  Layout->addWidget(lblInfo);
  Layout->addStretch(1);
}

void TfmConnectDevice::Activate() {
  TController& C = Controller();
  // Hidden again on each visit, so an earlier warning goes away once the driver is fine.
  lblInfo->hide();
  const QString MinVersion = kMinDriverVersion.ToText();
  if (!C.Driver) {
    // Created only when the controller has none, and kept there for later pages.
    C.Driver = CreateDriver();
    if (C.Driver) C.Driver->SetOFDExchangeSuspended(true);
  }
  if (!C.Driver) {
    lblInfo->setText(
        LabelText(Text(_("Внимание! Не установлен драйвер ФР\nДля корректной работы "
                         "установите драйвер версии не ниже %1 и перезапустите приложение"))
                      .arg(MinVersion)));
    // Without a driver both Next and the driver settings button are disabled.
    C.EnableNext(false);
    C.EnableSettings(false);
    lblInfo->show();
    return;
  }
  if (DriverVersionOf(*C.Driver) < kMinDriverVersion) {
    lblInfo->setText(
        LabelText(Text(_("Внимание! Установленная версия драйвера ФР меньше "
                         "минимальной\nДля корректной работы необходима версия не ниже %1"))
                      .arg(MinVersion)));
    lblInfo->show();
    // An old driver leaves the settings button as it is and blocks only Next.
    C.EnableNext(false);
    return;
  }
  // Enabled explicitly, since an earlier visit may have disabled it.
  C.EnableNext(true);
}

void TfmConnectDevice::Next() {
  GoNext("TfmConnectDevice");
}

/*
 * Lets the user pick the job for the KKT found earlier. Activate resets the registration
 * parameters, fills the list with the job types and shows the device's name and serial. When
 * ReadJobChoice reports OFD as enabled, it adds the last entry of the OFD list and records that in
 * RegParams. Next hands the selected row to ApplyWorkType.
 */
#include "kestrel/framework/fmuSelectWorkType.h"

#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include "common/text/Intl.h"
#include "kestrel/framework/Controller.h"
#include "kestrel/framework/Dialogs.h"
#include "kestrel/framework/DriverHelpers.h"
#include "kestrel/framework/FiscalGuard.h"
#include "kestrel/framework/JobChoice.h"
#include "kestrel/framework/KestrelError.h"
#include "kestrel/framework/PageGraph.h"

TfmSelectWorkType::TfmSelectWorkType(QWidget* Parent) : TParamPage(Parent) {
  lblDevice = new QLabel(this);
  lblDevice->setObjectName(QStringLiteral("lblDevice"));
  lblDevice->setWordWrap(true);
  lbWorkType = new QListWidget(this);
  lbWorkType->setObjectName(QStringLiteral("lbWorkType"));
  auto* Layout = new QVBoxLayout(this);
  Layout->addWidget(lblDevice);
  Layout->addWidget(lbWorkType, 1);
  // A double click goes through the controller's Next, so the same page hooks run as for the
  // button.
  connect(lbWorkType, &QListWidget::itemDoubleClicked, this, [] { Controller().Next(); });
}

void TfmSelectWorkType::Activate() {
  TController& C = Controller();
  // Set on every activation, so Back from here leads to the connection page whichever page was
  // shown before.
  PrevPage = C.FindPageByClass(QStringLiteral("TfmConnectDevice"));
  C.ClearRegParams();
  lbWorkType->clear();
  lbWorkType->addItems(WorkTypeItems(false));
  // Row 0 is selected, so Next always has a current row.
  lbWorkType->setCurrentRow(0);
  lbWorkType->setFocus();
  lblDevice->setText(C.KKTName + Text(_(", зав. номер ")) + C.KKTSN);
  // Reset before the driver is read, so with no driver the OFD job stays off.
  C.RegParams.OFDEnabled = false;
  IDriver* D = C.Driver.get();
  if (!D) return;
  const TJobChoice Choice = ReadJobChoice(*D, FiscalGuard());
  if (Choice.OFDEnabled) {
    lbWorkType->addItem(WorkTypeItems(true).last());
    C.RegParams.OFDEnabled = true;
  }
  // A fiscal step that an earlier start left unknown is told before any job.
  if (!Choice.Told.isEmpty())
    Dialogs().Tell(this, Text(_("Внимание")), Choice.Told.join(QStringLiteral("\n\n")), TBoxIcon::Warning);
}

void TfmSelectWorkType::Next() {
  ApplyWorkType(Controller(), lbWorkType->currentRow());
}

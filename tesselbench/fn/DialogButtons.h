#pragma once
// OK (the default) and Cancel at the bottom of a dialog, named for tests and
// assistive tools, accepting and rejecting it.

#include <QBoxLayout>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>

inline void AddOkCancelButtons(QDialog* Dialog, QBoxLayout* Layout) {
  auto* Buttons =
      new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Dialog);
  Buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btnOK"));
  Buttons->button(QDialogButtonBox::Ok)->setDefault(true);
  Buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btnCancel"));
  QObject::connect(Buttons, &QDialogButtonBox::accepted, Dialog, &QDialog::accept);
  QObject::connect(Buttons, &QDialogButtonBox::rejected, Dialog, &QDialog::reject);
  Layout->addWidget(Buttons);
}

/*
 * Builds a dialog with two spin boxes for the first and last document numbers. Each box keeps the
 * last value it accepted. When an edit would put the first number above the last, or the last
 * below the first, the box reverts to that value. QuerySelectFNDocumentRange runs the dialog
 * modally and returns the values the two boxes hold at the end.
 */
#include "tesselbench/fn/fmuSelectFNDocumentRange.h"

#include "tesselbench/fn/DialogButtons.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "common/keys/Keyboard.h"
#include "common/text/Intl.h"
#include "tesselbench/shell/Dialogs.h"

namespace {

QString Tr(const char* Text) {
  return QString::fromUtf8(_(Text));
}

}  // namespace

TfmSelectFNDocumentRange::TfmSelectFNDocumentRange(int Available, QWidget* Parent)
    : TBaseForm(Parent), FFirst(new QSpinBox(this)), FLast(new QSpinBox(this)) {
  setObjectName(QStringLiteral("fmSelectFNDocumentRange"));
  setWindowTitle(Tr(N_("Выберите диапазон документов")));
  auto* Layout = new QVBoxLayout(this);
  auto* Info = new QLabel(Tr(N_("В ФН доступно ")) + QString::number(Available) + Tr(N_(" документов")),
                          this);
  Info->setObjectName(QStringLiteral("lblAvailable"));
  Layout->addWidget(Info);
  auto* Form = new QFormLayout();
  Layout->addLayout(Form);
  FFirst->setObjectName(QStringLiteral("udFirst"));
  FLast->setObjectName(QStringLiteral("udLast"));
  // An Available of 0 or less still gives the range 1..1, so each box always holds a legal value.
  for (QSpinBox* Box : {FFirst, FLast}) Box->setRange(1, std::max(1, Available));
  FFirstValue = 1;
  FLastValue = std::max(1, Available);
  FFirst->setValue(FFirstValue);
  FLast->setValue(FLastValue);
  Form->addRow(Tr(N_("Номер первого документа:")), FFirst);  // the label is its buddy
  Form->addRow(Tr(N_("Номер последнего документа:")), FLast);
  // Signals are blocked while the value is reverted, so the revert does not re-enter this handler.
  // FFirstValue changes only when a value is accepted.
  connect(FFirst, &QSpinBox::valueChanged, this, [this](int Value) {
    if (Value > FLast->value()) {
      const QSignalBlocker Block(FFirst);
      FFirst->setValue(FFirstValue);
      return;
    }
    FFirstValue = Value;
  });
  // This mirrors the handler for the first box. For example, with first 5 and last 9, typing 3
  // into the last box puts it back to 9.
  connect(FLast, &QSpinBox::valueChanged, this, [this](int Value) {
    if (Value < FFirst->value()) {
      const QSignalBlocker Block(FLast);
      FLast->setValue(FLastValue);
      return;
    }
    FLastValue = Value;
  });
  AddOkCancelButtons(this, Layout);
  varkon::AddMnemonicsInside(this);
}

bool QuerySelectFNDocumentRange(QWidget* Parent, int Available, int& First, int& Last) {
  // The dialog lives on the stack, so its boxes are still valid when the values are read after
  // ShowModal.
  TfmSelectFNDocumentRange Dialog(Available, Parent);
  Dialogs().ShowModal(&Dialog);
  First = Dialog.First()->value();
  Last = Dialog.Last()->value();
  return Dialog.result() == QDialog::Accepted;
}

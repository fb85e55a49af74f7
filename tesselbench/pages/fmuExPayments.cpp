/*
 * Builds the "Доп. типы оплаты" dialog: one edit per payment type from First to Last, each named
 * edtSummN and labelled "Сумма N:", plus an OK button. After the edits exist, the constructor
 * restores their text from the settings and converts each into an amount. Confirm converts them
 * again and keeps the result only if every field converts. The destructor saves the edits back.
 * Each of the two dialog kinds is kept in its own function-local static pointer: it is created on
 * first request and destroyed, and so saved, by FreeExPaymentsDialogs.
 */
#include "tesselbench/pages/fmuExPayments.h"

#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

#include "common/keys/Keyboard.h"
#include "common/text/Intl.h"
#include "tesselbench/shell/Dialogs.h"
#include "tesselbench/shell/Settings.h"
#include "tesselbench/shell/TextValues.h"

namespace {

QString Tr(const char* Id) {
  return QString::fromUtf8(_(Id));
}

std::unique_ptr<TfmExPayments>& SharedExPayments() {
  static std::unique_ptr<TfmExPayments> Dialog;
  return Dialog;
}

std::unique_ptr<TfmExPayments2>& SharedExPayments2() {
  static std::unique_ptr<TfmExPayments2> Dialog;
  return Dialog;
}

}  // namespace

TfmExPayments::TfmExPayments(int First, int Last, const QString& ObjectName, QWidget* Parent)
    : TBaseForm(Parent), FFirst(First), FLast(Last) {
  // Set before LoadBenchControls runs, since the saved values are keyed by this object name, e.g.
  // "fmExPayments2.edtSumm5".
  setObjectName(ObjectName);
  setWindowTitle(Tr("Доп. типы оплаты"));
  auto* Layout = new QVBoxLayout(this);
  auto* Form = new QFormLayout();
  Layout->addLayout(Form);
  for (int Type = First; Type <= Last; ++Type) {
    auto* Edit = new QLineEdit(QStringLiteral("0"), this);
    Edit->setObjectName(QStringLiteral("edtSumm%1").arg(Type));
    Form->addRow(Tr("Сумма %1:").arg(Type), Edit);
    FFields.push_back(Edit);
  }
  auto* Ok = new QPushButton(Tr("OK"), this);
  Ok->setObjectName(QStringLiteral("btnOK"));
  Ok->setDefault(true);
  Layout->addWidget(Ok, 0, Qt::AlignRight);
  connect(Ok, &QPushButton::clicked, this, &TfmExPayments::Confirm);
  varkon::AddMnemonicsInside(this);

  LoadBenchControls(this);
  // A damaged saved amount must not keep the program from starting: that
  // field goes back to 0.
  FAmounts.assign(FFields.size(), TMoney());
  for (size_t I = 0; I < FFields.size(); ++I) {
    try {
      FAmounts[I] = ConvertField(I);
    } catch (const EUserError&) {
      FFields[I]->setText(QStringLiteral("0"));
    }
  }
}

TfmExPayments::~TfmExPayments() {
  SaveBenchControls(this);
}

TMoney TfmExPayments::Amount(int Type) const {
  // A type outside First..Last gives the default amount rather than indexing past the vector. For
  // TfmExPayments2 (First 5), type 7 maps to index 2.
  if (Type < FFirst || Type > FLast) return TMoney();
  return FAmounts[static_cast<size_t>(Type - FFirst)];
}

QLineEdit* TfmExPayments::Field(int Type) const {
  if (Type < FFirst || Type > FLast) return nullptr;
  return FFields[static_cast<size_t>(Type - FFirst)];
}

TMoney TfmExPayments::ConvertField(size_t Index) const {
  // The field name in a GetSumm message is the payment type, not the index: index 0 of
  // fmExPayments (First 3) reports as "Summ3".
  return GetSumm(FFields[Index]->text(),
                 QStringLiteral("Summ%1").arg(FFirst + static_cast<int>(Index)));
}

std::vector<TMoney> TfmExPayments::Convert() const {
  std::vector<TMoney> Amounts;
  for (size_t I = 0; I < FFields.size(); ++I) Amounts.push_back(ConvertField(I));
  return Amounts;
}

void TfmExPayments::Confirm() {
  try {
    // Convert builds the whole vector before the assignment, so one bad field leaves every
    // previously kept amount unchanged.
    FAmounts = Convert();
  } catch (const EUserError& E) {
    Dialogs().ShowError(this, E.Message());
    return;
  }
  accept();
}

TfmExPayments& ExPayments() {
  auto& Dialog = SharedExPayments();
  // Lazily created and then kept, so each call returns the same dialog and its last converted
  // amounts.
  if (!Dialog) Dialog = std::make_unique<TfmExPayments>();
  return *Dialog;
}

TfmExPayments2& ExPayments2() {
  auto& Dialog = SharedExPayments2();
  if (!Dialog) Dialog = std::make_unique<TfmExPayments2>();
  return *Dialog;
}

void FreeExPaymentsDialogs() {
  // Resetting destroys each dialog, and its destructor saves its fields. A later ExPayments call
  // would create a fresh one.
  SharedExPayments().reset();
  SharedExPayments2().reset();
}

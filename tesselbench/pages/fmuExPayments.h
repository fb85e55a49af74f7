#pragma once
// The additional-payment dialogs "Доп. типы оплаты": TfmExPayments2 holds the
// amounts of payment types 5 to 16 (the receipt page's extended close),
// TfmExPayments those of types 3 to 13 (the FN operations page). Each lives
// for the whole run of the program: created at start, it loads its fields
// from the settings (value names "fmExPayments2.edtSumm5" ...) and converts
// them; "OK" converts them again and closes; freeing it saves the fields.
// A page copies the amounts as they were last converted.

#include <QLineEdit>
#include <vector>

#include "driver/Money.h"
#include "tesselbench/shell/Page.h"

class TfmExPayments : public TBaseForm {
  Q_OBJECT
 public:
  explicit TfmExPayments(QWidget* Parent = nullptr)
      : TfmExPayments(3, 13, QStringLiteral("fmExPayments"), Parent) {}
  ~TfmExPayments() override;

  int First() const { return FFirst; }
  int Last() const { return FLast; }
  // The amount of payment type Type (First .. Last).
  TMoney Amount(int Type) const;
  QLineEdit* Field(int Type) const;

  // Converts every field; on success keeps the amounts and closes, else
  // shows the message and stays open.
  void Confirm();

 protected:
  TfmExPayments(int First, int Last, const QString& ObjectName, QWidget* Parent);

 private:
  // Every field into its amount; a field that does not convert fails with
  // the GetSumm message.
  std::vector<TMoney> Convert() const;
  TMoney ConvertField(size_t Index) const;

  int FFirst, FLast;
  std::vector<QLineEdit*> FFields;
  std::vector<TMoney> FAmounts;
};

class TfmExPayments2 : public TfmExPayments {
  Q_OBJECT
 public:
  explicit TfmExPayments2(QWidget* Parent = nullptr)
      : TfmExPayments(5, 16, QStringLiteral("fmExPayments2"), Parent) {}
};

// The program's two dialogs, created on first use (the program's entry
// creates them at start); FreeExPaymentsDialogs saves and frees them.
TfmExPayments& ExPayments();
TfmExPayments2& ExPayments2();
void FreeExPaymentsDialogs();

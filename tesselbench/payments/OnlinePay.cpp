/*
 * Builds the translated choice lists of the online payment page and drives the device through a
 * payment, a last-status read and a last-requisite read. List positions map to device codes by
 * fixed offsets: system and type are index + 1, barcode input is the index itself, and a requisite
 * index picks its code from kRequisites. The read functions reset their outputs before the device
 * call, so a failure leaves them empty.
 */
#include "tesselbench/payments/OnlinePay.h"

#include <array>

#include "common/text/Intl.h"

namespace {

// Each message id is translated when the list is built, and the items keep the given order.
QStringList Translated(std::initializer_list<const char*> Items) {
  QStringList Out;
  for (const char* Item : Items) Out << QString::fromUtf8(_(Item));
  return Out;
}

struct TRequisite {
  int Code;
  const char* Name;
};

// The codes are not contiguous (1 to 10, then 254), so a list index becomes a code through this
// table, not by arithmetic.
constexpr std::array<TRequisite, 11> kRequisites = {{
    {1, N_("ID транзакции по версии Алипей")},
    {2, N_("Способ оплаты: Алипей")},
    {3, "User login ID"},
    {4, N_("Время транзакции")},
    {5, N_("Сумма (в валюте кошелька, CNY)")},
    {6, N_("Курс конвертации")},
    {7, N_("ID транзакции на стороне магазина")},
    {8, N_("ID транзакции на стророне платежного агента")},
    {9, N_("Статус платежа в Моби")},
    {10, N_("Причина статуса")},
    {254, N_("Текст последней ошибки")},
}};

// A device-derived index is kept only if it names an existing item; e.g. OPSystem 2 gives index 1,
// which becomes -1 for the one-item system list.
int IndexIn(const QStringList& Items, int Index) {
  return Index >= 0 && Index < Items.size() ? Index : -1;
}

}  // namespace

QStringList PaymentSystemItems() {
  return Translated({N_("1 - МОБИ")});
}

QStringList TransactionTypeItems() {
  return Translated({N_("1 - Оплата (продажа)"), N_("2 - Возврат оплаты"), N_("3 - Отмена оплаты")});
}

QStringList BarcodeInputItems() {
  return Translated({N_("0 - Ручной ввод"), N_("1 - 1D штрихкод"), N_("2 - 2D штрихкод")});
}

QStringList RequisiteItems() {
  QStringList Out;
  for (const TRequisite& R : kRequisites)
    Out << QStringLiteral("%1 - %2").arg(R.Code).arg(QString::fromUtf8(_(R.Name)));
  return Out;
}

// An out-of-range index, such as -1, falls back to the first entry's code, 1.
int RequisiteCode(int Index) {
  if (Index < 0 || Index >= static_cast<int>(kRequisites.size())) return kRequisites[0].Code;
  return kRequisites[static_cast<std::size_t>(Index)].Code;
}

// Statuses 0 to 4 index Names directly; any other value keeps its number with the unknown-code
// text, e.g. "7 - Неизвестный код".
QString TransactionStatusText(int Status) {
  static const char* const Names[] = {N_("Неизвестно"), N_("Принят к проведению"),
                                      N_("Ожидание получения статуса предыдущей команды"),
                                      N_("Транзакция завершена успешно(одобрена)"),
                                      N_("Транзакция завершена неудачей(не одобрена)")};
  const QString Name = Status >= 0 && Status <= 4 ? QString::fromUtf8(_(Names[Status]))
                                                  : QString::fromUtf8(_("Неизвестный код"));
  return QStringLiteral("%1 - %2").arg(Status).arg(Name);
}

int MakeOnlinePayment(IDriver& Driver, int SystemIndex, int TypeIndex, int InputIndex, TMoney Sum,
                      const QString& PaymentId) {
  Driver.SetOPSystem(SystemIndex + 1);
  Driver.SetOPTransactionType(TypeIndex + 1);
  // The barcode list starts at code 0, so this index is passed without the + 1 used for system and
  // type.
  Driver.SetOPBarcodeInputType(InputIndex);
  Driver.SetSumm1(Sum);
  Driver.SetOPIdPayment(PaymentId);
  return Driver.OnlinePay();
}

int ReadLastPayment(IDriver& Driver, TLastPayment& Shown) {
  Shown = TLastPayment{};
  if (const int Code = Driver.OPGetLastStatus()) return Code;
  // System and type codes come back as list positions; unknown ones become -1 through IndexIn.
  Shown.SystemIndex = IndexIn(PaymentSystemItems(), Driver.OPSystem() - 1);
  Shown.TypeIndex = IndexIn(TransactionTypeItems(), Driver.OPTransactionType() - 1);
  Shown.Sum = Driver.Summ1();
  Shown.Status = TransactionStatusText(Driver.OPTransactionStatus());
  Shown.PaymentId = Driver.OPIdPayment();
  return 0;
}

int ReadLastRequisite(IDriver& Driver, int RequisiteIndex, QString& Value) {
  Value.clear();
  Driver.SetOPRequisiteNumber(RequisiteCode(RequisiteIndex));
  if (const int Code = Driver.OPGetLastRequisite()) return Code;
  Value = Driver.OPRequisiteValue();
  return 0;
}

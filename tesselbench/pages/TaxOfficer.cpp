/*
 * Puts warning confirmations in front of fiscalization and the entry of the tax officer's
 * password, and formats values the tax officer pages show. ReadTaxPasswordLock is the shared first
 * step: a failed read of the lock parameter ends in a Failed confirmation carrying the driver's
 * code and description, and a clear lock lets the caller go on without a dialog.
 */
#include "tesselbench/pages/TaxOfficer.h"

#include "common/text/Intl.h"
#include "driver/IDriver.h"

namespace {

QString Tr(const char* Id) {
  return QString::fromUtf8(_(Id));
}

constexpr int kTaxPasswordLockParam = 40;

TConfirmation Refused() {
  TConfirmation C;
  C.Outcome = TConfirmOutcome::Refused;
  return C;
}

}  // namespace

QString TConfirmation::FailureText() const {
  return Tr("Не удалось прочитать параметр модели \"Блокировка по паролю налогового "
            "инспектора\": %1, %2")
      .arg(Code)
      .arg(Description);
}

TConfirmation ReadTaxPasswordLock(IDriver& Driver, bool& Lock) {
  Lock = false;
  TConfirmation C;
  Driver.SetModelParamNumber(kTaxPasswordLockParam);
  if (const int Code = Driver.ReadModelParamValue()) {
    C.Outcome = TConfirmOutcome::Failed;
    C.Code = Code;
    C.Description = Driver.ResultCodeDescription();
    return C;
  }
  const QVariant Value = Driver.ModelParamValue();
  // Only a Bool true counts as locked; a value of any other type reads as unlocked.
  Lock = Value.typeId() == QMetaType::Bool && Value.toBool();
  return C;
}

TConfirmation ConfirmFiscalization(IDriver& Driver, const TAskWarning& Ask) {
  bool Lock = false;
  TConfirmation C = ReadTaxPasswordLock(Driver, Lock);
  if (C.Outcome != TConfirmOutcome::Go || !Lock) return C;
  if (!Ask(Tr("Внимание!"), Tr("Фискализацию аппарата нельзя отменить.\r\nВы хотите продолжить?")))
    return Refused();
  return C;
}

TConfirmation ConfirmNI(IDriver& Driver, const TAskWarning& Ask, bool TestLock) {
  if (TestLock) {
    bool Lock = false;
    TConfirmation C = ReadTaxPasswordLock(Driver, Lock);
    if (C.Outcome != TConfirmOutcome::Go || !Lock) return C;
  }
  // When the entered password already equals the driver's password there is nothing to warn about,
  // so no dialog is shown.
  if (Driver.EnteredTaxPassword() == Driver.Password()) return {};
  QString Text = Tr("Будет введен пароль налогового инспектора (%d)\r\nВ случае ошибки "
                    "принтер будет заблокирован до ввода правильного пароля.\r\nПродолжить?");
  // The message id keeps a C-style %d, so it is filled by text replacement instead of
  // QString::arg.
  Text.replace(QLatin1String("%d"), QString::number(Driver.Password()));
  if (!Ask(Tr("Внимание!"), Text)) return Refused();
  return {};
}

QString ReadBackValue(int Code, const QString& Value) {
  return Code == 0 ? Value : QString();
}

QString TextOrNotSet(const QString& Value) {
  return Value.isEmpty() ? Tr("не задан") : Value;
}

QString SKNOIdentifierHex(const QString& Identifier, QString* Why) {
  QString Hex;
  for (const QChar Ch : Identifier) {
    if (Ch.unicode() > 0xFF) {
      if (Why) *Why = Tr("Идентификатор СКНО содержит символ, который не является байтом");
      return {};
    }
    // Each character becomes two upper-case hex digits, so "A1" becomes "4131". An empty
    // identifier also gives an empty string, but leaves Why untouched.
    Hex += QStringLiteral("%1").arg(Ch.unicode(), 2, 16, QLatin1Char('0')).toUpper();
  }
  return Hex;
}

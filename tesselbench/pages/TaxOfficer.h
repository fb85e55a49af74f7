#pragma once
// The tax officer and country pages' logic without widgets: the
// confirmations asked before their buttons, and the read-outs that the
// pages turn into text.

#include <QByteArray>
#include <QString>
#include <functional>

class IDriver;

// A Yes/No question with a warning icon (No preselected); true for Yes.
using TAskWarning = std::function<bool(const QString& Title, const QString& Text)>;

enum class TConfirmOutcome {
  Go,       // go on with the button
  Refused,  // the user answered No: end without a call and without a message
  Failed    // the model's lock could not be read: say so (FailureText)
};

struct TConfirmation {
  TConfirmOutcome Outcome = TConfirmOutcome::Go;
  int Code = 0;         // the failing code of the lock test
  QString Description;  // and its description
  // "Не удалось прочитать параметр модели ...": what the page shows for Failed.
  QString FailureText() const;
};

// Does the model have the tax password lock (model parameter 40)? Reading it
// is a driver call; its failure is reported, never passed over in silence.
TConfirmation ReadTaxPasswordLock(IDriver& Driver, bool& Lock);

// The warning before a fiscalization, asked only when the model has the lock.
TConfirmation ConfirmFiscalization(IDriver& Driver, const TAskWarning& Ask);

// ConfirmNI: nothing is asked when the model lacks the lock (TestLock; "НИ 2"
// does not test it) or when EnteredTaxPassword already equals Password;
// otherwise the question with the password must be answered Yes.
TConfirmation ConfirmNI(IDriver& Driver, const TAskWarning& Ask, bool TestLock);

// A value read "whatever the code": the value after success, empty after a
// failure, so that a stale value never looks as if it had been read back.
QString ReadBackValue(int Code, const QString& Value);

// GetINN and GetRNM: an empty value shows as "не задан".
QString TextOrNotSet(const QString& Value);

// The СКНО identifier (one character per byte, as the driver gives it) as
// upper-case hexadecimal, two digits per byte, without separators; the
// bytes are kept as they are. A character beyond one byte cannot be a byte
// of the identifier: Why says so and the result is empty.
QString SKNOIdentifierHex(const QString& Identifier, QString* Why = nullptr);

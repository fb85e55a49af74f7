#pragma once
// The extended service page's raw commands, the decoding of their answers
// and the writing of one service setting.

#include <QByteArray>
#include <QString>
#include <vector>

class IDriver;

// A six-byte service command of the page.
struct TServiceCommand {
  const char* Button;  // message id of the button
  QByteArray Bytes;
};
const std::vector<TServiceCommand>& ExtendedServiceCommands();

// A decoded answer: the text to show, and whether the answer had the form
// the command gives (a malformed one shows what was wrong in Text).
struct TServiceAnswer {
  bool Ok = false;
  quint64 Value = 0;
  QString Text;
};

// "Поддержка ФН-ом ОСУ:": the answer (FE, the error byte, then the value's
// bytes, least significant first). An answer of fewer than three bytes or
// with more than eight value bytes is malformed, never a value of 0.
TServiceAnswer DecodeOsuSupport(const QByteArray& Answer);

// "Запрос версии прошивки платы": the answer from its third byte on as text
// (Windows-1251), without blanks and control characters at either end.
TServiceAnswer DecodeBoardVersion(const QByteArray& Answer);

// SetServiceTableValue: one field of row 1 of a table written with password
// 0 after GetFieldStruct; Password comes back in every case. Returns the
// first failing code, or 0.
int SetServiceTableValue(IDriver& Driver, int Table, int Field, int Value);

#pragma once
// The answer of a raw command (ExchangeBytes): TransferBytes holds the whole
// answer block as the device sent it: the command code as it stood in the
// command (one byte, or FF and a second byte), the error byte, then the
// payload. An answer with a non-zero error byte has no payload. Every caller
// reads the payload through RawAnswerPayload, so that all read it at the
// same place.

#include <QByteArray>

// The bytes after the code and the error byte; empty when there are none.
inline QByteArray RawAnswerPayload(const QByteArray& Answer) {
  if (Answer.isEmpty()) return {};
  const qsizetype CodeLength = static_cast<unsigned char>(Answer[0]) == 0xFF ? 2 : 1;
  return Answer.size() > CodeLength + 1 ? Answer.mid(CodeLength + 1) : QByteArray();
}

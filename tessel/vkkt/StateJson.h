#pragma once
// Small helpers of the virtual KKT's state file: bytes as hexadecimal or
// base64 text read back strictly, device times as ISO text.

#include <QByteArray>
#include <QDateTime>
#include <QJsonValue>
#include <QString>
#include <string>

#include "common/text/Hex.h"

namespace vkkt::state {

inline QString HexOf(const QByteArray& Bytes) {
  return QString::fromLatin1(Bytes.toHex());
}

// False for anything but pairs of hexadecimal digits.
inline bool BytesOf(const QJsonValue& Value, QByteArray& Bytes) {
  if (!Value.isString()) return false;
  const std::string Text = Value.toString().toStdString();
  const auto Decoded = varkon::HexDecodePairs(Text);
  if (!Decoded || Text.size() % 2 != 0) return false;
  Bytes = QByteArray(Decoded->data(), static_cast<qsizetype>(Decoded->size()));
  return true;
}

// Files and images as base64 text.
inline QString Base64Of(const QByteArray& Bytes) {
  return QString::fromLatin1(Bytes.toBase64());
}

// False for anything but base64 text as Base64Of writes it (padded, no
// line breaks) of at most MaxSize bytes; a text too long for that is refused
// before it is decoded.
inline bool BytesOfBase64(const QJsonValue& Value, qsizetype MaxSize, QByteArray& Bytes) {
  if (!Value.isString()) return false;
  const QString Text = Value.toString();
  if (Text.size() > (MaxSize + 2) / 3 * 4) return false;
  const QByteArray Latin = Text.toLatin1();
  const auto Decoded = QByteArray::fromBase64Encoding(
      Latin, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
  if (!Decoded || Decoded.decoded.size() > MaxSize || Base64Of(Decoded.decoded) != Text)
    return false;
  Bytes = Decoded.decoded;
  return true;
}

// Device time has no zone; an invalid time is an empty text.
inline QString TimeText(const QDateTime& Time) {
  return Time.isValid() ? Time.toString(Qt::ISODate) : QString();
}

// An empty text is an invalid time; Ok turns false for a text that is not one.
inline QDateTime TimeOf(const QJsonValue& Value, bool& Ok) {
  const QString Text = Value.toString();
  if (Text.isEmpty()) return {};
  const QDateTime Time = QDateTime::fromString(Text, Qt::ISODate);
  if (!Time.isValid()) Ok = false;
  return QDateTime(Time.date(), Time.time(), Qt::UTC);
}

}  // namespace vkkt::state

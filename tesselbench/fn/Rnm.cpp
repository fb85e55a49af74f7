#include "tesselbench/fn/Rnm.h"

#include "common/text/CodePage.h"
#include "common/text/Crc.h"

QString FitWidth(const QString& Text, int Width) {
  if (Text.size() >= Width) return Text.left(Width);
  return Text.rightJustified(Width, QLatin1Char('0'));
}

QString GenerateRnm(const QString& Number, const QString& Inn, const QString& Serial) {
  const QString Head = FitWidth(Number, 10);
  // The check runs over the characters as the device stores them, one byte each.
  const std::string Bytes =
      varkon::Utf8ToCp1251((Head + FitWidth(Inn, 12) + FitWidth(Serial, 20)).toStdString());
  const std::uint16_t Crc = varkon::Crc16Ccitt(Bytes);
  return Head + QString::number(Crc).rightJustified(6, QLatin1Char('0'));
}

/*
 * Turns fiscal document items and their values into bytes and back. Encode writes a little-endian
 * tag and length before each value, and Parse walks that layout back into items, refusing data
 * that stop inside a header or a value. The value writers and readers stand alone, and every
 * integer among them puts its lowest byte first.
 */
#include "tessel/Tlv.h"

#include <QTimeZone>
#include <cmath>
#include <stdexcept>

#include "common/text/CodePage.h"

namespace tessel::tlv {

namespace {

// Both bytes must exist; Parse checks the remaining size before each call.
std::uint16_t Get16(const QByteArray& Data, qsizetype At) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(Data[At]) |
                                    (static_cast<unsigned char>(Data[At + 1]) << 8));
}

}  // namespace

QByteArray Encode(std::uint16_t Tag, const QByteArray& Value) {
  // Keeps the size within the header's two length bytes, which UInt would otherwise cut short.
  if (Value.size() > kMaxValueLength) throw std::length_error("TLV value longer than 65535 bytes");
  QByteArray Out = UInt(Tag, 2) + UInt(static_cast<std::uint64_t>(Value.size()), 2);
  Out += Value;
  return Out;
}

QByteArray Encode(const TItem& Item) {
  return Encode(Item.Tag, Item.Value);
}

QByteArray Encode(const TItems& Items) {
  QByteArray Out;
  for (const TItem& I : Items) Out += Encode(I);
  return Out;
}

std::optional<TItems> Parse(const QByteArray& Data) {
  TItems Out;
  qsizetype Pos = 0;
  // Empty data give an empty list, not nothing; a zero-length value stays as an empty item.
  while (Pos < Data.size()) {
    if (Data.size() - Pos < kHeaderSize) return std::nullopt;
    const std::uint16_t Tag = Get16(Data, Pos);
    const qsizetype Length = Get16(Data, Pos + 2);
    Pos += kHeaderSize;
    // The header allows up to 65535 bytes, so what remains of the data is measured before mid is
    // taken.
    if (Data.size() - Pos < Length) return std::nullopt;
    Out.push_back({Tag, Data.mid(Pos, Length)});
    Pos += Length;
  }
  return Out;
}

const TItem* Find(const TItems& Items, std::uint16_t Tag) {
  for (const TItem& I : Items)
    if (I.Tag == Tag) return &I;
  return nullptr;
}

QByteArray UInt(std::uint64_t Value, int Size) {
  QByteArray Out;
  // Lowest byte first: UInt(0x1234, 3) gives 34 12 00, and any bytes beyond Size are dropped.
  for (int I = 0; I < Size; ++I) {
    Out.append(static_cast<char>(Value & 0xFF));
    Value >>= 8;
  }
  return Out;
}

QByteArray Vln(std::uint64_t Value) {
  QByteArray Out;
  // The do-while writes one zero byte for zero; 256 gives 00 01.
  do {
    Out.append(static_cast<char>(Value & 0xFF));
    Value >>= 8;
  } while (Value != 0);
  return Out;
}

QByteArray Fvln(const TFvln& Value) {
  return QByteArray(1, static_cast<char>(Value.Decimals)) + Vln(Value.Digits);
}

std::optional<TFvln> FvlnOf(double Value) {
  if (!std::isfinite(Value) || Value < 0 || Value > 1e12) return std::nullopt;
  // The range check keeps the product at most 1e18, inside 64 bits; 1.5 gives 1500000 at six
  // decimals, which the loop trims to 15 at one.
  const auto Millionths = static_cast<std::uint64_t>(std::llround(Value * 1e6));
  TFvln Out{6, Millionths};
  while (Out.Decimals > 0 && Out.Digits % 10 == 0) {
    Out.Digits /= 10;
    --Out.Decimals;
  }
  return Out;
}

QByteArray UnixTime(const QDateTime& Shown) {
  // The same wall-clock date and time read as UTC; only the low 32 bits of the seconds are
  // written.
  const QDateTime AsUtc(Shown.date(), Shown.time(), QTimeZone::utc());
  return UInt(static_cast<std::uint64_t>(AsUtc.toSecsSinceEpoch()) & 0xFFFFFFFFu, 4);
}

QByteArray String(const QString& Text) {
  const std::string Bytes = varkon::Utf8ToCp866(Text.toStdString());
  return QByteArray(Bytes.data(), static_cast<qsizetype>(Bytes.size()));
}

std::optional<std::uint64_t> ToUInt(const QByteArray& Value) {
  if (Value.isEmpty() || Value.size() > 8) return std::nullopt;
  std::uint64_t Out = 0;
  // Works from the last byte back, so 34 12 reads as 0x1234; eight bytes at most keep the shifts
  // inside 64 bits.
  for (qsizetype I = Value.size() - 1; I >= 0; --I)
    Out = (Out << 8) | static_cast<unsigned char>(Value[I]);
  return Out;
}

std::optional<TFvln> ToFvln(const QByteArray& Value) {
  if (Value.size() < 2) return std::nullopt;
  const int Decimals = static_cast<unsigned char>(Value[0]);
  const auto Digits = ToUInt(Value.mid(1));
  if (Decimals > 8 || !Digits) return std::nullopt;
  return TFvln{Decimals, *Digits};
}

double FvlnValue(const TFvln& Value) {
  return static_cast<double>(Value.Digits) / std::pow(10.0, Value.Decimals);
}

std::optional<QDateTime> ToDateTime(const QByteArray& Value) {
  if (Value.size() != 4) return std::nullopt;
  const auto Seconds = ToUInt(Value);
  return QDateTime::fromSecsSinceEpoch(static_cast<qint64>(*Seconds), Qt::UTC);
}

QString ToString(const QByteArray& Value) {
  return QString::fromStdString(varkon::Cp866ToUtf8(
      std::string_view(Value.constData(), static_cast<std::size_t>(Value.size()))));
}

}  // namespace tessel::tlv

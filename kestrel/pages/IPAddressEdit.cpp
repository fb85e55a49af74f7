/*
 * Parses and edits dotted IPv4 text: the edit's validator admits partial input while typing, and
 * ParseIPv4 alone decides whether the text is a whole address, which Octets, CheckedOctets and
 * AddressText all rely on.
 */
#include "kestrel/pages/IPAddressEdit.h"

#include <QRegularExpressionValidator>
#include <QStringList>

#include "common/text/Intl.h"
#include "kestrel/framework/KestrelError.h"

std::optional<std::array<int, 4>> ParseIPv4(const QString& Text) {
  const QStringList Parts = Text.trimmed().split(QLatin1Char('.'));
  if (Parts.size() != 4) return std::nullopt;
  std::array<int, 4> Octets{};
  for (int I = 0; I < 4; ++I) {
    const QString& Part = Parts[I];
    // Each part must be one to three ASCII digits, so signs, spaces and empty parts such as
    // "1..2.3" are refused before toInt; "256" passes here and fails the range check below.
    if (Part.isEmpty() || Part.size() > 3) return std::nullopt;
    for (QChar C : Part)
      if (C < QLatin1Char('0') || C > QLatin1Char('9')) return std::nullopt;
    Octets[I] = Part.toInt();
    if (Octets[I] > 255) return std::nullopt;
  }
  return Octets;
}

TIPAddressEdit::TIPAddressEdit(QWidget* Parent) : QLineEdit(Parent) {
  // Up to four numbers of up to three digits: a partial address while typing.
  static const QRegularExpression Partial(QStringLiteral("^(\\d{1,3}(\\.\\d{0,3}){0,3})?$"));
  setValidator(new QRegularExpressionValidator(Partial, this));
  setPlaceholderText(QStringLiteral("0.0.0.0"));
  setMaximumWidth(fontMetrics().horizontalAdvance(QStringLiteral("0000.0000.0000.0000")));
}

void TIPAddressEdit::SetOctets(const std::array<qint64, 4>& O) {
  setText(QStringLiteral("%1.%2.%3.%4").arg(O[0]).arg(O[1]).arg(O[2]).arg(O[3]));
}

std::optional<std::array<int, 4>> TIPAddressEdit::Octets() const {
  return ParseIPv4(text());
}

std::array<int, 4> TIPAddressEdit::CheckedOctets() const {
  const auto O = Octets();
  if (!O) throw EKestrelError(Text(_("Неверный IP адрес: %1")).arg(text()));
  return *O;
}

QString TIPAddressEdit::AddressText() const {
  const auto O = CheckedOctets();
  return QStringLiteral("%1.%2.%3.%4").arg(O[0]).arg(O[1]).arg(O[2]).arg(O[3]);
}

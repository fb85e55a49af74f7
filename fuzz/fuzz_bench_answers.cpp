// What the command, extended service and tax officer pages read from outside:
// the raw command typed as hexadecimal text and the device's answers and
// identifiers they decode. Every input is either refused with a message or
// decoded whole; nothing is cut, read past or shown as a value it is not.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstdlib>

#include "tesselbench/pages/ExtendedService.h"
#include "tesselbench/pages/RawCommands.h"
#include "tesselbench/pages/TaxOfficer.h"
#include "tesselbench/shell/TextValues.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray Bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const QString Text = QString::fromUtf8(Bytes);

  try {
    const QByteArray Command = ParseRawCommand(Text);
    if (Command.isEmpty()) std::abort();
    // Read back from its own text, the command is the same.
    if (ParseRawCommand(BytesToHexText(Command)) != Command) std::abort();
  } catch (const EUserError& E) {
    if (E.Message().isEmpty()) std::abort();
  }

  const TServiceAnswer Osu = DecodeOsuSupport(Bytes);
  const bool Fits = Bytes.size() >= 3 && Bytes.size() <= 10;
  if (Osu.Ok != Fits || Osu.Text.isEmpty()) std::abort();
  const TServiceAnswer Version = DecodeBoardVersion(Bytes);
  if (Version.Ok != (Bytes.size() >= 2)) std::abort();

  QString Why;
  const QString Hex = SKNOIdentifierHex(Text, &Why);
  if (Why.isEmpty() && Hex.size() != 2 * Text.size()) std::abort();
  if (!Why.isEmpty() && !Hex.isEmpty()) std::abort();
  return 0;
}

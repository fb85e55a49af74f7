// The value fields of TesselBench's tag page and the hex input of its data
// page on arbitrary text: every input is either refused with a message or
// gives a value that fits its type; nothing is cut, wrapped or read past.
#include <QString>
#include <cstdint>
#include <cstdlib>

#include "tesselbench/fn/FnFiscalization.h"
#include "tesselbench/fn/TagValue.h"
#include "tesselbench/shell/TextValues.h"

namespace {

template <class F>
void Refusable(F&& Call) {
  try {
    Call();
  } catch (const EUserError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QString Text = QString::fromUtf8(reinterpret_cast<const char*>(data),
                                         static_cast<qsizetype>(size));

  Refusable([&] {
    const QByteArray Bytes = HexTextToBytes(Text);
    // What was read reads back the same from its own spaced form.
    if (HexTextToBytes(BytesToHexText(Bytes)) != Bytes) std::abort();
  });
  for (int Type : {0, 1, 2}) {
    Refusable([&] {
      const auto V = static_cast<std::uint32_t>(TagIntValue(Text, Type));
      if ((Type == 0 && V > 0xFF) || (Type == 1 && V > 0xFFFF)) std::abort();
    });
  }
  for (int Length = 0; Length <= 9; ++Length) {
    Refusable([&] {
      const QByteArray Bin = TagBinValue(Text, Length);
      if (Bin.size() != Length) std::abort();
      // The bytes read back as the number typed.
      std::uint64_t Back = 0;
      for (qsizetype I = Bin.size() - 1; I >= 0; --I)
        Back = Back << 8 | static_cast<unsigned char>(Bin[I]);
      if (Back != Text.trimmed().toULongLong()) std::abort();
    });
  }
  Refusable([&] {
    const double V = TagFvlnValue(Text);
    if (!(V >= 0) || V > 1e12 || FvlnSize(V) > 9) std::abort();
  });
  Refusable([&] {
    const std::uint32_t Mask = ParseReasonCodeEx(Text);
    if (QString::number(Mask) != QString::number(Text.trimmed().toULongLong())) std::abort();
  });
  Refusable([&] { (void)TagValueLength(Text); });
  return 0;
}

// The virtual KKT's printing of text longer than a line: the text is cut into
// lines of the font's width.

#include "tessel/vkkt/Device.h"
#include "tessel/vkkt/DeviceErrors.h"

namespace vkkt {

std::uint8_t TDevice::PrintStringWithWrap(std::uint32_t Password, const QString& Text, int Font) {
  TLock L(FMutex);
  if (std::uint8_t E = Authenticate(Password)) return E;
  NoteOperator(Password);
  if (!FontMetrics(Font)) return kBadParameter;
  const int Width = LineWidth(Font);
  for (const QString& Paragraph : Text.split(QLatin1Char('\n'))) {
    if (Paragraph.isEmpty()) {
      Print(QString());
      continue;
    }
    for (qsizetype From = 0; From < Paragraph.size(); From += Width) Print(Paragraph.mid(From, Width));
  }
  return kOk;
}

}  // namespace vkkt

// The virtual KKT and the fiscal document format on arbitrary input: command
// blocks run one after another on a device, TLV data read and rendered as
// the driver does, and state files loaded. Nothing may crash, read past its
// data or accept what does not fit.
#include <QByteArray>
#include <QJsonDocument>
#include <cstdint>
#include <cstdlib>

#include "tessel/FfdTags.h"
#include "tessel/Tlv.h"
#include "tessel/vkkt/Device.h"

namespace tlv = tessel::tlv;
namespace ffd = tessel::ffd;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray In(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  if (In.startsWith('{')) {
    // A state file: loaded whole or refused with a reason.
    QString Why;
    const QJsonDocument Doc = QJsonDocument::fromJson(In);
    if (Doc.isObject() && !vkkt::TDevice::LoadState(Doc.object(), Why) && Why.isEmpty())
      std::abort();
    return 0;
  }

  // As the driver reads a document: parsed, checked tag by tag, rendered.
  if (const auto Items = tlv::Parse(In)) {
    if (tlv::Encode(*Items) != In) std::abort();  // a parse keeps every byte
    for (const tlv::TItem& I : *Items) ffd::ValueFits(I.Tag, I.Value);
    ffd::DocumentText(ffd::doc::kReceipt, *Items, true);
  }

  // Blocks, each one length byte and that many bytes, on one device.
  vkkt::TDevice Device;
  qsizetype Pos = 0;
  while (Pos < In.size()) {
    const qsizetype Length = static_cast<unsigned char>(In[Pos++]);
    const QByteArray Answer = Device.Execute(In.mid(Pos, Length));
    if (Answer.size() > 255) std::abort();
    Pos += Length;
  }
  return 0;
}

#pragma once
// One command sent to the virtual KKT as the driver sends it: the request
// encoded by the driver's command table, the answer decoded by its codec.

#include <QByteArray>
#include <QVariant>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "tessel/Codec.h"
#include "tessel/CommandTable.h"
#include "tessel/vkkt/Device.h"

using TCommandValues = std::initializer_list<std::pair<const char*, QVariant>>;

inline tessel::TAnswer CallCommand(vkkt::TDevice& D, std::uint16_t Code,
                                   TCommandValues Values = {}, std::uint32_t Password = 30) {
  const tessel::TCommandDef& Def = *tessel::FindCommand(Code);
  tessel::TFieldValues Fields(Def.Request);
  for (const auto& [Name, Value] : Values) Fields.Set(Name, Value);
  const std::string Block = tessel::EncodeRequest(Def, Password, Fields);
  const QByteArray Answer =
      D.Execute(QByteArray(Block.data(), static_cast<qsizetype>(Block.size())));
  return tessel::DecodeAnswer(
      Def, std::string_view(Answer.constData(), static_cast<std::size_t>(Answer.size())));
}

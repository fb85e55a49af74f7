#pragma once
// The page "Агент": the agent sign, the agent's data and the supplier's
// data of an agent's sale, sent either bound to the current item operation
// (position mode) or to the whole receipt (document mode). The FN
// operations page sends them with an item ("Добавить позицию v2 + Агент*").

#include "tesselbench/shell/PageEngine.h"

TPageSpec FNAgentSpec();

class TfmFNAgent : public TEnginePage {
  Q_OBJECT
 public:
  explicit TfmFNAgent(QWidget* Parent = nullptr) : TEnginePage(FNAgentSpec(), Parent) {}

  // Everything the page holds, bound to the item just added: the agent sign
  // (1222) when one is set, the agent's data (1223), the supplier's INN
  // (1226) when given and the supplier's data (1224). Every call checked.
  void SendForPosition();

 protected:
  // The supplier's INN button stays off in document mode.
  void RestoreRunState() override;
};

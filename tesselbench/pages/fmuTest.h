#pragma once
// TfmTest ("Тест"): the endurance test, receipts opened and cancelled again
// and again on the page's worker thread.

#include "tesselbench/pages/EnduranceTest.h"
#include "tesselbench/shell/PageEngine.h"

class TfmTest : public TEnginePage {
  Q_OBJECT
 public:
  // Random: the source of the printed texts (tests give their own).
  explicit TfmTest(QWidget* Parent = nullptr, TEnduranceTest::TRandom Random = {});
  ~TfmTest() override;
};

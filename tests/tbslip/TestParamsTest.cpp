// The slip parameter file: a damaged or strange file is refused whole, with
// its reason, and changes none of the lists.
#include <gtest/gtest.h>

#include "tesselbench/shell/TestParams.h"

TEST(TestParamsFile, RefusesWhatIsNotFiveListsOfTexts) {
  TTestParams P;
  P.SlipOpen = {QStringLiteral("kept")};
  const char* Bad[] = {
      "{ not json",
      "[1, 2]",
      R"({"SlipOpen": "text"})",
      R"({"SlipOpen": ["a", 5]})",
      R"({"SlipOpen": ["a"], "SlipClose": [null]})",
  };
  for (const char* Text : Bad) {
    QString Why;
    EXPECT_FALSE(P.Parse(QByteArray(Text), &Why)) << Text;
    EXPECT_FALSE(Why.isEmpty()) << Text;
    EXPECT_FALSE(P.ParamsLoaded);
    EXPECT_EQ(P.SlipOpen, QStringList{QStringLiteral("kept")}) << Text;
  }
  ASSERT_TRUE(P.Parse(R"({"SlipOpen": ["", "1"], "SlipClose": ["2"], "SlipConfigure": ["3"],
                          "SlipDiscountCharge": ["4"], "SlipRegistration": ["5"]})"));
  EXPECT_TRUE(P.ParamsLoaded);
  EXPECT_EQ(P.SlipOpen, (QStringList{QString(), QStringLiteral("1")}));
  // A missing list loads, but not as a complete set.
  ASSERT_TRUE(P.Parse(R"({"SlipOpen": ["1"]})"));
  EXPECT_FALSE(P.ParamsLoaded);
  EXPECT_TRUE(P.SlipClose.isEmpty());
}

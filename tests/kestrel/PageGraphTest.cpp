// The page order, the page graph and the work-type choices as data.

#include "kestrel/framework/PageGraph.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <fstream>
#include <set>

#include "kestrel/framework/Controller.h"
#include "kestrel/framework/KestrelError.h"
#include "tests/support/TempDir.h"

namespace {

// Each class appears once in the order, every arrow starts and ends at a registered class, and
// every class is the start of at least one arrow.
TEST(PageGraphTest, EveryArrowJoinsRegisteredPageClasses) {
  std::set<std::string> Classes;
  for (const TPageInfo& Info : PageOrder()) Classes.insert(Info.ClassName);
  EXPECT_EQ(Classes.size(), PageOrder().size());  // one instance of each class
  std::set<std::string> WithArrows;
  for (const TPageEdge& E : PageGraph()) {
    EXPECT_TRUE(Classes.count(E.Page)) << E.Page;
    // An empty Next is an arrow that leads nowhere, so only non-empty targets are checked.
    if (*E.Next) {
      EXPECT_TRUE(Classes.count(E.Next)) << E.Next;
    }
    WithArrows.insert(E.Page);
  }
  // Every page has its arrows.
  for (const std::string& Class : Classes) EXPECT_TRUE(WithArrows.count(Class)) << Class;
}

TEST(PageGraphTest, FixedOrderStartsAndEndsAsRegistered) {
  // Indexes 2 and 20 pin positions inside the fixed order, besides both of its ends.
  EXPECT_STREQ(PageOrder().front().ClassName, "TfmConnectDevice");
  EXPECT_STREQ(PageOrder()[2].ClassName, "TfmSelectWorkType");
  EXPECT_STREQ(PageOrder()[20].ClassName, "TfmCheckEthernet");
  EXPECT_STREQ(PageOrder().back().ClassName, "TFmCheckStatusBeforeReRegistration");
  EXPECT_EQ(PageCaption(QStringLiteral("TfmCheckRNDIS")),
            QStringLiteral("Проверка связи по RNDIS"));
  // An unknown class has an empty caption.
  EXPECT_EQ(PageCaption(QStringLiteral("TUnknown")), QString());
}

// The job sequences follow the unconditional and chosen arrows.
QStringList Walk(const char* From, const std::set<std::string>& Conditions, int Steps) {
  // The path holds the start page, then one page per step.
  QStringList Path = {QString::fromLatin1(From)};
  std::string Cur = From;
  for (int I = 0; I < Steps; ++I) {
    // Every matching arrow overwrites Next, so the last matching arrow in the graph wins. An arrow
    // with an empty condition always matches; any other matches only when its condition is in the
    // set.
    const char* Next = nullptr;
    for (const TPageEdge& E : PageGraph())
      if (Cur == E.Page && (!*E.Condition || Conditions.count(E.Condition))) Next = E.Next;
    // The walk ends early when no arrow matches or the chosen arrow leads nowhere, which is why
    // the last case yields only "TfmWiFiParams".
    if (!Next || !*Next) break;
    Cur = Next;
    Path << QString::fromLatin1(Next);
  }
  return Path;
}

TEST(PageGraphTest, JobSequences) {
  EXPECT_EQ(
      Walk("TFmCheckStatusBeforeRegistration", {"!X5Mode", "!IsOFDSettingMode", "registered"}, 11)
          .join(' ')
          .toStdString(),
      "TFmCheckStatusBeforeRegistration TfmEnterSerial TfmSelectClientType TfmFFD TfmOFDParams "
      "TfmUserParams TfmINN TfmWorkMode TfmFiscalizationBefore TfmFiscalizationInfo "
      "TfmFinalMessage TfmConnectDevice");
  EXPECT_EQ(Walk("TfmOFDParams", {"IsOFDSettingMode", "Ethernet"}, 5).join(' ').toStdString(),
            "TfmOFDParams TfmSelectNetType TfmEthernetParams TfmCheckEthernet TfmOFDExchangeState "
            "TfmFinalMessage");
  EXPECT_EQ(Walk("TFmCheckStatusBeforeCloseFN", {}, 3).join(' ').toStdString(),
            "TFmCheckStatusBeforeCloseFN TfmBeforeCloseFN TfmCloseFN TfmSelectWorkType");
  EXPECT_EQ(Walk("TfmWiFiParams", {}, 3).join(' ').toStdString(), "TfmWiFiParams");
}

TEST(PageGraphTest, PagesTakeTheirTargetsFromTheGraph) {
  // Without a condition the page's unconditional target is returned; a page whose arrow leads
  // nowhere gives an empty string.
  EXPECT_EQ(PageGraphTarget("TfmFFD"), QStringLiteral("TfmOFDParams"));
  EXPECT_EQ(PageGraphTarget("TfmOFDParams", "IsOFDSettingMode"), QStringLiteral("TfmSelectNetType"));
  EXPECT_EQ(PageGraphTarget("TfmWiFiParams"), QString());
  // An unknown page, TfmOFDParams with no condition, and TfmEnterSerial with "X5" each throw
  // EKestrelError, with the page named in the message.
  for (const auto& [Page, Condition] : {std::pair{"TfmFFDX", ""}, std::pair{"TfmOFDParams", ""},
                                        std::pair{"TfmEnterSerial", "X5"}}) {
    try {
      PageGraphTarget(Page, Condition);
      ADD_FAILURE() << Page << " " << Condition;
    } catch (const EKestrelError& E) {
      EXPECT_TRUE(E.Message().contains(QLatin1String(Page))) << E.Message().toStdString();
    }
  }
}

// The sixth choice, OFD link setup, is offered only when the KKT has the OFD table.
TEST(WorkTypeTest, SixthItemOnlyWithOFDTable) {
  EXPECT_EQ(WorkTypeItems(false).size(), 5);
  ASSERT_EQ(WorkTypeItems(true).size(), 6);
  EXPECT_EQ(WorkTypeItems(true).last(), QStringLiteral("Настройка связи с ОФД"));
}

// IsOFDSettingMode starts true in each case, so the table also shows that only item 5 keeps it. In
// X5 mode, items 1 and 2 go to TfmKKTParamsX5 instead of the re-registration check. FirstTime is
// set only by item 0 and NewFN only by item 2.
TEST(WorkTypeTest, ChoicesSetTheJobAndTheNextPage) {
  struct TCase {
    int Item;
    bool X5;
    const char* Next;
    bool FirstTime, NewFN, OFDMode;
  };
  const TCase Cases[] = {
      {0, false, "TFmCheckStatusBeforeRegistration", true, false, false},
      {1, false, "TFmCheckStatusBeforeReRegistration", false, false, false},
      {2, false, "TFmCheckStatusBeforeReRegistration", false, true, false},
      {1, true, "TfmKKTParamsX5", false, false, false},
      {2, true, "TfmKKTParamsX5", false, true, false},
      {3, false, "TfmCalculationStateReport", false, false, false},
      {4, false, "TFmCheckStatusBeforeCloseFN", false, false, false},
      {5, false, "TfmOFDParams", false, false, true},
  };
  for (const TCase& C : Cases) {
    TController Ctl;
    Ctl.X5Mode = C.X5;
    Ctl.IsOFDSettingMode = true;
    EXPECT_TRUE(ApplyWorkType(Ctl, C.Item));
    EXPECT_EQ(Ctl.NextPageClass, QLatin1String(C.Next)) << C.Item;
    EXPECT_EQ(Ctl.RegParams.FirstTime, C.FirstTime) << C.Item;
    EXPECT_EQ(Ctl.RegParams.NewFN, C.NewFN) << C.Item;
    EXPECT_EQ(Ctl.IsOFDSettingMode, C.OFDMode) << C.Item;
  }
}

// TaxSystem, FFD and ReasonCode go back to kUnset, ports to 0 and strings to empty. FirstTime,
// which marks the chosen job, and DocNumber survive.
TEST(ControllerTest, ClearRegParamsLeavesTheJobAndDocumentFields) {
  TController C;
  C.RegParams.INN = QStringLiteral("7707083893");
  C.RegParams.OFDServer = QStringLiteral("ofd.example");
  C.RegParams.TaxSystem = 1;
  C.RegParams.FFD = 2;
  C.RegParams.OFDPort = 7777;
  C.RegParams.FirstTime = true;
  C.RegParams.PortKM = 2222;
  C.RegParams.ServerKM = QStringLiteral("km.example");
  C.RegParams.DocNumber = 5;
  C.ClearRegParams();
  EXPECT_TRUE(C.RegParams.INN.isEmpty());
  EXPECT_TRUE(C.RegParams.OFDServer.isEmpty());
  EXPECT_EQ(C.RegParams.TaxSystem, kUnset);
  EXPECT_EQ(C.RegParams.FFD, kUnset);
  EXPECT_EQ(C.RegParams.ReasonCode, kUnset);
  EXPECT_EQ(C.RegParams.OFDPort, 0);
  EXPECT_TRUE(C.RegParams.FirstTime);
  // The KM server of the previous KKT goes with the other registration data.
  EXPECT_EQ(C.RegParams.PortKM, 0);
  EXPECT_TRUE(C.RegParams.ServerKM.isEmpty());
  EXPECT_EQ(C.RegParams.DocNumber, 5);
}

TEST(TitleTest, BitnessOfThisBuildAndX5Mark) {
  // On a 64-bit build sizeof(void*) is 8, so the title ends in "64-bit)", and with X5 in "64-bit)
  // [X5]".
  const QString Bits = QString::number(sizeof(void*) * 8) + QStringLiteral("-bit)");
  EXPECT_TRUE(MainWindowTitle(false).startsWith(QStringLiteral("Kestrel ")));
  EXPECT_TRUE(MainWindowTitle(false).endsWith(Bits));
  EXPECT_TRUE(MainWindowTitle(true).endsWith(Bits + QStringLiteral(" [X5]")));
  TempDir Dir;
  const QString Folder = QString::fromStdString(Dir.path().string());
  EXPECT_FALSE(X5FilePresent(Folder));
  // An empty X5.ini in the folder is enough for X5FilePresent to report the file.
  std::ofstream(Dir.path() / "X5.ini") << "";
  EXPECT_TRUE(X5FilePresent(Folder));
}

}  // namespace

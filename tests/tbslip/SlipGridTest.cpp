// The slip parameter grids: their layout, the stored lists that follow them,
// pick rows stored by code, and the line intervals as bytes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "common/text/Intl.h"
#include "support/RecordingDriver.h"
#include "tesselbench/shell/TextValues.h"
#include "tesselbench/slip/SlipLayouts.h"
#include "tesselbench/slip/SlipParams.h"

using P = TPropertyId;
using M = TMethodId;

namespace {

struct TLayoutCase {
  TSlipPage Page;
  int Rows;
  int Table;
  QString (*NameOf)(int);
};

const TLayoutCase kLayouts[] = {
    {TSlipPage::Open, 23, 12, GetSlipOpenExParamName},
    {TSlipPage::Registration, 31, 13, GetSlipRegExParamName},
    {TSlipPage::DiscountCharge, 20, 15, GetSlipDiscountExParamName},
    {TSlipPage::Close, 122, 14, GetCloseSlipExParamName},
};

}  // namespace

TEST(SlipGrid, RowCountsAndExtendedRowsMapToTableFields) {
  for (const TLayoutCase& C : kLayouts) {
    TSlipParams Params(C.Page);
    const TSlipGrid& Grid = Params.Grid();
    ASSERT_EQ(Grid.RowCount(), C.Rows);
    EXPECT_EQ(SlipTableOf(C.Page), C.Table);
    const int M = SlipMainRowCount(C.Page);
    EXPECT_EQ(Grid.Row(0).Kind, TSlipRowKind::Separator);
    EXPECT_EQ(Grid.Row(M + 1).Kind, TSlipRowKind::Separator);
    const int Count = static_cast<int>(SlipExtendedParams(C.Page).size());
    EXPECT_EQ(M + 2 + Count, C.Rows);
    for (int I = 0; I < Count; ++I) {
      // Extended parameter i is row M + 3 + i (row 1 = index 0).
      EXPECT_EQ(SlipExtendedRowIndex(C.Page, I), M + 2 + I);
      EXPECT_EQ(TSlipGrid::KeyText(Grid.Row(M + 2 + I)), C.NameOf(I));
    }
    EXPECT_EQ(C.NameOf(Count), QString::fromUtf8("Описание недоступно"));
    EXPECT_EQ(C.NameOf(-1), QString::fromUtf8("Описание недоступно"));

    // Loading from the table: field f goes to extended parameter f - 1; a
    // failing read keeps its row; a table with more fields than the grid
    // has rows is read only as far as the grid goes.
    TRecordingDriver Driver;
    Driver.Script(M::GetTableStruct, {0, {{P::FieldNumber, Count + 5}, {P::RowNumber, 1}}});
    for (int F = 1; F <= Count; ++F) {
      if (F == 2) {
        Driver.Script(M::ReadTable, 93);
      } else {
        Driver.Script(M::ReadTable, {0, {{P::ValueOfFieldInteger, 100 + F}}});
      }
    }
    QStringList Stored;
    EXPECT_EQ(Params.LoadFromTables(Driver, Stored), 0);
    EXPECT_EQ(Driver.Calls().size(), static_cast<std::size_t>(Count + 1));
    EXPECT_EQ(Driver.Calls().front().Setting(P::TableNumber).toInt(), C.Table);
    EXPECT_EQ(Params.Grid().Value(M + 2), QStringLiteral("101"));
    EXPECT_EQ(Params.Grid().Value(M + 3), QString::number(SlipExtendedParams(C.Page)[1].Default));
    EXPECT_EQ(Params.Grid().Value(M + 1 + Count), QString::number(100 + Count));
    // What was loaded is what the parameter file keeps.
    EXPECT_EQ(Stored, Params.Grid().ToStored());
  }
  EXPECT_EQ(TSlipParams(TSlipPage::Configure).Grid().RowCount(), 202);
}

TEST(SlipGrid, StoredListsFollowTheGridAndDefaultsComeBack) {
  TSlipParams Params(TSlipPage::Registration);
  const QStringList Defaults = Params.Grid().ToStored();
  ASSERT_EQ(Defaults.size(), 31);
  EXPECT_EQ(Defaults[0], QString());          // separator
  EXPECT_EQ(Defaults[4], QStringLiteral("0"));  // "Налог 1" as its code

  // A list with one line too few is not applied: defaults stay, and so does
  // the list's text.
  QStringList Short = Defaults;
  Short[1] = QStringLiteral("7");
  Short.removeLast();
  QString Why;
  EXPECT_FALSE(Params.Initialize(Short, true, &Why));
  EXPECT_FALSE(Why.isEmpty());
  EXPECT_EQ(Params.Grid().ToStored(), Defaults);
  EXPECT_EQ(Short.size(), 30);

  // A list that fits is applied; a line break pasted into a value is
  // dropped, so that every later line stays in its place.
  QStringList Stored = Defaults;
  Stored[1] = QStringLiteral("2.5");
  ASSERT_TRUE(Params.Initialize(Stored, true));
  EXPECT_EQ(Params.Grid().Value(1), QStringLiteral("2.5"));
  ASSERT_TRUE(Params.Grid().SetValue(8, QStringLiteral("Молоко\r\n 1 л")));
  Params.Edited(Stored);
  EXPECT_EQ(Stored.size(), 31);
  EXPECT_EQ(Stored[8], QString::fromUtf8("Молоко 1 л"));
  TSlipParams Again(TSlipPage::Registration);
  EXPECT_TRUE(Again.Initialize(Stored, true));

  // A stored list with a line break inside a line is refused whole.
  QStringList Broken = Stored;
  Broken[8] = QStringLiteral("a\nb");
  EXPECT_FALSE(Again.Initialize(Broken, true));

  // "Значения по умолчанию" brings back the built-in defaults, also after a
  // loaded list, and the list keeps them.
  Params.RestoreDefaults(Stored);
  EXPECT_EQ(Params.Grid().ToStored(), Defaults);
  EXPECT_EQ(Stored, Defaults);

  // Without a loaded file the list takes the grid.
  QStringList Empty;
  EXPECT_TRUE(Params.Initialize(Empty, false));
  EXPECT_EQ(Empty, Defaults);
}

TEST(SlipGrid, PickRowsAreStoredByCodeAcrossALanguageChange) {
  unsetenv("LC_ALL");
  unsetenv("LC_MESSAGES");
  unsetenv("LANG");
  varkon::InitCatalogue("varkon-tbslip-test");
  TSlipParams Params(TSlipPage::Open);
  TSlipGrid& Grid = Params.Grid();
  const int Type = Grid.IndexOf("Тип чека");
  ASSERT_GE(Type, 0);
  ASSERT_TRUE(Grid.SetValue(Type, QString::fromUtf8("Возврат продажи")));
  QStringList Stored = Grid.ToStored();
  EXPECT_EQ(Stored[Type], QStringLiteral("2"));

  varkon::SetCatalogueLanguage("en");
  TSlipParams English(TSlipPage::Open);
  ASSERT_TRUE(English.Initialize(Stored, true));
  EXPECT_EQ(English.Grid().Value(Type), QStringLiteral("Sale return"));
  EXPECT_EQ(English.Grid().PickCode(Type), 2);
  TRecordingDriver Driver;
  English.UpdateObject(Driver);
  Driver.OpenFiscalSlipDocument();
  EXPECT_EQ(Driver.Calls()[0].Setting(P::CheckType).toInt(), 2);
  // A name typed in the language shown is found; a text that is none of the
  // names sends 0.
  ASSERT_TRUE(English.Grid().SetValue(Type, QStringLiteral("Purchase")));
  EXPECT_EQ(English.Grid().PickCode(Type), 1);
  English.Grid().SetValue(Type, QStringLiteral("Что-то"));
  EXPECT_EQ(English.Grid().PickCode(Type), 0);
  varkon::SetCatalogueLanguage("");

  // Files of older versions kept the Russian name: still understood.
  QStringList Old = Stored;
  Old[Type] = QString::fromUtf8("Покупка");
  ASSERT_TRUE(Params.Initialize(Old, true));
  EXPECT_EQ(Params.Grid().PickCode(Type), 1);
  // A code the list lacks is refused with the line's number.
  Old[Type] = QStringLiteral("9");
  QString Why;
  EXPECT_FALSE(Params.Initialize(Old, true, &Why));
  EXPECT_TRUE(Why.contains(QString::number(Type + 1))) << Why.toStdString();
}

TEST(SlipGrid, IntervalsAreCheckedBytes) {
  TSlipParams Params(TSlipPage::Configure);
  TSlipGrid& Grid = Params.Grid();
  for (int K = 1; K <= kSlipIntervalCount; ++K) Grid.SetValue(2 + K, QString::number(K));
  const QString Text = SlipStringIntervals(Grid);
  ASSERT_EQ(Text.size(), 199);
  for (int K = 1; K <= kSlipIntervalCount; ++K) EXPECT_EQ(Text[K - 1].unicode(), K);
  EXPECT_EQ(Text[198].unicode(), 0xC7);

  TRecordingDriver Driver;
  Grid.SetValue(3, QStringLiteral("0"));
  Grid.SetValue(4, QStringLiteral("255"));
  Params.UpdateObject(Driver);
  Driver.ConfigureSlipDocument();
  const QString Sent = Driver.Calls()[0].Setting(P::SlipStringIntervals).toString();
  ASSERT_EQ(Sent.size(), 199);
  EXPECT_EQ(Sent[0].unicode(), 0);
  EXPECT_EQ(Sent[1].unicode(), 255);
  EXPECT_EQ(Driver.Calls()[0].Setting(P::PrintingAlignment).toInt(), 0);
  EXPECT_EQ(TSlipGrid::KeyText(Grid.Row(3)),
            QString::fromUtf8("Межстрочный интервал между строками: 1 и 2"));

  // Out of a byte's range or no number: refused before any property is set.
  for (const char* Bad : {"256", "-1", "x", ""}) {
    TRecordingDriver Fresh;
    Grid.SetValue(100, QString::fromUtf8(Bad));
    EXPECT_THROW(Params.UpdateObject(Fresh), EUserError) << Bad;
    EXPECT_TRUE(Fresh.PendingSettings().empty()) << Bad;
    EXPECT_THROW(Params.WriteToTables(Fresh), EUserError) << Bad;
    EXPECT_TRUE(Fresh.Calls().empty());
  }
}

TEST(SlipGrid, ConfigurationTablesAreWalkedWithinTheGrid) {
  TSlipParams Params(TSlipPage::Configure);
  TRecordingDriver Driver;
  Driver.Script(M::GetTableStruct, {0, {{P::FieldNumber, 3}, {P::RowNumber, 1}}});
  Driver.Script(M::ReadTable, {0, {{P::ValueOfFieldInteger, 80}}});
  Driver.Script(M::ReadTable, {0, {{P::ValueOfFieldInteger, 120}}});
  Driver.Script(M::ReadTable, {0, {{P::ValueOfFieldInteger, 2}}});
  // Table 11 reports more rows than the grid has interval rows.
  Driver.Script(M::GetTableStruct, {0, {{P::FieldNumber, 1}, {P::RowNumber, 250}}});
  Driver.ScriptDefault(M::ReadTable, {0, {{P::ValueOfFieldInteger, 30}}});
  QStringList Stored;
  EXPECT_EQ(Params.LoadFromTables(Driver, Stored), 0);
  EXPECT_EQ(Driver.Calls().size(), 2u + 3u + 199u);
  EXPECT_EQ(Params.Grid().Value(0), QStringLiteral("80"));
  EXPECT_EQ(Params.Grid().PickCode(2), 2);
  EXPECT_EQ(Params.Grid().Value(201), QStringLiteral("30"));
  EXPECT_EQ(Stored[2], QStringLiteral("2"));
  EXPECT_EQ(Stored.size(), 202);

  // Writing stops at the first failing write.
  TRecordingDriver Writer;
  Writer.Script(M::GetTableStruct, {0, {{P::FieldNumber, 3}, {P::RowNumber, 1}}});
  Writer.Script(M::WriteTable, 0);
  Writer.Script(M::WriteTable, 51);
  EXPECT_EQ(Params.WriteToTables(Writer), 51);
  EXPECT_THAT(Writer.MethodNames(), testing::ElementsAre("GetTableStruct", "WriteTable", "WriteTable"));
  EXPECT_EQ(Writer.Calls()[2].Setting(P::ValueOfFieldInteger).toInt(), 120);
}

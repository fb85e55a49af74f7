// The device tables' file of an import: values converted by the type of
// their field, never by their quotes; a value that does not fit refused with
// its line; and, through the driver against the virtual KKT, nothing written
// when any line is refused.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "tessel/TablesFile.h"

#ifdef VARKON_HAVE_VKKT
#include "tessel/KktDevice.h"
#include "tessel/vkkt/Device.h"
#include "tests/support/TestKkt.h"
#endif

using namespace tessel;

namespace {

TTablesFileLine LineOf(const QByteArray& Text) {
  std::vector<TTablesFileLine> Lines;
  int Bad = 0;
  QString Why;
  EXPECT_TRUE(ReadTablesFile(Text, Lines, Bad, Why)) << Why.toStdString();
  return Lines.empty() ? TTablesFileLine() : Lines.front();
}

}  // namespace

TEST(TablesFile, ValuesTakeTheTypeOfTheirField) {
  const TTableFieldType Number{false, 1, 1, 99};
  const TTableFieldType Text{true, 5, 0, 0};
  struct TCase {
    const char* Line;
    bool ToText;
    bool Fits;
    const char* Value;
  } Cases[] = {
      {"1;1;1;\"6\"", false, true, "6"},        // a quoted number into a number field
      {"1;1;1; 42 ", false, true, "42"},
      {"1;1;1;123", true, true, "123"},         // an unquoted number into a text field
      {"1;1;1;\"a\"\"b\"", true, true, "a\"b"},
      {"1;1;1;\" x; \"", true, true, " x; "},
      {"1;1;1;-5", false, false, ""},           // negative
      {"1;1;1;100", false, false, ""},          // above the field's maximum
      {"1;1;1;0", false, false, ""},            // below its minimum
      {"1;1;1;99999999999999999999999", false, false, ""},
      {"1;1;1;\"six\"", false, false, ""},      // a text where a number belongs
      {"1;1;1;6.0", false, false, ""},
      {"1;1;1;\"\"", false, false, ""},
      {"1;1;1;\"123456\"", true, false, ""},    // longer than the text field
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Line);
    TTableCell Cell;
    EXPECT_EQ(TableCellOf(LineOf(C.Line), C.ToText ? Text : Number, Cell), C.Fits);
    if (C.Fits) {
      EXPECT_EQ(Cell.Value, QString::fromUtf8(C.Value));
      EXPECT_EQ(Cell.IsText, C.ToText);
    }
  }
}

TEST(TablesFile, ADamagedOrOversizedFileIsRefusedWithItsLine) {
  struct TCase {
    QByteArray Text;
    int Line;
  } Cases[] = {{"1;1;1;1\n\n2;x;2;1\n", 3},
               {"1;1;1\n", 1},
               {"1;1;1;1\r\n2;1;2;\"open\r\n", 2},
               {"0;1;1;1\n", 1},
               {"1;1;1;\"a\"b\"\n", 1},
               {QByteArray(kMaxTablesFileSize + 1, '\n'), 0}};
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Text.left(40).toStdString());
    std::vector<TTablesFileLine> Lines;
    int Bad = -1;
    QString Why;
    EXPECT_FALSE(ReadTablesFile(C.Text, Lines, Bad, Why));
    EXPECT_EQ(Bad, C.Line);
    EXPECT_FALSE(Why.isEmpty());
    EXPECT_TRUE(Lines.empty());
  }
}

#ifdef VARKON_HAVE_VKKT

namespace {

class TablesImport : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(FDir.isValid());
    tessel::SetInProcessDeviceFactory([this] { return FKkt; });
    FDriver.SetPassword(30);
    FDriver.SetFileName(FDir.filePath(QStringLiteral("tables.csv")));
  }
  void TearDown() override { tessel::SetInProcessDeviceFactory({}); }

  int Import(const QByteArray& Text) {
    QFile File(FDir.filePath(QStringLiteral("tables.csv")));
    EXPECT_TRUE(File.open(QIODevice::WriteOnly));
    File.write(Text);
    File.close();
    return FDriver.ImportTables();
  }
  vkkt::TFieldValue Cell(int Table, int Row, int Field) {
    vkkt::TFieldValue V;
    EXPECT_EQ(FKkt->Device.ReadTable(30, Table, Row, Field, V), 0);
    return V;
  }

  QTemporaryDir FDir;
  std::shared_ptr<TTestKkt> FKkt = std::make_shared<TTestKkt>();
  TTessel FDriver;
};

}  // namespace

// Table 1 field 1 is a number (1 ... 99), table 2 field 2 a text of 64.
TEST_F(TablesImport, ValuesAreWrittenByTheirFieldsType) {
  ASSERT_EQ(Import("1;1;1;\"6\"\n2;1;2;123\n2;2;1;7\n"), 0)
      << FDriver.ResultCodeDescription().toStdString();
  EXPECT_EQ(std::get<std::int64_t>(Cell(1, 1, 1)), 6);
  EXPECT_EQ(std::get<QString>(Cell(2, 1, 2)), QStringLiteral("123"));
  EXPECT_EQ(std::get<std::int64_t>(Cell(2, 2, 1)), 7);
}

TEST_F(TablesImport, ARefusedLineWritesNothing) {
  struct TCase {
    QByteArray Bad;
    const char* Says;
  } Cases[] = {{"1;1;1;-1\n", "Строка 3 файла таблиц"},
               {"1;1;1;100\n", "Строка 3 файла таблиц"},
               {"2;3;2;\"" + QByteArray(65, 'x') + "\"\n", "Строка 3 файла таблиц"},
               {"1;1;1;\"шесть\"\n", "Строка 3 файла таблиц"},
               {"1;1;99;1\n", "Строка 3 файла таблиц"},  // a field the device lacks
               {"1;1;1\n", "Строка 3 файла таблиц не читается"}};
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Bad.toStdString());
    EXPECT_NE(Import("2;1;2;\"Петров\"\n1;1;1;5\n" + C.Bad), 0);
    EXPECT_TRUE(FDriver.ResultCodeDescription().startsWith(QString::fromUtf8(C.Says)))
        << FDriver.ResultCodeDescription().toStdString();
    EXPECT_EQ(std::get<QString>(Cell(2, 1, 2)), QStringLiteral("Кассир 1"));
    EXPECT_EQ(std::get<std::int64_t>(Cell(1, 1, 1)), 1);
  }
  EXPECT_EQ(Import(QByteArray(kMaxTablesFileSize + 1, ' ')), kResultBadValue);
}

#endif

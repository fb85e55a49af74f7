// OFD templates: the XML written and read back, malformed files, and the
// template folder's listing.

#include "kestrel/pages/OFDTemplate.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "tests/support/TempDir.h"

using ::testing::ElementsAre;

namespace {

// Every field is non-empty, and OFDName holds quotes, angle brackets and an ampersand, so the
// round trip also checks XML escaping.
TOFDTemplate Sample() {
  TOFDTemplate T;
  T.OFDServer = QStringLiteral("ofd.example.ru");
  T.OFDPort = QStringLiteral("7777");
  T.OFDName = QStringLiteral("ООО \"ОФД\" <Ярус> & Ко");
  T.OFDUrl = QStringLiteral("www.ofd.example.ru");
  T.INNOFD = QStringLiteral("7707083893");
  T.TaxOfficeURL = QStringLiteral("www.nalog.gov.ru");
  T.ServerKM = QStringLiteral("km.example.ru");
  T.PortKM = QStringLiteral("8888");
  T.SenderEmail = QStringLiteral("kassa@example.ru");
  return T;
}

// The file is closed by QFile's destructor; a failed open ends only this helper.
void WriteFile(const QString& Name, const QByteArray& Data) {
  QFile F(Name);
  ASSERT_TRUE(F.open(QIODevice::WriteOnly));
  F.write(Data);
}

TEST(OFDTemplateTest, WrittenAndReadBack) {
  const QByteArray Xml = WriteOFDTemplate(Sample());
  EXPECT_TRUE(Xml.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << Xml.constData();
  // The children in their fixed order, one per line.
  const QList<QByteArray> Names = {"OFDServer", "OFDPort", "OFDName", "OFDUrl", "INNOFD",
                                   "TaxOfficeURL", "ServerKM", "PortKM", "SenderEmail"};
  // Each child must appear after the previous one, starting from the root. A missing child gives
  // −1 and fails EXPECT_GT, and so does one out of order.
  qsizetype Last = Xml.indexOf("<OFDParams>");
  ASSERT_GE(Last, 0);
  for (const QByteArray& Name : Names) {
    const qsizetype At = Xml.indexOf("\n    <" + Name + ">");
    EXPECT_GT(At, Last) << Name.constData();
    Last = At;
  }
  TOFDTemplate Read;
  QString Error;
  // The same data is read back from bytes here and through a file below, and must equal the
  // sample.
  ASSERT_TRUE(ReadOFDTemplate(Xml, Read, &Error)) << Error.toStdString();
  EXPECT_EQ(Read, Sample());

  TempDir Dir;
  const QString Name = QString::fromStdString(Dir.path().string()) + QStringLiteral("/t.xml");
  ASSERT_TRUE(SaveOFDTemplate(Name, Sample(), &Error));
  TOFDTemplate Loaded;
  ASSERT_TRUE(LoadOFDTemplate(Name, Loaded, &Error));
  EXPECT_EQ(Loaded, Sample());
}

// Only direct children of OFDParams are taken: the OFDName nested in Unknown is ignored. Fields
// whose child is absent become empty, as in a default template.
TEST(OFDTemplateTest, MissingChildrenEmptyTheirFieldsAndAMissingRootChangesNothing) {
  TOFDTemplate T = Sample();
  QString Error;
  ASSERT_TRUE(ReadOFDTemplate("<?xml version=\"1.0\"?><OFDParams><OFDServer>s</OFDServer>"
                              "<Unknown><OFDName>x</OFDName></Unknown><OFDPort>1</OFDPort></OFDParams>",
                              T, &Error));
  TOFDTemplate Expected;
  Expected.OFDServer = QStringLiteral("s");
  Expected.OFDPort = QStringLiteral("1");
  EXPECT_EQ(T, Expected);

  T = Sample();
  // A different root element is accepted as success but leaves every field untouched.
  ASSERT_TRUE(ReadOFDTemplate("<?xml version=\"1.0\"?><Other><OFDServer>s</OFDServer></Other>", T, &Error));
  EXPECT_EQ(T, Sample());
}

TEST(OFDTemplateTest, MalformedFilesAreErrorsAndChangeNoField) {
  // An empty input, an unclosed root, a mismatched end tag, a second root, an undefined entity and
  // plain text.
  const char* Cases[] = {
      "",
      "<OFDParams><OFDServer>s</OFDServer>",
      "<OFDParams><OFDServer>s</OFDPort></OFDParams>",
      "<OFDParams><OFDServer>s</OFDServer></OFDParams><OFDParams/>",
      "<OFDParams><OFDServer>&bogus;</OFDServer></OFDParams>",
      "not xml at all",
  };
  for (const char* Data : Cases) {
    TOFDTemplate T = Sample();
    QString Error;
    // Each case must fail, leave the template as it was and set an error text.
    EXPECT_FALSE(ReadOFDTemplate(QByteArray(Data), T, &Error)) << Data;
    EXPECT_EQ(T, Sample()) << Data;
    EXPECT_FALSE(Error.isEmpty()) << Data;
  }
  TOFDTemplate T = Sample();
  QString Error;
  // An unreadable file also fails without touching the template.
  EXPECT_FALSE(LoadOFDTemplate(QStringLiteral("/nonexistent/t.xml"), T, &Error));
  EXPECT_EQ(T, Sample());
}

// Only regular files ending in .xml are listed: notes.txt and the folder sub.xml are left out.
// Items drop only the last ".xml", so "d.ofd.xml" shows as "d.ofd". The ЯРУС file comes first,
// then the rest in name order, after the placeholder item. Files follows the same order without
// the placeholder.
TEST(OFDTemplateTest, ListingSortedWithTheYarusTemplateFirst) {
  TempDir Dir;
  const QString Base = QString::fromStdString(Dir.path().string());
  for (const char* Name : {"b-ofd.xml", "a-ofd.xml", "c ЯРУС (ОФД-Я).xml", "notes.txt", "d.ofd.xml"})
    WriteFile(Base + QLatin1Char('/') + QString::fromUtf8(Name), "<OFDParams/>");
  ASSERT_TRUE(QDir(Base).mkdir(QStringLiteral("sub.xml")));
  const QStringList Files = ListOFDTemplates(Base);
  EXPECT_THAT(OFDTemplateItems(Files),
              ElementsAre(QStringLiteral("--Выбрать шаблон--"), QStringLiteral("c ЯРУС (ОФД-Я)"),
                          QStringLiteral("a-ofd"), QStringLiteral("b-ofd"), QStringLiteral("d.ofd")));
  EXPECT_EQ(Files.first(), Base + QStringLiteral("/c ЯРУС (ОФД-Я).xml"));
  // A missing folder yields an empty list rather than an error.
  EXPECT_TRUE(ListOFDTemplates(Base + QStringLiteral("/missing")).isEmpty());
}

TEST(OFDTemplateTest, FolderUnderTheUsersDataFolder) {
  // The environment variable is restored only if it was set and non-empty before.
  const QByteArray Saved = qgetenv("XDG_DATA_HOME");
  qputenv("XDG_DATA_HOME", "/tmp/data-home");
  EXPECT_EQ(OFDTemplateFolder(), QStringLiteral("/tmp/data-home/Varkon/Kestrel/templates"));
  qunsetenv("XDG_DATA_HOME");
  // With XDG_DATA_HOME unset, the folder falls back to ~/.local/share.
  EXPECT_EQ(OFDTemplateFolder(), QDir::homePath() + QStringLiteral("/.local/share/Varkon/Kestrel/templates"));
  if (!Saved.isEmpty()) qputenv("XDG_DATA_HOME", Saved);
}

}  // namespace

// The receipt database pages' loops: the end of the documents, real errors
// kept as errors, and the sums of a session.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/RecordingDriver.h"
#include "tesselbench/pages/ReceiptDatabase.h"

using P = TPropertyId;
using M = TMethodId;
using testing::ElementsAre;

// Three scripted 0 answers each let one document print, and kResultNoMoreDocuments ends the loop
// as a normal finish, so Documents is 3 and no message is produced.
TEST(ReceiptDatabase, ThreeDocumentsThenTheEnd) {
  TRecordingDriver Driver;
  for (int I = 0; I < 3; ++I) Driver.Script(M::DBPrintNextDocument, 0);
  Driver.Script(M::DBPrintNextDocument, kResultNoMoreDocuments);
  const TDatabaseRun Run = PrintControlTape(Driver);
  EXPECT_EQ(Run.Documents, 3);
  EXPECT_EQ(Run.Message, QString());
  // A FeedDocument follows each printed document but not the final end answer, and ClearResult
  // runs before FinishDocument so the end code does not stay as the shown result.
  EXPECT_THAT(Driver.MethodNames(),
              ElementsAre("DBQueryDocumentsInSession", "DBPrintNextDocument", "FeedDocument",
                          "DBPrintNextDocument", "FeedDocument", "DBPrintNextDocument",
                          "FeedDocument", "DBPrintNextDocument", "ClearResult", "FinishDocument"));
  // Calls()[2] is the first FeedDocument; it goes out with StringQuantity set to 2.
  EXPECT_EQ(Driver.Calls()[2].Setting(P::StringQuantity).toInt(), 2);
}

TEST(ReceiptDatabase, RealErrorsAreNeverToldAsNoDocuments) {
  {  // no documents at all
    TRecordingDriver Driver;
    Driver.Script(M::DBPrintNextDocument, kResultNoMoreDocuments);
    // With nothing printed, the end code becomes the "no documents" text and ClearResult is the
    // last call, with no FinishDocument.
    EXPECT_EQ(PrintControlTape(Driver).Message, QString::fromUtf8("Нет найденных документов"));
    EXPECT_EQ(Driver.MethodNames().back(), "ClearResult");
  }
  {  // a link failure before the first document: the panel keeps it
    TRecordingDriver Driver;
    // A -1 before any document leaves Message empty and the code in EndCode, and nothing is called
    // after DBPrintNextDocument, so the driver's own result stays in the panel.
    Driver.Script(M::DBPrintNextDocument, -1);
    const TDatabaseRun Run = PrintControlTape(Driver);
    EXPECT_EQ(Run.Message, QString());
    EXPECT_EQ(Run.EndCode, -1);
    EXPECT_EQ(Driver.MethodNames().back(), "DBPrintNextDocument");
  }
  {  // an error after two documents: finished, and the error is told
    TRecordingDriver Driver;
    Driver.Script(M::DBPrintNextDocument, 0);
    Driver.Script(M::DBPrintNextDocument, 0);
    // The third answer carries code 107 and a driver text; the message joins them as "Ошибка: 107,
    // Ошибка ФН", and FinishDocument still runs because two documents were printed.
    Driver.Script(M::DBPrintNextDocument, {107, {}, QStringLiteral("Ошибка ФН")});
    const TDatabaseRun Run = PrintControlTape(Driver);
    EXPECT_EQ(Run.Documents, 2);
    EXPECT_EQ(Driver.MethodNames().back(), "FinishDocument");
    EXPECT_EQ(Run.Message, QString::fromUtf8("Ошибка: 107, Ошибка ФН"));
  }
  {  // the query fails: nothing else happens
    TRecordingDriver Driver;
    // A nonzero query answer stops the run before any print call.
    Driver.Script(M::DBQueryDocumentsInSession, 2);
    const TDatabaseRun Run = PrintControlTape(Driver);
    EXPECT_EQ(Driver.Calls().size(), 1u);
    EXPECT_EQ(Run.Message, QString());
  }
  {  // a stop before any document
    TRecordingDriver Driver;
    // The stop callback says true at once, so only the query reaches the driver.
    const TDatabaseRun Run = PrintControlTape(Driver, [] { return true; });
    EXPECT_TRUE(Run.Stopped);
    EXPECT_EQ(Driver.Calls().size(), 1u);
  }
}

TEST(ReceiptDatabase, SessionSumsListReceiptsOnly) {
  TRecordingDriver Driver;
  const QDate Day(2026, 12, 13);
  const QTime At(10, 5);
  // A DBDocType 1 document gives four lines: session and document numbers, a line ending in the
  // type name, the total, and a blank line. Money of 1234500 units shows as 123.45.
  Driver.Script(M::DBGetNextDocument,
                {0,
                 {{P::DBDocType, 1}, {P::SessionNumber, 4}, {P::DocumentNumber, 12},
                  {P::Date, Day}, {P::Time, At},
                  {P::Summ1, QVariant::fromValue(TMoney::FromUnits(1234500))}}});
  // DBDocType 0 still counts in Documents (2 in all) but adds no lines.
  Driver.Script(M::DBGetNextDocument, {0, {{P::DBDocType, 0}}});  // a shift report: not listed
  Driver.Script(M::DBGetNextDocument, kResultNoMoreDocuments);
  QStringList Lines;
  const TDatabaseRun Run = ReadSessionSums(Driver, [&](const QString& L) { Lines.append(L); });
  EXPECT_EQ(Run.Documents, 2);
  EXPECT_EQ(Run.Message, QString());
  ASSERT_EQ(Lines.size(), 4);
  EXPECT_EQ(Lines[0], QString::fromUtf8("СМЕНА 4/ФД 12"));
  EXPECT_TRUE(Lines[1].endsWith(QString::fromUtf8("  КАССОВЫЙ ЧЕК/ПРИХОД")));
  EXPECT_EQ(Lines[2], QString::fromUtf8("ИТОГ =123.45"));
  EXPECT_EQ(Lines[3], QString());

  TRecordingDriver Broken;
  // A -1 on the first read leaves Message empty, as the print loop does.
  Broken.Script(M::DBGetNextDocument, -1);
  EXPECT_EQ(ReadSessionSums(Broken, [](const QString&) {}).Message, QString());
}

// The seven slip document pages: every button on the journal model's slip
// station, and through the pages what matters: the test check's calls, a cell
// edit stored by code and sent after a language change, the defaults, the
// first line of the operation block, a refused parameter file told once.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <cstdlib>

#include "KktFixture.h"
#include "common/text/Intl.h"
#include "tesselbench/shell/TestParams.h"
#include "tesselbench/slip/SlipLayouts.h"
#include "tesselbench/slip/pages/SlipPageParts.h"
#include "tesselbench/slip/pages/fmuSlip.h"

using ::testing::ElementsAre;
using M = TMethodId;
using P = TPropertyId;

namespace {

// The delegate commits and closes an editor queued: let it, and let the
// closed editor go.
void Settle() {
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Each test starts from the parameter file of its own temporary folder.
class SlipPages : public TBenchTest {
 protected:
  SlipPages() { TTestParams::FreeInstance(); }
  ~SlipPages() override {
    TTestParams::FreeInstance();
    varkon::SetCatalogueLanguage("");
  }
};

// The journal model, which has the slip station.
class SlipPagesOnDevice : public TKktBenchTest {
 protected:
  SlipPagesOnDevice() {
    TTestParams::FreeInstance();
    Kkt = std::make_shared<TTestKkt>(vkkt::TModel::Journal);
    tessel::SetInProcessDeviceFactory([K = Kkt] { return K; });
    InstallDriver(std::make_unique<TTessel>());
  }
  ~SlipPagesOnDevice() override { TTestParams::FreeInstance(); }
};

QTableWidget& GridOf(TEnginePage& Page) {
  return *qobject_cast<QTableWidget*>(Page.Control(kSlipGrid));
}

// Chooses the item with Code in a pick row by keyboard.
void PickByKeyboard(TEnginePage& Page, int Row, int Code) {
  QTableWidget& Grid = GridOf(Page);
  Grid.setCurrentCell(Row, 1);
  QTest::keyClick(&Grid, Qt::Key_F2);
  auto* Box = Grid.findChild<QComboBox*>();
  ASSERT_NE(Box, nullptr);
  Box->setCurrentIndex(Box->findData(Code));
  QTest::keyClick(Box, Qt::Key_Return);
  Settle();
}

void TypeByKeyboard(TEnginePage& Page, int Row, const QString& Text) {
  QTableWidget& Grid = GridOf(Page);
  Grid.setCurrentCell(Row, 1);
  QTest::keyClick(&Grid, Qt::Key_F2);
  auto* Editor = Grid.findChild<QLineEdit*>();
  ASSERT_NE(Editor, nullptr);
  Editor->selectAll();
  QTest::keyClick(Editor, Qt::Key_Delete);
  QTest::keyClicks(Editor, Text);
  QTest::keyClick(Editor, Qt::Key_Return);
  Settle();
}

}  // namespace

TEST_F(SlipPagesOnDevice, EveryButtonIsAnsweredByTheSlipStation) {
  TfmSlipConfigure Configure;
  TfmSlipOpen Open;
  TfmSlipRegistration Registration;
  TfmSlipDiscountCharge DiscountCharge;
  TfmSlipClose Close;
  TfmSlipBuffer Buffer;
  TfmSlipPrintEject Print;
  for (TEnginePage* Page : std::initializer_list<TEnginePage*>{
           &Configure, &Open, &Registration, &DiscountCharge, &Close, &Buffer, &Print}) {
    Page->Initialize();
    PressAll(*Page);
  }
}

// The slip station's model keeps the slip format tables at 10-15: the pages
// write and read their layouts there, and nothing lands in another table.
TEST_F(SlipPagesOnDevice, TheLayoutsGoToTheSlipTablesAndComeBack) {
  TfmSlipConfigure Configure;
  Configure.Initialize();
  TypeByKeyboard(Configure, 0, QStringLiteral("2000"));
  Configure.Press(QStringLiteral("btnSaveToTables"));
  ASSERT_EQ(Driver()->ResultCode(), 0) << Driver()->ResultCodeDescription().toStdString();
  vkkt::TFieldValue Value;
  ASSERT_EQ(Device().ReadTable(30, 10, 1, 1, Value), 0);
  EXPECT_EQ(std::get<std::int64_t>(Value), 2000);
  ASSERT_EQ(Device().ReadTable(30, 11, 199, 1, Value), 0);  // the last interval
  EXPECT_EQ(std::get<std::int64_t>(Value), 24);

  TfmSlipRegistration Registration;
  Registration.Initialize();
  ASSERT_EQ(Device().WriteTable(30, 13, 1, 2, vkkt::TFieldValue(std::int64_t{5})), 0);
  Registration.Press(QStringLiteral("btnLoadFromTables"));
  ASSERT_EQ(Driver()->ResultCode(), 0) << Driver()->ResultCodeDescription().toStdString();
  const int Lines = SlipExtendedRowIndex(TSlipPage::Registration, 1);
  EXPECT_EQ(GridOf(Registration).item(Lines, 1)->text(), QStringLiteral("5"));
}

TEST_F(SlipPagesOnDevice, TheTestCheckPrintsADocumentAndStartsTheNextAtLineZero) {
  TfmSlipPrintEject Print;
  Print.Initialize();
  Driver()->SetOperationBlockFirstString(7);
  Print.Press(QStringLiteral("btnTestCheck"));
  EXPECT_EQ(Driver()->ResultCode(), 0) << Driver()->ResultCodeDescription().toStdString();
  EXPECT_EQ(Driver()->OperationBlockFirstString(), 0);
  // A document page shows it when it comes into view.
  TfmSlipOpen Open;
  Open.Initialize();
  Open.show();
  EXPECT_EQ(Open.IntValue(kSlipFirstString), 0);
}

TEST_F(SlipPages, TheTestCheckButtonMakesTheWholeSequence) {
  TfmSlipPrintEject Print;
  Print.Initialize();
  Print.Press(QStringLiteral("btnTestCheck"));
  EXPECT_THAT(Recorder().MethodNames(),
              ElementsAre("WaitForPrinting", "ClearSlipDocumentBuffer",
                          "FillSlipDocumentWithUnfiscalInfo", "FillSlipDocumentWithUnfiscalInfo",
                          "OpenStandardFiscalSlipDocument", "ReadTable", "WaitForPrinting",
                          "StandardRegistrationOnSlipDocument", "ReadTable", "WaitForPrinting",
                          "StandardDiscountOnSlipDocument", "ReadTable", "WaitForPrinting",
                          "StandardChargeOnSlipDocument", "ReadTable", "WaitForPrinting",
                          "StandardCloseCheckOnSlipDocument", "WaitForPrinting",
                          "PrintSlipDocument", "WaitForPrinting"));
}

// A pick cell chosen by keyboard is stored by its code; after a language
// change the page shows the English name and still sends the code.
TEST_F(SlipPages, ACellEditIsStoredByCodeAndSentAfterALanguageChange) {
  const int CheckType = 1, Copies = 3;  // rows below the heading "Основные"
  {
    TfmSlipOpen Page;
    Page.Initialize();
    PickByKeyboard(Page, CheckType, 3);
    TypeByKeyboard(Page, Copies, QStringLiteral("2"));
    const QStringList& Stored = TTestParams::Instance().SlipOpen;
    EXPECT_EQ(Stored.value(CheckType), QStringLiteral("3"));
    EXPECT_EQ(Stored.value(Copies), QStringLiteral("2"));
  }
  // The next start reads the file back.
  TTestParams::FreeInstance();
  ASSERT_EQ(TTestParams::Instance().SlipOpen.value(CheckType), QStringLiteral("3"));
  TTestParams::Instance().ParamsLoaded = true;  // as when every page stored its list
  unsetenv("LC_ALL");
  unsetenv("LC_MESSAGES");
  unsetenv("LANG");
  varkon::InitCatalogue("varkon-tbfn-test");
  varkon::SetCatalogueLanguage("en");
  TfmSlipOpen English;
  English.Initialize();
  EXPECT_EQ(GridOf(English).item(CheckType, 1)->text(), QStringLiteral("Purchase return"));
  English.Press(QStringLiteral("btnOpenFiscalSlipDocument"));
  ASSERT_FALSE(Recorder().Calls().empty());
  const auto Call = Recorder().Calls().back();
  EXPECT_EQ(Call.Method, M::OpenFiscalSlipDocument);
  EXPECT_EQ(Call.Setting(P::CheckType).toInt(), 3);
  EXPECT_EQ(Call.Setting(P::NumberOfCopies).toInt(), 2);
}

// "Значения по умолчанию" brings back the built-in values even when the
// lists came from the file, and stores them.
TEST_F(SlipPages, DefaultsRestoreTheBuiltInValues) {
  TfmSlipRegistration Page;
  Page.Initialize();
  const QStringList Defaults = TTestParams::Instance().SlipRegistration;
  TypeByKeyboard(Page, 1, QStringLiteral("2,5"));  // "Количество"
  TTestParams::Instance().ParamsLoaded = true;
  Page.Initialize();  // as at the next start: the edited list applies
  EXPECT_EQ(GridOf(Page).item(1, 1)->text(), QStringLiteral("2,5"));
  Page.Press(QStringLiteral("btnDefaults"));
  EXPECT_EQ(GridOf(Page).item(1, 1)->text(), QStringLiteral("1"));
  EXPECT_EQ(TTestParams::Instance().SlipRegistration, Defaults);
}

// The first line of the operation block goes from the spin box to the
// driver and comes back advanced: a standard opening with table 12
// unreadable adds 6 + 3.
TEST_F(SlipPages, TheFirstLineIsAdvancedAndShown) {
  TfmSlipOpen Page;
  Page.Initialize();
  Page.SetText(kSlipFirstString, QStringLiteral("5"));
  Recorder().Script(M::ReadTable, 93);
  Page.Press(QStringLiteral("btnOpenStandardFiscalSlipDocument"));
  EXPECT_EQ(Recorder().Calls().back().Method, M::OpenStandardFiscalSlipDocument);
  EXPECT_EQ(Page.IntValue(kSlipFirstString), 14);  // the spin box's 5, + 6 + 3
  // A value that does not convert: the message, and nothing reaches the driver.
  TypeByKeyboard(Page, 3, QStringLiteral("x"));  // "Количество копий"
  const std::size_t Calls = Recorder().Calls().size();
  Page.Press(QStringLiteral("btnOpenFiscalSlipDocument"));
  EXPECT_EQ(Recorder().Calls().size(), Calls);
  EXPECT_FALSE(FDialogs.Messages.isEmpty() && FDialogs.Errors.isEmpty());
}

// A parameter file that is refused is told once with its reason, not by
// every page; a list that does not fit its page is told naming the page.
TEST_F(SlipPages, ARefusedParameterFileIsToldOnce) {
  const QString Name = TTestParams::DefaultFileName();
  QDir().mkpath(QFileInfo(Name).path());
  QFile File(Name);
  ASSERT_TRUE(File.open(QIODevice::WriteOnly));
  File.write("{\"SlipOpen\": 5");
  File.close();
  {
    TfmSlipOpen Open;
    TfmSlipClose Close;
    Open.Initialize();
    Close.Initialize();
  }
  ASSERT_EQ(FDialogs.Warnings.size(), 1) << FDialogs.Warnings.join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(FDialogs.Warnings[0].contains(Name));

  TTestParams::FreeInstance();
  TTestParams& Params = TTestParams::Instance();
  Params.ParamsLoaded = true;
  Params.SlipOpen = QStringList({QStringLiteral("1"), QStringLiteral("2")});
  TfmSlipOpen Open;
  Open.Initialize();
  ASSERT_EQ(FDialogs.Warnings.size(), 2);
  EXPECT_TRUE(FDialogs.Warnings[1].contains(QString::fromUtf8("Открытие")));
  EXPECT_EQ(Params.SlipOpen.size(), 2);  // kept until the next edit
}

// Values read from the device's table show in the grid at once and are
// stored, so that the parameter file keeps them at exit; a field the device
// could not read keeps its value.
TEST_F(SlipPages, ValuesLoadedFromTheTableAreShownAndStored) {
  TfmSlipRegistration Page;
  Page.Initialize();
  Recorder().Script(M::GetTableStruct, {0, {{P::FieldNumber, 2}, {P::RowNumber, 1}}});
  Recorder().Script(M::ReadTable, {0, {{P::ValueOfFieldInteger, 4}}});
  Recorder().Script(M::ReadTable, 93);
  Page.Press(QStringLiteral("btnLoadFromTables"));
  const int First = SlipExtendedRowIndex(TSlipPage::Registration, 0);
  const int Second = SlipExtendedRowIndex(TSlipPage::Registration, 1);
  EXPECT_EQ(GridOf(Page).item(First, 1)->text(), QStringLiteral("4"));
  EXPECT_EQ(GridOf(Page).item(Second, 1)->text(), QStringLiteral("3"));  // its default
  EXPECT_EQ(TTestParams::Instance().SlipRegistration.value(First), QStringLiteral("4"));
  EXPECT_TRUE(Recorder().ScriptUsedUp());
}

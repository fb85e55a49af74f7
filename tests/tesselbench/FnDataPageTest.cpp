// The page "Данные": the document list read by the worker (three documents
// of the virtual KKT with their names and sums, the first one read as text),
// the range dialog refusing 5..3, the list button stopping the reading as
// "Прервать" while the busy guard keeps other work out, the page freed while
// it reads, and every other button on the virtual KKT.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QLabel>
#include <QRegularExpression>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "FnDevice.h"
#include "KktFixture.h"
#include "support/AccessKeys.h"
#include "tesselbench/fn/fmuFNData.h"
#include "tesselbench/fn/fmuSelectFNDocumentRange.h"

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;

namespace {

QString U(const char* Text) {
  return QString::fromUtf8(Text);
}

class FnDataPage : public TBenchTest {};

class FnDataPageOnKkt : public TKktBenchTest {
 protected:
  FnDataPageOnKkt() { Driver()->SetPassword(30); }
};

}  // namespace

// Without a mouse: the two number labels carry distinct keys that focus
// their fields.
TEST_F(FnDataPage, RangeDialogLabelsHaveKeysThatFocusTheirFields) {
  TfmSelectFNDocumentRange D(10);
  D.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&D));
  EXPECT_EQ(AccessKeyProblems(&D), std::vector<std::string>());
}

// The first is never moved above the last nor the last below the first.
TEST_F(FnDataPage, RangeDialogRefusesAReversedRange) {
  TfmSelectFNDocumentRange D(10);
  EXPECT_EQ(D.findChild<QLabel*>(QStringLiteral("lblAvailable"))->text(),
            U("В ФН доступно 10 документов"));
  EXPECT_EQ(D.First()->value(), 1);
  EXPECT_EQ(D.Last()->value(), 10);
  EXPECT_EQ(D.Last()->maximum(), 10);
  D.Last()->setValue(3);
  D.First()->setValue(5);  // refused
  EXPECT_EQ(D.First()->value(), 1);
  D.First()->setValue(3);
  D.Last()->setValue(2);  // refused
  EXPECT_EQ(D.Last()->value(), 3);
  EXPECT_EQ(D.First()->value(), 3);
}

TEST_F(FnDataPageOnKkt, ListOfThreeDocumentsReadByTheWorker) {
  RegisterAndSell(Device());
  TfmFNData P;
  int Available = 0;
  FDialogs.OnModal = [&](QWidget* Form) {
    auto* D = qobject_cast<TfmSelectFNDocumentRange*>(Form);
    ASSERT_TRUE(D);
    Available = D->Last()->maximum();
    D->First()->setValue(2);
    D->Last()->setValue(1);  // refused: below the first
    D->First()->setValue(1);
    D->accept();
  };
  P.Press(QStringLiteral("btnUpdateDocuments"));
  ASSERT_TRUE(P.WaitForJob());
  QCoreApplication::processEvents();  // the first row is read as text
  EXPECT_EQ(Available, 3);
  const auto Rows = P.TableRows(QStringLiteral("lvDocuments"));
  ASSERT_EQ(Rows.size(), 3u) << P.Reader()->ResultCode() << " " << P.Reader()->Stopped();
  EXPECT_EQ(Rows[0][2], U("регистрация ФН"));
  EXPECT_EQ(Rows[1][2], U("откр. смены №1"));
  EXPECT_EQ(Rows[2][2], U("чек возвр. прихода"));
  EXPECT_THAT((std::vector<QString>{Rows[0][3], Rows[1][3], Rows[2][3]}),
              ElementsAre("-", "-", "150.50"));
  EXPECT_EQ(P.Label(QStringLiteral("lvDocuments"))->text().remove(u'&'), U("Документы ФН:"));
  EXPECT_EQ(P.CurrentRow(QStringLiteral("lvDocuments")), 0);
  EXPECT_EQ(P.Text(QStringLiteral("edtDocumentNumber")), QStringLiteral("1"));
  EXPECT_TRUE(P.Text(QStringLiteral("memData")).contains(QStringLiteral("7707083893")));
  // A row the user selects is read.
  qobject_cast<QTableWidget*>(P.Control(QStringLiteral("lvDocuments")))->setCurrentCell(2, 0);
  QCoreApplication::processEvents();
  EXPECT_EQ(P.Text(QStringLiteral("edtDocumentNumber")), QStringLiteral("3"));
  EXPECT_TRUE(P.Text(QStringLiteral("memData")).contains(U("Товар")));

  // The whole document as TLV after it was requested; the end of data (8)
  // ends the reading normally.
  P.Press(QStringLiteral("btnFNRequestFiscalDocumentTLV"));
  EXPECT_TRUE(P.Text(QStringLiteral("memData")).startsWith(U("Тип документа: 3")));
  P.Press(QStringLiteral("btnReadFiscalDocumentTLV"));
  EXPECT_THAT(FDialogs.Errors, ::testing::IsEmpty());
  const QString Hex = P.Text(QStringLiteral("memData"));
  EXPECT_GT(Hex.size(), 30);
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^([0-9A-F]{2} )+$")).match(Hex).hasMatch())
      << Hex.left(60).toStdString();
  P.SetText(QStringLiteral("memData"), QStringLiteral("FD 03 05 00 41 42 43 44 45"));
  PressAll(P, {QStringLiteral("btnUpdateDocuments")});
}

// The list button stops the reading; while the worker runs only that button
// is live and every other handler is refused; the documents read so far are
// listed.
TEST_F(FnDataPage, ListReadingStopsFromItsButtonUnderTheBusyGuard) {
  Recorder().Script(TMethodId::FNGetStatus, {0, {{TPropertyId::DocumentNumber, 2000000000}}});
  Recorder().ScriptDefault(TMethodId::FNFindDocument, {0, {{TPropertyId::DocumentType, 3}}});
  FDialogs.OnModal = [](QWidget* Form) { qobject_cast<QDialog*>(Form)->accept(); };
  TfmFNData P;
  QPushButton* Update = P.Button(QStringLiteral("btnUpdateDocuments"));
  P.Press(QStringLiteral("btnUpdateDocuments"));
  ASSERT_TRUE(P.JobRunning());
  EXPECT_EQ(Update->text().remove(u'&'), U("Прервать"));
  EXPECT_TRUE(Update->isEnabled());
  EXPECT_FALSE(P.Button(QStringLiteral("btnReadTLVDoc"))->isEnabled());
  EXPECT_TRUE(TBusyGuard::Instance().Busy());
  P.Button(QStringLiteral("btnReadLastDocument"))->setEnabled(true);
  P.Press(QStringLiteral("btnReadLastDocument"));  // refused by the guard
  QTest::qWait(30);
  EXPECT_TRUE(P.Label(QStringLiteral("lvDocuments"))->text().remove(u'&').startsWith(U("Чтение ")));
  P.Press(QStringLiteral("btnUpdateDocuments"));
  ASSERT_TRUE(P.WaitForJob());
  QCoreApplication::processEvents();
  EXPECT_FALSE(TBusyGuard::Instance().Busy());
  EXPECT_EQ(Update->text().remove(u'&'), U("Обновить список"));
  const auto Methods = Recorder().MethodNames();
  ASSERT_GE(Methods.size(), 2u);
  EXPECT_EQ(Methods.front(), "FNGetStatus");
  const auto Found = std::count(Methods.begin(), Methods.end(), std::string("FNFindDocument"));
  EXPECT_GT(Found, 0);
  EXPECT_LT(Found, 2000000000);
  // Nothing else ran while the worker read: only the first row's text after it.
  EXPECT_THAT(std::vector<std::string>(Methods.begin() + 1, Methods.begin() + 1 + Found),
              Not(Contains("FNGetDocumentAsString")));
  EXPECT_EQ(Methods.back(), "FNGetDocumentAsString");
  EXPECT_EQ(static_cast<qint64>(P.TableRows(QStringLiteral("lvDocuments")).size()), Found);
}

// A list cut short by a failed document search shows the failure (which
// document, the code, its description) with the documents read before it,
// and reads no row afterwards whose success would hide it.
TEST_F(FnDataPage, AListCutShortShowsItsFailure) {
  Recorder().Script(TMethodId::FNGetStatus, {0, {{TPropertyId::DocumentNumber, 5}}});
  Recorder().Script(TMethodId::FNFindDocument, {0, {{TPropertyId::DocumentType, 3}}});
  Recorder().Script(TMethodId::FNFindDocument, {0, {{TPropertyId::DocumentType, 3}}});
  Recorder().Script(TMethodId::FNFindDocument, {2, {}, QStringLiteral("Другое состояние ФН")});
  FDialogs.OnModal = [](QWidget* Form) { qobject_cast<QDialog*>(Form)->accept(); };
  TfmFNData P;
  P.Press(QStringLiteral("btnUpdateDocuments"));
  ASSERT_TRUE(P.WaitForJob());
  QCoreApplication::processEvents();
  EXPECT_EQ(P.TableRows(QStringLiteral("lvDocuments")).size(), 2u);
  EXPECT_EQ(FDialogs.Errors,
            QStringList{U("Чтение списка документов прервано: документ 3, (2) Другое состояние ФН")});
  EXPECT_THAT(Recorder().MethodNames(), Not(Contains("FNGetDocumentAsString")));
}

// The page freed while its worker reads: the worker is stopped and joined
// first, and the busy guard is free again.
TEST_F(FnDataPage, FreedWhileReading) {
  Recorder().Script(TMethodId::FNGetStatus, {0, {{TPropertyId::DocumentNumber, 2000000000}}});
  FDialogs.OnModal = [](QWidget* Form) { qobject_cast<QDialog*>(Form)->accept(); };
  auto* P = new TfmFNData();
  P->Press(QStringLiteral("btnUpdateDocuments"));
  ASSERT_TRUE(P->JobRunning());
  QTest::qWait(20);
  delete P;
  EXPECT_FALSE(TBusyGuard::Instance().Busy());
  QCoreApplication::processEvents();  // late progress events are dropped
}

// An empty FN is refused before the dialog; Cancel reads nothing.
TEST_F(FnDataPage, EmptyFnAndCancel) {
  TfmFNData P;
  Recorder().Script(TMethodId::FNGetStatus, {0, {{TPropertyId::DocumentNumber, 0}}});
  P.Press(QStringLiteral("btnUpdateDocuments"));
  EXPECT_THAT(FDialogs.Errors, ElementsAre(U("В ФН нет документов")));
  EXPECT_TRUE(FDialogs.Modals.isEmpty());
  Recorder().Script(TMethodId::FNGetStatus, {0, {{TPropertyId::DocumentNumber, 4}}});
  FDialogs.OnModal = [](QWidget* Form) { qobject_cast<QDialog*>(Form)->reject(); };
  P.Press(QStringLiteral("btnUpdateDocuments"));
  EXPECT_FALSE(P.JobRunning());
  EXPECT_THAT(Recorder().MethodNames(), ElementsAre("FNGetStatus", "FNGetStatus"));
}

// The reading's first call goes through the button protocol: a failing
// status read shows its own code in the result panel, not an earlier call's.
TEST_F(FnDataPage, AFailedStartShowsItsCode) {
  TfmFNData P;
  Recorder().Script(TMethodId::FNGetStatus, {-1, {}});
  std::vector<int> Panel;
  TPageNotifier::Instance().SetOnChange([&](QObject*, bool Enabled) {
    if (Enabled) Panel.push_back(Driver()->ResultCode());
  });
  P.Press(QStringLiteral("btnUpdateDocuments"));
  TPageNotifier::Instance().SetOnChange(nullptr);
  EXPECT_THAT(Panel, ElementsAre(-1));
  EXPECT_FALSE(P.JobRunning());
  EXPECT_THAT(Recorder().MethodNames(), ElementsAre("FNGetStatus"));
}

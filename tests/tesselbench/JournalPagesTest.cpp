// The electronic journal pages: every button on the virtual KKT of the older
// model answers 0 or the device's own code, on the FN model the device's "not
// supported" (never the driver's -100); a stream read through a page into
// its memo, a stop midway, a break midway (recording driver), the shifts
// page with its counters, kept lines and file names, "Активизация" cancelled.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <memory>

#include "KktFixture.h"
#include "tessel/DeviceErrors.h"
#include "tessel/vkkt/DeviceErrors.h"
#include "tesselbench/pages/fmuEJ.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using M = TMethodId;
using P = TPropertyId;

namespace {

QPlainTextEdit* MemoOf(TEnginePage& Page) {
  return qobject_cast<QPlainTextEdit*>(Page.Control(QStringLiteral("memResult")));
}

QStringList MemoLines(TEnginePage& Page) {
  return MemoOf(Page)->toPlainText().split(QLatin1Char('\n'));
}

std::vector<std::unique_ptr<TEnginePage>> AllPages() {
  std::vector<std::unique_ptr<TEnginePage>> Pages;
  Pages.push_back(std::make_unique<TfmEJStatus>());
  Pages.push_back(std::make_unique<TfmEJReadReport>());
  Pages.push_back(std::make_unique<TfmEJPrintReport>());
  Pages.push_back(std::make_unique<TfmEJReadJournal>());
  Pages.push_back(std::make_unique<TfmEJPrintJournal>());
  Pages.push_back(std::make_unique<TfmEJDocument>());
  Pages.push_back(std::make_unique<TfmEJOperations>());  // last: it closes the archive
  return Pages;
}

// The driver buttons of a page (stop buttons and dialogs aside).
std::vector<QString> DriverButtons(TEnginePage& Page) {
  std::vector<QString> Names;
  for (const TButtonSpec& B : Page.Spec().Buttons)
    if (!B.Stops && !B.Job && B.Protocol && !B.OnControl) Names.push_back(B.Name);
  return Names;
}

// The virtual KKT of the older model, its journal activated and holding two
// closed shifts: a sale of 100.00 (department 1) in the first, one of 50.00
// in the second.
class JournalPages : public TKktBenchTest {
 protected:
  JournalPages() {
    Kkt = std::make_shared<TTestKkt>(vkkt::TModel::Journal);
    tessel::SetInProcessDeviceFactory([K = Kkt] { return K; });
  }
  void SetUp() override {
    ASSERT_EQ(Driver()->EKLZActivization(), 0) << Driver()->ResultCodeDescription().toStdString();
    for (int Kopecks : {10000, 5000}) {
      vkkt::TItem Item;
      Item.Price = Kopecks;
      ASSERT_EQ(Device().Register(30, vkkt::TReceiptType::Sale, Item), vkkt::kOk);
      vkkt::TCloseParams Close;
      Close.Payments[0] = Kopecks;
      vkkt::TMoneyUnits Change = 0;
      ASSERT_EQ(Device().CloseReceipt(30, Close, Change), vkkt::kOk);
      ASSERT_EQ(Device().PrintReportWithCleaning(30), vkkt::kOk);
    }
  }
};

}  // namespace

TEST_F(JournalPages, EveryButtonAnswersZeroOrTheDevicesOwnCode) {
  int Zero = 0, Total = 0;
  QStringList Refused;
  for (auto& Page : AllPages()) {
    Page->SetText(QStringLiteral("edtLastSession"), QStringLiteral("2"));
    Page->SetText(QStringLiteral("edtKPKNumber"), QStringLiteral("2"));
    for (const char* Name : {"edtFirstDate", "edtLastDate"})
      if (auto* Edit = qobject_cast<QDateEdit*>(Page->Control(QString::fromLatin1(Name))))
        Edit->setDate(Device().Now().date());  // the shifts' day on the device's clock
    for (const QString& Name : DriverButtons(*Page)) {
      Codes.clear();
      Page->Press(Name);
      ASSERT_EQ(Codes.size(), 1u) << Name.toStdString();
      const int Code = Codes.front();
      EXPECT_GE(Code, 0) << Name.toStdString() << ": " << Code;
      EXPECT_NE(Code, tessel::err::kCommandNotSupported) << Name.toStdString();
      Zero += Code == 0;
      ++Total;
      if (Code != 0) Refused << Name + QLatin1Char('=') + QString::number(Code);
    }
  }
  // Only the operations that contradict the journal's state are refused:
  // initialising and activating an activated journal.
  EXPECT_EQ(Total - Zero, 2) << Refused.join(' ').toStdString();
  EXPECT_TRUE(Device().Journal().ArchiveClosed);
  EXPECT_TRUE(FDialogs.Errors.isEmpty()) << FDialogs.Errors.join('\n').toStdString();
}

TEST_F(TKktBenchTest, OnTheFNModelEveryJournalButtonAnswersTheDevicesNotSupported) {
  for (auto& Page : AllPages()) {
    for (const QString& Name : DriverButtons(*Page)) {
      Codes.clear();
      Page->Press(Name);
      EXPECT_THAT(Codes, ElementsAre(tessel::err::kCommandNotSupported)) << Name.toStdString();
    }
  }
}

TEST_F(JournalPages, ADocumentIsReadIntoTheMemoAndThePanelShowsSuccess) {
  TfmEJDocument Page;
  Page.SetText(QStringLiteral("edtKPKNumber"), QStringLiteral("2"));
  Page.Press(QStringLiteral("btnGetDocument"));
  EXPECT_EQ(Driver()->ResultCode(), 0);
  const QStringList Lines = MemoLines(Page);
  ASSERT_GE(Lines.size(), 7);
  EXPECT_EQ(Lines[0], QString());
  EXPECT_EQ(Lines[1], QStringLiteral(" Тип ККМ: ВИРТУАЛЬНАЯ ККТ-ЭКЛЗ"));
  EXPECT_EQ(Lines[2], QString());
  EXPECT_EQ(Lines[3], QStringLiteral(" ЭКЛЗ 0012345678"));
  EXPECT_THAT(Lines[4].toStdString(), HasSubstr(" КПК 00000002 "));
  EXPECT_EQ(Lines[5], QStringLiteral(" ПРОДАЖА"));
  EXPECT_EQ(Lines.last(), QStringLiteral(" ИТОГ =100.00"));
  EXPECT_FALSE(Device().Journal().Stream);  // interrupted after its end

  // A range report through the reading page.
  TfmEJReadReport Reports;
  Reports.SetText(QStringLiteral("edtLastSession"), QStringLiteral("2"));
  Reports.Press(QStringLiteral("btnSessionSessions"));
  EXPECT_EQ(Driver()->ResultCode(), 0);
  EXPECT_TRUE(MemoLines(Reports).contains(QStringLiteral(" ВСЕГО СМЕН 2")));
  EXPECT_TRUE(MemoLines(Reports).contains(QStringLiteral(" ПРОДАЖА =150.00")));
}

TEST_F(JournalPages, TheStatePageShowsTheJournalsStates) {
  TfmEJStatus Page;
  Page.Press(QStringLiteral("btnAll"));
  const QString Text = MemoOf(Page)->toPlainText();
  EXPECT_EQ(MemoLines(Page).first(), QString());
  EXPECT_THAT(Text.toStdString(), HasSubstr(" Номер КПК            : 5\n"));
  EXPECT_THAT(Text.toStdString(), HasSubstr(" Регистр. номер ЭКЛЗ  : 0012345678"));
  EXPECT_THAT(Text.toStdString(), HasSubstr(" Флаги (12)\n  <T> Тип документа         : продажа"));
  EXPECT_THAT(Text.toStdString(), HasSubstr("  <F> Выполнена активизация : [да]"));
  EXPECT_THAT(Text.toStdString(), HasSubstr("  <S> Открыта смена         : [нет]"));
  EXPECT_THAT(Text.toStdString(), HasSubstr(" Номер смены     : 2"));
  EXPECT_THAT(Text.toStdString(), HasSubstr("Номер отправленной смены       : 2"));
  EXPECT_THAT(Text.toStdString(), HasSubstr(" Регистр. номер  : 0012345678"));
  EXPECT_TRUE(MemoLines(Page).last().startsWith(QStringLiteral(" ---")));

  // Its stream: the button's empty line, then the stream's header and lines.
  Page.Press(QStringLiteral("btnActivationResult"));
  EXPECT_EQ(Driver()->ResultCode(), 0);
  const QStringList Lines = MemoLines(Page);
  ASSERT_GE(Lines.size(), 5);
  EXPECT_THAT(Lines.mid(0, 5), ElementsAre("", "", " Тип ККМ: ВИРТУАЛЬНАЯ ККТ-ЭКЛЗ", "",
                                           " ИТОГ АКТИВИЗАЦИИ"));
}

TEST_F(JournalPages, AStopMidwayInterruptsTheStreamAndSaysSo) {
  TfmEJReadReport Page;
  Page.SetText(QStringLiteral("edtLastSession"), QStringLiteral("2"));
  qobject_cast<QComboBox*>(Page.Control(QStringLiteral("cbReportType")))->setCurrentIndex(1);
  int Shown = 0;
  QObject::connect(MemoOf(Page), &QPlainTextEdit::textChanged, [&] {
    if (++Shown == 3) Page.RequestStop();  // the header and two lines are shown
  });
  Page.Press(QStringLiteral("btnSessionSessions"));
  const QStringList Lines = MemoLines(Page);
  EXPECT_EQ(Lines.last(), QStringLiteral("<Прервано пользователем>"));
  EXPECT_EQ(Lines.size(), 3 + 2 + 1) << Lines.join('\n').toStdString();
  EXPECT_FALSE(Device().Journal().Stream);  // interrupted
  EXPECT_EQ(Driver()->ResultCode(), 0);
}

TEST_F(JournalPages, TheShiftsPageKeepsItsLinesCountsShiftsAndProposesTheFileName) {
  TfmEJReadJournal Page;
  Page.Press(QStringLiteral("btnJournal"));  // shifts 1 and 2 by default
  EXPECT_EQ(Driver()->ResultCode(), 0);
  EXPECT_EQ(Page.Text(QStringLiteral("edtShiftCount")), QStringLiteral("2"));
  const QStringList Kept = Page.KeptLines();
  EXPECT_EQ(Page.Text(QStringLiteral("edtLineCount")), QString::number(Kept.size()));
  EXPECT_EQ(Kept.first(), QStringLiteral("КОНТРОЛЬНАЯ ЛЕНТА СМЕНЫ 1"));
  EXPECT_EQ(Kept.count(QStringLiteral("ЗАКРЫТИЕ СМЕНЫ")), 2);
  EXPECT_EQ(MemoLines(Page).first(), QStringLiteral(" КОНТРОЛЬНАЯ ЛЕНТА СМЕНЫ 1"));
  EXPECT_EQ(Page.ProposedFileName(), QStringLiteral("Контрольная_лента_1-2.txt"));
  EXPECT_FALSE(Page.Control(QStringLiteral("pbProgress"))->isVisible());

  // Saved as read.
  FDialogs.FileName = FTemp.path().c_str() + QStringLiteral("/tape.txt");
  Page.Press(QStringLiteral("btnSave"));
  QFile Saved(FDialogs.FileName);
  ASSERT_TRUE(Saved.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(Saved.readAll()), Kept.join('\n') + '\n');
  EXPECT_THAT(FDialogs.ProposedNames.last().toStdString(), HasSubstr("Контрольная_лента_1-2.txt"));

  // Not shown in the window, still kept; the totals of shift 2 only.
  Page.SetText(QStringLiteral("edtFirstSession"), QStringLiteral("2"));
  qobject_cast<QCheckBox*>(Page.Control(QStringLiteral("chbShowData")))->setChecked(false);
  Page.Press(QStringLiteral("btnSessionTotals"));
  EXPECT_EQ(Page.KeptLines().first(), QStringLiteral("ИТОГИ СМЕНЫ 2"));
  EXPECT_EQ(MemoOf(Page)->toPlainText(), QString());
  EXPECT_EQ(Page.ProposedFileName(), QStringLiteral("Итоги_смен_2-2.txt"));

  // A stop after the first shift: no further request, the stop line once.
  Page.SetText(QStringLiteral("edtFirstSession"), QStringLiteral("1"));
  qobject_cast<QCheckBox*>(Page.Control(QStringLiteral("chbShowData")))->setChecked(true);
  auto* Shifts = qobject_cast<QLineEdit*>(Page.Control(QStringLiteral("edtShiftCount")));
  const auto Stop = QObject::connect(Shifts, &QLineEdit::textChanged, [&](const QString& Text) {
    if (Text == QStringLiteral("1")) Page.RequestStop();
  });
  Page.Press(QStringLiteral("btnJournal"));
  QObject::disconnect(Stop);
  EXPECT_EQ(Shifts->text(), QStringLiteral("1"));
  EXPECT_EQ(MemoLines(Page).last(), QStringLiteral("<Прервано пользователем>"));
  EXPECT_EQ(MemoLines(Page).count(QStringLiteral("<Прервано пользователем>")), 1);
  EXPECT_FALSE(Page.KeptLines().contains(QStringLiteral("СМЕНА 2")));
  EXPECT_EQ(Driver()->ResultCode(), 0);

  // Shifts 3 ... 1: nothing read, no call, the name proposed all the same.
  Page.SetText(QStringLiteral("edtFirstSession"), QStringLiteral("3"));
  Page.SetText(QStringLiteral("edtLastSession"), QStringLiteral("1"));
  Page.Press(QStringLiteral("btnJournal"));
  EXPECT_TRUE(Page.KeptLines().isEmpty());
  EXPECT_EQ(Page.Text(QStringLiteral("edtShiftCount")), QStringLiteral("0"));
  EXPECT_EQ(Page.ProposedFileName(), QStringLiteral("Контрольная_лента_3-1.txt"));

  // A shift the journal lacks: the request's code in the panel, no message.
  Page.SetText(QStringLiteral("edtFirstSession"), QStringLiteral("1"));
  Page.SetText(QStringLiteral("edtLastSession"), QStringLiteral("3"));
  Page.Press(QStringLiteral("btnSessionTotals"));
  EXPECT_EQ(Driver()->ResultCode(), tessel::err::kEKLZNoData);
  EXPECT_EQ(Page.Text(QStringLiteral("edtShiftCount")), QStringLiteral("2"));
  EXPECT_TRUE(FDialogs.Errors.isEmpty());
}

TEST_F(JournalPages, ActivationAnsweredCancelMakesNoCall) {
  Kkt = std::make_shared<TTestKkt>(vkkt::TModel::Journal);  // a journal not yet activated
  tessel::SetInProcessDeviceFactory([K = Kkt] { return K; });
  TfmEJOperations Page;
  FDialogs.AskAnswer = false;
  Page.Press(QStringLiteral("btnActivate"));
  EXPECT_FALSE(Device().Journal().Activated);
  ASSERT_EQ(FDialogs.Questions.size(), 1);
  EXPECT_THAT(FDialogs.Questions[0].toStdString(),
              HasSubstr("|Вы уверены что хотите активизировать ЭКЛЗ?"));
  FDialogs.AskAnswer = true;
  Page.Press(QStringLiteral("btnActivate"));
  EXPECT_TRUE(Device().Journal().Activated);
}

// A stream that breaks midway: the lines read, the failure's line, the
// interrupt, no ClearResult, and the failure shown (the panel holds the
// interrupt's code).
class JournalStreamPage : public TBenchTest {};

TEST_F(JournalStreamPage, ABreakMidwayIsShownNotASuccess) {
  Recorder().Preset(P::UDescription, QStringLiteral("ККТ"));
  Recorder().Script(M::GetEKLZData, {0, {{P::EKLZData, QStringLiteral("first")}}});
  Recorder().Script(M::GetEKLZData, {0, {{P::EKLZData, QStringLiteral("second")}}});
  Recorder().Script(M::GetEKLZData, {4, {}, QStringLiteral("Сбой")});
  TfmEJDocument Page;
  Page.Press(QStringLiteral("btnGetDocument"));
  EXPECT_THAT(Recorder().MethodNames(), ElementsAre("GetEKLZDocument", "GetEKLZData", "GetEKLZData",
                                                    "GetEKLZData", "EKLZInterrupt"));
  EXPECT_THAT(MemoLines(Page), ElementsAre("", " Тип ККМ: ККТ", "", " first", " second",
                                           "<Прервано в результате ошибки: 4 Сбой>"));
  ASSERT_EQ(FDialogs.Errors.size(), 1);
  EXPECT_THAT(FDialogs.Errors[0].toStdString(), HasSubstr("4: Сбой"));
}

// A shift's stream that breaks on a lost link, whose interrupt fails the
// same way: the failure's line and its message, never a silent end as if a
// request had been refused.
TEST_F(JournalStreamPage, AShiftStreamBrokenWithItsInterruptSaysSo) {
  Recorder().Script(M::GetEKLZData, {0, {{P::EKLZData, QStringLiteral("first")}}});
  Recorder().Script(M::GetEKLZData, {-1, {}, QStringLiteral("Нет связи")});
  Recorder().Script(M::EKLZInterrupt, {-1, {}, QStringLiteral("Нет связи")});
  TfmEJReadJournal Page;
  Page.Press(QStringLiteral("btnJournal"));
  EXPECT_THAT(Recorder().MethodNames(),
              ElementsAre("GetEKLZJournal", "GetEKLZData", "GetEKLZData", "EKLZInterrupt"));
  EXPECT_THAT(MemoLines(Page), ElementsAre(" first", "<Прервано в результате ошибки: -1 Нет связи>"));
  ASSERT_EQ(FDialogs.Errors.size(), 1);
  EXPECT_THAT(FDialogs.Errors[0].toStdString(), HasSubstr("-1: Нет связи"));
}

// A stream that ends at once leaves the header and the panel's success; a
// failed request starts no stream and is not interrupted.
TEST_F(JournalStreamPage, AnEmptyStreamAndAFailedRequest) {
  Recorder().Preset(P::UDescription, QStringLiteral("ККТ"));
  Recorder().Script(M::GetEKLZData, {169, {}, QStringLiteral("Конец")});
  TfmEJDocument Page;
  Page.Press(QStringLiteral("btnGetDocument"));
  EXPECT_THAT(Recorder().MethodNames(),
              ElementsAre("GetEKLZDocument", "GetEKLZData", "EKLZInterrupt", "ClearResult"));
  EXPECT_THAT(MemoLines(Page), ElementsAre("", " Тип ККМ: ККТ", ""));
  EXPECT_EQ(Driver()->ResultCode(), 0);
  EXPECT_TRUE(FDialogs.Errors.isEmpty());

  InstallRecorder();
  Recorder().Preset(P::UDescription, QStringLiteral("ККТ"));
  Recorder().Script(M::GetEKLZDocument, {0xA8, {}, QStringLiteral("Нет данных")});
  Page.Press(QStringLiteral("btnGetDocument"));
  EXPECT_THAT(Recorder().MethodNames(), ElementsAre("GetEKLZDocument"));
  EXPECT_EQ(Driver()->ResultCode(), 0xA8);
  EXPECT_TRUE(FDialogs.Errors.isEmpty());
}

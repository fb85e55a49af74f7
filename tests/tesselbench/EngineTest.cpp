// The page engine's kinds, each on a small page of its own, on the recording
// driver: report output, the steps that decide and repeat, jobs, the newer
// controls and conversions, and the code tables the report lines share.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QDateEdit>
#include <QLineEdit>
#include <QProgressBar>
#include <QThread>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <chrono>
#include <thread>

#include "BenchFixture.h"
#include "common/keys/Keyboard.h"
#include "driver/ByName.h"
#include "tesselbench/shell/CodeTables.h"
#include "tesselbench/shell/Driver.h"
#include "tesselbench/shell/PageEngine.h"
#include "TestPage.h"
#include "tesselbench/shell/Report.h"

using ::testing::ElementsAre;

namespace {

class Engine : public TBenchTest {
 protected:
  static TPageSpec Page(std::vector<TControlSpec> Controls, std::vector<TButtonSpec> Buttons) {
    return TestPageSpec(std::move(Controls), std::move(Buttons));
  }
  static QString Memo(TEnginePage& P, const char* Name) {
    return qobject_cast<QPlainTextEdit*>(P.Control(QString::fromLatin1(Name)))->toPlainText();
  }
};

}  // namespace

// A report: titles, a conditional line left out by a page fact, a flags line
// in "%.4xh, %d", Boolean lines at their own width, a coded number, per-bit
// lines; labels padded by characters, the memo replaced in one batch.
TEST_F(Engine, ReportLinesWithConditionsCodesAndBits) {
  static const TBitLabels Bits = {"Занят", "СКЗИ"};
  const std::vector<TReportLine> Lines = {
      Blank(),
      Separator(),
      Title(" Запрос состояния:"),
      Value("Версия ПО", DRIVER_NAME("ECRSoftVersion")),
      Value("Версия ПО ФП", DRIVER_NAME("FMSoftVersion")).If(UnlessFact("FN")),
      Value("ФлагиKKT", DRIVER_NAME("ECRFlags")).As(TFormat::Hex4AndInt),
      BoolLine("Денежный ящик открыт", DRIVER_NAME("IsDrawerOpen")),
      Value("Интерфейс подключения", DRIVER_NAME("PortNumber")).Coded(InterfaceTypeTable()),
      BitLines("Статус СКНО:", DRIVER_NAME("SKNOStatus"), Bits),
  };
  TEnginePage P(Page({ReportField("memReport", {10, 12, 8})},
                     {Button("btnReport", "Отчет")
                          .Does({ClearReport("memReport"), Call(DRIVER_NAME("GetECRStatus")),
                                 Do([](TEnginePage& Page) {
                                   Page.ReportContext().Facts[QStringLiteral("FN")] = true;
                                 }),
                                 Report("memReport", Lines)})}));
  Recorder().Script(TMethodId::GetECRStatus,
                    {0,
                     {{TPropertyId::ECRSoftVersion, QStringLiteral("C.1")},
                      {TPropertyId::ECRFlags, 0x102},
                      {TPropertyId::IsDrawerOpen, true},
                      {TPropertyId::PortNumber, 2},
                      {TPropertyId::SKNOStatus, 2}}});
  P.Press(QStringLiteral("btnReport"));
  EXPECT_EQ(Memo(P, "memReport"),
            QStringLiteral("\n"
                           " --------\n"
                           " Запрос состояния:\n"
                           " Версия ПО : C.1\n"
                           " ФлагиKKT  : 0102h, 258\n"
                           " Денежный ящик открыт: [да]\n"
                           " Интерфейс подключения: 2, TCP сокет (RNDIS, Ethernet, WI-FI, ppp)\n"
                           "Статус СКНО: 0002h\n"
                           "Занят: [нет]\n"
                           "СКЗИ: [да]"));
  EXPECT_TRUE(P.Control(QStringLiteral("memReport"))->property("tag").toInt() == 1000);

  // A failing call before the lines leaves the memo empty.
  Recorder().Script(TMethodId::GetECRStatus, 5);
  P.Press(QStringLiteral("btnReport"));
  EXPECT_EQ(Memo(P, "memReport"), QString());
}

// A loop over a range reads each index into a property; the user's stop in
// the middle writes the loop's stop line and ends the button silently; a loop
// until an end code ends normally on it; a failure hook reports the code.
TEST_F(Engine, LoopsStopEndAndFail) {
  const auto Stopped = [](TEnginePage& Page) {
    Page.ReportOf(QStringLiteral("memReport")).Add(QStringLiteral("<Прервано пользователем>"));
  };
  TEnginePage P(Page(
      {ReportField("memReport")},
      {Button("btnRange", "Регистры")
           .Does({Loop(0, 255,
                       {SetLoopIndex(DRIVER_NAME("RegisterNumber")),
                        Call(DRIVER_NAME("GetCashReg")), Do([](TEnginePage& Page) {
                          Page.ReportOf(QStringLiteral("memReport"))
                              .Add(QString::number(Page.LoopIndex()));
                          if (Page.LoopIndex() == 2) Page.Press(QStringLiteral("btnStop"));
                        })})
                      .WhenStopped(Stopped)})
           .StoppableBy(QStringLiteral("btnStop")),
       Button("btnTables", "Таблицы")
           .Does({Loop(1, 300, {SetLoopIndex(DRIVER_NAME("TableNumber")),
                                Call(DRIVER_NAME("GetTableStruct"))})
                      .EndingOn({93}),
                  Call(DRIVER_NAME("Beep"))}),
       Button("btnFailing", "Ошибка")
           .Does({Loop(0, 3, {SetLoopIndex(DRIVER_NAME("RegisterNumber")),
                              Call(DRIVER_NAME("GetOperationReg"))})
                      .WhenFailed([](TEnginePage& Page, int Code) {
                        Page.ReportOf(QStringLiteral("memReport"))
                            .Add(QStringLiteral("<Прервано в результате ошибки: %1>").arg(Code));
                      })}),
       StopButton("btnStop", "Прервать")}));
  EXPECT_FALSE(P.Button(QStringLiteral("btnStop"))->isEnabled());
  P.Press(QStringLiteral("btnRange"));
  EXPECT_THAT(Recorder().Transcript(),
              ElementsAre("GetCashReg(RegisterNumber=0)", "GetCashReg(RegisterNumber=1)",
                          "GetCashReg(RegisterNumber=2)"));
  EXPECT_EQ(Memo(P, "memReport"), QStringLiteral("0\n1\n2\n<Прервано пользователем>"));
  EXPECT_FALSE(P.Button(QStringLiteral("btnStop"))->isEnabled());
  EXPECT_TRUE(FDialogs.Errors.isEmpty());

  EXPECT_TRUE(P.Button(QStringLiteral("btnTables"))->isEnabled());
  EXPECT_FALSE(TBusyGuard::Instance().Busy());
  Recorder().ForgetCalls();
  Recorder().Script(TMethodId::GetTableStruct, 0);
  Recorder().Script(TMethodId::GetTableStruct, 93);
  P.Press(QStringLiteral("btnTables"));
  EXPECT_THAT(Recorder().MethodNames(), ElementsAre("GetTableStruct", "GetTableStruct", "Beep"));

  Recorder().ForgetCalls();
  P.ReportOf(QStringLiteral("memReport")).Clear();
  Recorder().Script(TMethodId::GetOperationReg, 0);
  Recorder().Script(TMethodId::GetOperationReg, 51);
  P.Press(QStringLiteral("btnFailing"));
  EXPECT_THAT(Recorder().MethodNames(), ElementsAre("GetOperationReg", "GetOperationReg"));
  EXPECT_EQ(Memo(P, "memReport"), QStringLiteral("<Прервано в результате ошибки: 51>"));
}

// Confirm answered No calls nothing; When decides at its place; RetryBusy
// tries again within its bound and checks the last code; Finally (Keeping)
// puts Timeout back after a failure; a value a property refuses stops the
// button before its first call.
TEST_F(Engine, ConfirmWhenRetryFinallyAndRefusedValues) {
  TEnginePage P(Page(
      {CheckField("chbFeed", "Промотать"), EditField("edtTimeout", "Таймаут:", "abc")},
      {Button("btnReset", "Сброс").Does({Confirm("Сбросить?"), Call(DRIVER_NAME("ResetECR"))}),
       Button("btnWhen", "Печать")
           .Does({Call(DRIVER_NAME("Beep")),
                  When([](TEnginePage& Page) { return Page.Checked(QStringLiteral("chbFeed")); },
                       {SetConst(DRIVER_NAME("StringQuantity"), 2),
                        Call(DRIVER_NAME("FeedDocument"))})}),
       Button("btnBusy", "Занято").Does({RetryBusy(DRIVER_NAME("Sale"), {80, 75}, 3)}),
       Button("btnSlow", "Медленно")
           .Does({Keeping(DRIVER_NAME("Timeout"), {SetConst(DRIVER_NAME("Timeout"), 5000),
                                                   Call(DRIVER_NAME("PrintReportWithCleaning"))})}),
       Button("btnRefused", "Неверно")
           .Does({Call(DRIVER_NAME("Beep")), Set(DRIVER_NAME("Timeout"), "edtTimeout", TConv::Text)})}));
  FDialogs.AskAnswer = false;
  P.Press(QStringLiteral("btnReset"));
  EXPECT_TRUE(Recorder().Calls().empty());
  EXPECT_THAT(FDialogs.Questions, ElementsAre(QStringLiteral("Проба|Сбросить?")));
  FDialogs.AskAnswer = true;
  P.Press(QStringLiteral("btnReset"));
  EXPECT_THAT(Recorder().MethodNames(), ElementsAre("ResetECR"));

  Recorder().ForgetCalls();
  P.Press(QStringLiteral("btnWhen"));
  qobject_cast<QCheckBox*>(P.Control(QStringLiteral("chbFeed")))->setChecked(true);
  P.Press(QStringLiteral("btnWhen"));
  EXPECT_THAT(Recorder().Transcript(),
              ElementsAre("Beep()", "Beep()", "FeedDocument(StringQuantity=2)"));

  Recorder().ForgetCalls();
  for (int Code : {80, 75, 80, 80}) Recorder().Script(TMethodId::Sale, Code);
  P.Press(QStringLiteral("btnBusy"));  // 80, 75, 80: the bound of 3 ends it, 80 stands
  EXPECT_THAT(Recorder().MethodNames(), ElementsAre("Sale", "Sale", "Sale"));
  Recorder().ForgetCalls();
  P.Press(QStringLiteral("btnBusy"));  // 80, then the default 0
  EXPECT_THAT(Recorder().MethodNames(), ElementsAre("Sale", "Sale"));

  Recorder().Preset(TPropertyId::Timeout, 150);
  Recorder().Script(TMethodId::PrintReportWithCleaning, 88);
  P.Press(QStringLiteral("btnSlow"));
  EXPECT_EQ(Driver()->GetValue(TPropertyId::Timeout).toInt(), 150);
  EXPECT_EQ(Recorder().Calls().back().Setting(TPropertyId::Timeout).toInt(), 5000);

  Recorder().ForgetCalls();
  P.Press(QStringLiteral("btnRefused"));
  EXPECT_TRUE(Recorder().Calls().empty());
  ASSERT_EQ(FDialogs.Errors.size(), 1);
  EXPECT_TRUE(FDialogs.Errors[0].contains(QStringLiteral("Timeout")));
}

// A job on the UI thread: while it runs only its stop button is live (other
// buttons of the page are refused), the stop ends it, and the run state comes
// back; a worker job publishes counters a timer reads, holds the busy guard
// until its end arrives queued, and stops on its stop button.
TEST_F(Engine, JobsKeepTheRunStateAndStop) {
  bool OtherRefused = false, StopLive = false, StartOff = false;
  int Rounds = 0;
  TJobSpec Ui;
  Ui.Stop = QStringLiteral("btnStop");
  Ui.Body = [&](TEnginePage& Page, TJobContext& Job) {
    StopLive = Page.Button(QStringLiteral("btnStop"))->isEnabled();
    StartOff = !Page.Button(QStringLiteral("btnStart"))->isEnabled();
    Page.Button(QStringLiteral("btnBeep"))->setEnabled(true);
    Page.Button(QStringLiteral("btnBeep"))->click();
    OtherRefused = Recorder().Calls().empty();
    while (!Job.Stopped() && Rounds < 1000) {
      ++Rounds;
      if (Rounds == 3) Page.Button(QStringLiteral("btnStop"))->click();
      ProcessPendingEvents();
    }
  };
  TJobSpec Worker;
  Worker.Stop = QStringLiteral("btnStop");
  Worker.Worker = true;
  Worker.TickMs = 10;
  Worker.Begin = [](TEnginePage&, TJobContext& Job) { Job.Params[QStringLiteral("Step")] = 2; };
  Worker.Body = [](TEnginePage&, TJobContext& Job) {
    while (!Job.Stopped()) {
      Job.AddCounter(0, Job.Params.value(QStringLiteral("Step")).toInt());
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  };
  qint64 Shown = -1;
  bool EndedOnUiThread = false;
  Worker.OnTick = [&](TEnginePage&, const TJobContext& Job) { Shown = Job.Counter(0); };
  Worker.OnEnd = [&](TEnginePage& Page, TJobContext&) {
    EndedOnUiThread = QThread::currentThread() == Page.thread();
  };
  TEnginePage P(Page({}, {Button("btnStart", "Начать").RunsJob(Ui),
                          Button("btnWorker", "Поток").RunsJob(Worker),
                          Button("btnBeep", "Гудок").Does({Call(DRIVER_NAME("Beep"))}),
                          StopButton("btnStop", "Прервать")}));
  P.Press(QStringLiteral("btnStart"));
  EXPECT_TRUE(StopLive);
  EXPECT_TRUE(StartOff);
  EXPECT_TRUE(OtherRefused);
  EXPECT_EQ(Rounds, 3);
  EXPECT_TRUE(P.Button(QStringLiteral("btnStart"))->isEnabled());
  EXPECT_FALSE(P.Button(QStringLiteral("btnStop"))->isEnabled());

  P.Press(QStringLiteral("btnWorker"));
  EXPECT_TRUE(P.JobRunning());
  EXPECT_TRUE(TBusyGuard::Instance().Busy());
  EXPECT_FALSE(P.Button(QStringLiteral("btnBeep"))->isEnabled());
  EXPECT_TRUE(P.Button(QStringLiteral("btnStop"))->isEnabled());
  QTest::qWait(50);
  P.Press(QStringLiteral("btnBeep"));  // refused while the worker runs
  P.Press(QStringLiteral("btnStop"));
  ASSERT_TRUE(P.WaitForJob());
  EXPECT_FALSE(TBusyGuard::Instance().Busy());
  EXPECT_TRUE(EndedOnUiThread);
  EXPECT_GT(Shown, 0);
  EXPECT_EQ(Shown % 2, 0);
  EXPECT_TRUE(Recorder().Calls().empty());
  EXPECT_TRUE(P.Button(QStringLiteral("btnWorker"))->isEnabled());
  EXPECT_FALSE(P.Button(QStringLiteral("btnStop"))->isEnabled());
}

// A worker job whose start button is its own stop button: while it runs the
// button is live with the stop caption (every other button off, other
// handlers refused by the busy guard), a click stops it and the caption comes
// back. A table of several columns takes rows; a row the user makes current
// is a user change, rows and a row set by the page are not.
TEST_F(Engine, ToggleJobAndTableRows) {
  TJobSpec Reading;
  Reading.Worker = true;
  Reading.StopCaption = "Прервать";
  Reading.Body = [](TEnginePage&, TJobContext& Job) {
    while (!Job.Stopped()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  };
  QStringList Changes;
  TPageSpec Spec = Page({TableField("lvRows", "Строки:", {"№", "Тип", "Сумма"})},
                        {Button("btnUpdate", "Обновить список").RunsJob(Reading),
                         Button("btnBeep", "Гудок").Does({Call(DRIVER_NAME("Beep"))})});
  Spec.OnUserChange = [&](TEnginePage& P, const QString& Name) {
    Changes << Name + QStringLiteral(":") + QString::number(P.CurrentRow(Name));
  };
  TEnginePage P(Spec);
  QPushButton* Update = P.Button(QStringLiteral("btnUpdate"));
  P.Press(QStringLiteral("btnUpdate"));
  ASSERT_TRUE(P.JobRunning());
  EXPECT_TRUE(Update->isEnabled());
  // The stop caption is shown with an access key of its own.
  EXPECT_EQ(Update->text().remove(u'&'), QStringLiteral("Прервать"));
  EXPECT_FALSE(varkon::MnemonicOf(Update->text()).isNull());
  EXPECT_FALSE(P.Button(QStringLiteral("btnBeep"))->isEnabled());
  P.Button(QStringLiteral("btnBeep"))->setEnabled(true);
  P.Press(QStringLiteral("btnBeep"));  // refused: the guard is held
  EXPECT_TRUE(Recorder().Calls().empty());
  P.Press(QStringLiteral("btnUpdate"));
  ASSERT_TRUE(P.WaitForJob());
  EXPECT_FALSE(TBusyGuard::Instance().Busy());
  EXPECT_EQ(Update->text().remove(u'&'), QStringLiteral("Обновить список"));
  EXPECT_TRUE(Update->isEnabled());
  EXPECT_TRUE(P.Button(QStringLiteral("btnBeep"))->isEnabled());

  P.SetTableRows(QStringLiteral("lvRows"), {{"1", "чек", "1.00"}, {"2", "чек", "2.00"}});
  P.SetCurrentRow(QStringLiteral("lvRows"), 0);
  EXPECT_TRUE(Changes.isEmpty());
  EXPECT_EQ(P.TableRows(QStringLiteral("lvRows")).at(1), QStringList({"2", "чек", "2.00"}));
  auto* Table = qobject_cast<QTableWidget*>(P.Control(QStringLiteral("lvRows")));
  Table->setCurrentCell(1, 0);  // as the user's keys do
  EXPECT_THAT(Changes, ElementsAre("lvRows:1"));
}

// The newer controls: the bit-mask group and its mirror edit follow each
// other and give the mask; a digits-only edit takes no letters; dates, times,
// 64-bit numbers and hexadecimal bytes convert into properties; a list view,
// a key/value grid, a progress bar and a live label are filled by the page.
TEST_F(Engine, ControlsAndConversions) {
  int Ticks = 0;
  TEnginePage P(Page(
      {BitMaskField("grpTax", "Система налогообложения:", {"ОСН", "УСН доход", "УСН д-р"}, 5),
       DigitsField("edtNumber", "Номер:"), DateField("edtDate", "Дата:"),
       TimeField("edtTime", "Время:"), EditField("edtBig", "Сумма:", "9000000000"),
       EditField("edtHex", "Данные:", "01 0a ff"), ListField("lstItems", "Список:"),
       GridField("grdValues", "Значения:", "Ключ", "Значение"),
       ProgressField("pbProgress", "Ход:", 10),
       LiveLabelField("lblClock", "Часы:", [&] { return QString::number(++Ticks); }, 20)},
      {Button("btnSet", "Записать")
           .Does({Set(DRIVER_NAME("TaxType"), "grpTax", TConv::Mask),
                  Set(DRIVER_NAME("Date"), "edtDate", TConv::Date),
                  Set(DRIVER_NAME("Time"), "edtTime", TConv::Time),
                  Set(DRIVER_NAME("TransferBytes"), "edtHex", TConv::Text),
                  Set(DRIVER_NAME("LineData"), "edtHex", TConv::HexBytes),
                  Call(DRIVER_NAME("Beep"))})
           .Reads({{"edtBig", DRIVER_NAME("TaxType"), TConv::Int64}})}));
  EXPECT_EQ(P.MaskValue(QStringLiteral("grpTax")), 5);
  auto* Mirror = P.findChild<QLineEdit*>(QStringLiteral("grpTaxValue"));
  ASSERT_TRUE(Mirror);
  EXPECT_EQ(Mirror->text(), QStringLiteral("5"));
  P.findChild<QCheckBox*>(QStringLiteral("grpTaxBit1"))->setChecked(true);
  EXPECT_EQ(Mirror->text(), QStringLiteral("7"));
  Mirror->clear();
  QTest::keyClicks(Mirror, QStringLiteral("2"));
  EXPECT_EQ(P.MaskValue(QStringLiteral("grpTax")), 2);

  auto* Digits = qobject_cast<QLineEdit*>(P.Control(QStringLiteral("edtNumber")));
  QTest::keyClicks(Digits, QStringLiteral("12a3-"));
  EXPECT_EQ(Digits->text(), QStringLiteral("123"));

  qobject_cast<QDateEdit*>(P.Control(QStringLiteral("edtDate")))->setDate(QDate(2026, 12, 13));
  qobject_cast<QTimeEdit*>(P.Control(QStringLiteral("edtTime")))->setTime(QTime(8, 5, 7));
  P.Press(QStringLiteral("btnSet"));
  const auto Call = Recorder().Calls().back();
  EXPECT_EQ(Call.Setting(TPropertyId::TaxType).toInt(), 2);
  EXPECT_EQ(Call.Setting(TPropertyId::Date).toDate(), QDate(2026, 12, 13));
  EXPECT_EQ(Call.Setting(TPropertyId::Time).toTime(), QTime(8, 5, 7));
  EXPECT_EQ(Call.Setting(TPropertyId::LineData).toByteArray(), QByteArray("\x01\x0a\xff", 3));
  EXPECT_EQ(P.Text(QStringLiteral("edtBig")), QStringLiteral("2"));

  P.SetListItems(QStringLiteral("lstItems"), {QStringLiteral("a"), QStringLiteral("b")});
  EXPECT_EQ(P.ListItems(QStringLiteral("lstItems")), QStringList({"a", "b"}));
  P.SetGridRows(QStringLiteral("grdValues"), {{QStringLiteral("1008"), QStringLiteral("x@y")}});
  EXPECT_EQ(P.GridRows(QStringLiteral("grdValues")).at(0).second, QStringLiteral("x@y"));
  P.SetProgress(QStringLiteral("pbProgress"), 4);
  EXPECT_EQ(qobject_cast<QProgressBar*>(P.Control(QStringLiteral("pbProgress")))->value(), 4);
  const int Before = Ticks;
  QTest::qWait(80);
  EXPECT_GT(Ticks, Before);
  EXPECT_EQ(P.Text(QStringLiteral("lblClock")), QString::number(Ticks));
}

// Access keys on the page's buttons, check boxes and field labels, distinct
// across them; Alt and a button's key presses it, Alt and a label's key
// focuses its field; a button renamed at run time gets a key of its new
// caption; inside a window the keys of the window's own buttons stay theirs.
TEST_F(Engine, AccessKeysOnButtonsAndLabelsFollowTheShownCaption) {
  const auto Alt = [](QWidget* To, QChar Letter) {
    // A Cyrillic letter: sent with its text, as a keyboard layout sends it.
    const auto Code = static_cast<Qt::Key>(Letter.toUpper().unicode());
    QTest::sendKeyEvent(QTest::Press, To, Code, QString(Letter), Qt::AltModifier);
    QTest::sendKeyEvent(QTest::Release, To, Code, QString(Letter), Qt::AltModifier);
  };
  QWidget Window;
  auto* Own = new QPushButton(QString::fromUtf8("&Сохранить"), &Window);
  auto* Layout = new QVBoxLayout(&Window);
  Layout->addWidget(Own);
  auto* P = new TEnginePage(
      Page({EditField("edtSumm", "Сумма:", "1"), EditField("edtLine", "Строка:", "a"),
            CheckField("chkCut", "Отрезка", false)},
           {Button("btnSet", "Сбросить").Does({Call(DRIVER_NAME("Beep"))}),
            Button("btnAgain", "Сброс ещё").Does({Call(DRIVER_NAME("Beep"))})}),
      &Window);
  Layout->addWidget(P);
  Window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window));

  QSet<QChar> Keys{u'с'};  // the window's own button
  QStringList Shown;
  const auto Remove = [](QString T) { return T.remove(u'&'); };
  for (QWidget* W : std::initializer_list<QWidget*>{
           P->Button(QStringLiteral("btnSet")), P->Button(QStringLiteral("btnAgain")),
           P->Control(QStringLiteral("chkCut")), P->Label(QStringLiteral("edtSumm")),
           P->Label(QStringLiteral("edtLine"))}) {
    const QString T = qobject_cast<QAbstractButton*>(W) ? qobject_cast<QAbstractButton*>(W)->text()
                                                        : qobject_cast<QLabel*>(W)->text();
    const QChar K = varkon::MnemonicOf(T);
    EXPECT_FALSE(K.isNull()) << T.toStdString();
    EXPECT_FALSE(Keys.contains(K)) << T.toStdString();
    Keys.insert(K);
    Shown << Remove(T);
  }
  // The captions themselves are unchanged.
  EXPECT_EQ(Shown, QStringList({QString::fromUtf8("Сбросить"), QString::fromUtf8("Сброс ещё"),
                                QString::fromUtf8("Отрезка"), QString::fromUtf8("Сумма:"),
                                QString::fromUtf8("Строка:")}));

  const std::size_t Before = Recorder().Calls().size();
  Alt(&Window, varkon::MnemonicOf(P->Button(QStringLiteral("btnAgain"))->text()));
  QTRY_COMPARE(Recorder().Calls().size(), Before + 1);
  Alt(&Window, varkon::MnemonicOf(P->Label(QStringLiteral("edtLine"))->text()));
  EXPECT_EQ(QApplication::focusWidget(), P->Control(QStringLiteral("edtLine")));
  Alt(&Window, varkon::MnemonicOf(P->Label(QStringLiteral("edtSumm"))->text()));
  EXPECT_EQ(QApplication::focusWidget(), P->Control(QStringLiteral("edtSumm")));

  // Renamed: the key comes from the new caption, still distinct.
  P->SetButtonCaption(QStringLiteral("btnAgain"), QString::fromUtf8("Повтор"));
  const QString Renamed = P->Button(QStringLiteral("btnAgain"))->text();
  EXPECT_EQ(Remove(Renamed), QString::fromUtf8("Повтор"));
  EXPECT_EQ(varkon::MnemonicOf(Renamed), u'п');
  EXPECT_EQ(varkon::MnemonicOf(Own->text()), u'с');
  Alt(&Window, u'п');
  QTRY_COMPARE(Recorder().Calls().size(), Before + 2);
}

// The shared code tables and the key-update texts.
TEST(CodeTables, TextsOfCodes) {
  struct TCase {
    QString Got;
    QString Want;
  };
  const TCase Cases[] = {
      {GetFNErrorDescription(8), QStringLiteral("Нет запрошенных данных")},
      {GetFNErrorDescription(15), QStringLiteral("Неизвестный код ошибки")},
      {FNFindDocumentTypeToStr(41), QStringLiteral("Бланк строгой отчетности")},
      {FNStatusDocumentTypeToStr(4), QStringLiteral("Кассовый чек")},
      {FNStatusDocumentTypeToStr(3), QStringLiteral("Неизвестный тип документа")},
      {InterfaceTypeText(9), QStringLiteral("9, неизвестный тип")},
      {FMRecordTypeTable().Text(7), QStringLiteral("Сменный итог")},
      {UpdateKeysResultText(0, 13), QStringLiteral("ОБНОВЛЕНО КЛЮЧЕЙ: 3, ОШИБОК НЕТ")},
      {UpdateKeysStatusText(13), QStringLiteral("Требуется обновление")},
      {UpdateKeysStatusText(2), QStringLiteral("Требуется срочное обновление")},
      {UpdateKeysResultText(255, 0), QStringLiteral("Нет связи с сервером АС ОКП")},
      {UpdateKeysResultText(3, 0), QStringLiteral("Отказ ФН")},
  };
  for (const TCase& C : Cases) EXPECT_EQ(C.Got, C.Want);
  EXPECT_EQ(SKNOStatusBits().size(), 12u);
}

// The main window: page list, ShowPage, the button protocol and the result
// panel, persistence with its fall-backs, the password field, the caption.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

#include "BenchFixture.h"
#include "common/keys/Keyboard.h"
#include "driver/ByName.h"
#include "tesselbench/pages/Registration.h"
#include "tesselbench/pages/fmuTestMultiReceipt.h"
#include "tesselbench/shell/Driver.h"
#include "tesselbench/shell/PageEngine.h"
#include "tesselbench/shell/Persistence.h"
#include "tesselbench/shell/Settings.h"
#include "tesselbench/shell/TextValues.h"
#include "tesselbench/shell/fmuMain.h"

using ::testing::ElementsAre;

namespace {

// A page that counts its life-cycle calls and has one control of each kind.
class TCountingPage : public TEnginePage {
 public:
  // Each instance takes its object name from the argument, so one class can fill several table
  // slots under distinct names; those names become the middle segments of the stored keys, as in
  // "fmMain.fmTabs.fmTabB.edtText".
  explicit TCountingPage(const QString& Name) : TEnginePage(Spec(Name)) {}
  // The window is expected to call UpdatePage when it shows this page and UpdateObject when it
  // leaves it; the two counters let the tests check that each happens once per switch and not at
  // all when the current page is shown again.
  int Updates = 0;
  int Objects = 0;
  void UpdatePage() override { ++Updates; }
  void UpdateObject() override { ++Objects; }

 private:
  // One control of each kind, each with a default the fall-back test relies on: "default" for the
  // edit, 5 within 0..100 for the spin, index 0 of three items for the combo, and unchecked for
  // both check boxes.
  static TPageSpec Spec(const QString& Name) {
    TPageSpec S;
    S.ObjectName = Name;
    S.Caption = "Страница";
    // The last field of chbLive's entry makes it the control the round-trip test expects never to
    // be stored or restored, unlike chbFlag.
    S.Controls = {
        {"edtText", "Текст:", TControlKind::Edit, QStringLiteral("default")},
        {"memText", "Memo:", TControlKind::Memo, QString()},
        {"edtNumber", "Число:", TControlKind::Spin, 5, 0, 100},
        {"cbItem",
         "Выбор:",
         TControlKind::Combo,
         0,
         0,
         0,
         {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}},
        {"chbFlag", "Флаг", TControlKind::Check, false},
        {"chbLive", "Живой", TControlKind::Check, false, 0, 0, {}, {}, false},
    };
    // btnSequence runs its three calls in order and is expected to stop at the first failing one;
    // btnBadSumm converts edtText as a sum before CashIncome, and its last argument names the
    // field "Summ1" in the error text.
    S.Buttons = {
        {"btnBeep", "Гудок", {Call(DRIVER_NAME("Beep"))}},
        {"btnSequence",
         "Цепочка",
         {Call(DRIVER_NAME("Beep")), Call(DRIVER_NAME("CutCheck")), Call(DRIVER_NAME("Beep"))}},
        {"btnBadSumm",
         "Сумма",
         {Set(DRIVER_NAME("Summ1"), "edtText", TConv::Summ, QStringLiteral("Summ1")),
          Call(DRIVER_NAME("CashIncome"))}},
    };
    return S;
  }
};

// Three rows: one page, none, and two tabs. The empty middle row is not listed, yet the rows keep
// their table numbers, so the shown lines are "01" and "03", and the pages list holds four pages:
// fmFirst, the tabbed page, fmTabA and fmTabB.
TPageTable TestTable() {
  return {
      {"Первая", QString(), {[] { return new TCountingPage(QStringLiteral("fmFirst")); }}},
      {"Пустая", QStringLiteral("fmEmpty"), {}},
      {"Вкладки",
       QStringLiteral("fmTabs"),
       {[] { return new TCountingPage(QStringLiteral("fmTabA")); },
        [] { return new TCountingPage(QStringLiteral("fmTabB")); }}},
  };
}

// Each test opens windows on a recording driver from the bench fixture, so pressed buttons are
// recorded and answered by script.
class MainWindow : public TBenchTest {
 protected:
  // The window is built from the given table, then one round of events is processed so that
  // everything it did at start-up has finished before the test looks.
  std::unique_ptr<TfmMain> Open(const TPageTable& Table = TestTable()) {
    auto W = std::make_unique<TfmMain>(Table);
    QCoreApplication::processEvents();  // the queued last start-up step
    return W;
  }
  static TCountingPage* First(TfmMain& W) { return static_cast<TCountingPage*>(W.LinePage(0)); }
  static TfmTabbedPage* Tabs(TfmMain& W) { return static_cast<TfmTabbedPage*>(W.LinePage(1)); }
  static TCountingPage* Tab(TfmMain& W, int I) {
    return static_cast<TCountingPage*>(Tabs(W)->PageAt(I));
  }
  // Reads the same INI file and group the window persists into, so a test sees what a destroyed
  // window wrote.
  static QVariant Stored(const QString& Key) {
    QSettings S(BenchSettingsFileName(), QSettings::IniFormat);
    S.beginGroup(QString::fromLatin1(kBenchSettingsGroup));
    return S.value(Key);
  }
  // Writes and syncs before a window is opened, so the window's start-up reads these values.
  void Store(const std::vector<std::pair<QString, QVariant>>& Values) {
    QSettings S(BenchSettingsFileName(), QSettings::IniFormat);
    S.beginGroup(QString::fromLatin1(kBenchSettingsGroup));
    for (const auto& [Key, Value] : Values) S.setValue(Key, Value);
    S.sync();
  }
};

}  // namespace

TEST_F(MainWindow, ListsOnlyLinesThatHavePagesNumberedByTheirTableRow) {
  auto W = Open();
  EXPECT_THAT(W->ListLines(),
              ElementsAre(QString::fromUtf8("  01. Первая"), QString::fromUtf8("  03. Вкладки")));
  EXPECT_EQ(W->TableRow(1), 2);
  // A tab is labelled with its page's Caption, here "Страница".
  EXPECT_EQ(Tabs(*W)->Tabs()->tabText(1), QString::fromUtf8("Страница"));
}

// However small the window is made, the page list stays wide enough for its
// longest caption.
TEST_F(MainWindow, ThePageListShowsItsCaptionsAtTheSmallestWindowSize) {
  auto W = Open(BenchPageTable());
  W->show();
  W->resize(1, 1);  // held at the window's minimum size
  QCoreApplication::processEvents();
  QListWidget* List = W->PageList();
  const QFontMetrics Metrics(List->font());
  ASSERT_GT(List->count(), 0);
  for (int I = 0; I < List->count(); ++I) {
    const QString Text = List->item(I)->text();
    // The viewport, not the whole list widget, must fit each caption, since frame and scroll bar
    // take part of the list's width.
    EXPECT_GE(List->viewport()->width(), Metrics.horizontalAdvance(Text)) << Text.toStdString();
  }
  // Showing another page narrows the list only down to that width.
  const int Width = List->width();
  // Switching to the last line and back shows another page; the list may narrow then, but never
  // below the width it had.
  W->SelectLine(W->LineCount() - 1);
  W->SelectLine(0);
  QCoreApplication::processEvents();
  EXPECT_GE(List->width(), Width);
}

// The pages list holds the tabbed page and then its tab pages, so a page on a
// tab is found by its class and knows its place.
TEST_F(MainWindow, TabPagesJoinThePagesList) {
  auto W = Open();
  const TPages& Pages = W->Pages();
  // Four pages: the tabbed page counts itself and is followed by its two tab pages, so the indices
  // run 0 to 3 in table order.
  EXPECT_EQ(Pages.GetCount(), 4);
  EXPECT_EQ(First(*W)->GetIndex(), 0);
  EXPECT_EQ(Tabs(*W)->GetIndex(), 1);
  EXPECT_EQ(Tab(*W, 0)->GetIndex(), 2);
  EXPECT_EQ(Tab(*W, 1)->GetIndex(), 3);
  EXPECT_EQ(Pages.PageByClass<TfmTabbedPage>(), Tabs(*W));

  auto Bench = Open(BenchPageTable());
  auto* Receipts = qobject_cast<TfmTabbedPage*>(Bench->LinePage(3));
  ASSERT_NE(Receipts, nullptr);
  auto* Found = Bench->Pages().PageByClass<TfmTestMultiReceipt>();
  ASSERT_NE(Found, nullptr);
  EXPECT_EQ(Found, Receipts->PageAt(2));
  EXPECT_EQ(Bench->Pages().GetItem(Found->GetIndex()), Found);
}

// A line selected as an assistive tool selects it (the selection alone)
// shows its page, as a click does.
TEST_F(MainWindow, ALineSelectedThroughAccessibilityShowsItsPage) {
  auto W = Open();
  auto* List = W->findChild<QListWidget*>(QStringLiteral("lbPages"));
  ASSERT_NE(List, nullptr);
  ASSERT_GT(List->count(), 1);
  // Row 0 is made current first, so the page switch that follows can come only from the selection
  // model changing, the way an assistive tool selects.
  List->setCurrentRow(0);
  List->selectionModel()->select(List->model()->index(1, 0), QItemSelectionModel::ClearAndSelect);
  EXPECT_EQ(List->currentRow(), 1);
  EXPECT_EQ(W->LinePage(1)->isVisibleTo(W.get()), true);
}

// The whole page table: every line with its number, and the captions of the
// pages of each tabbed line in order (a line of one page shows it alone).
TEST_F(MainWindow, TheProgramTableListsEveryLineAndPageInOrder) {
  struct TLine {
    const char* Text;
    std::vector<const char*> Tabs;  // empty: a page of its own
  };
  const std::vector<TLine> Table = {
      {"  01. Состояние", {"Запросы", "Полное состояние"}},
      {"  02. ФН сервис", {"Состояние ФН", "Фискализация ФН", "Данные", "ОФД", "Архив ФН", "РНМ"}},
      {"  03. ФН чеки (ФФД 1.05-1.2)",
       {"Операции ФН", "Атрибуты чека", "Теги ОФД", "Чек коррекции (ФФД 1.05)", "КТ", "КТ 2",
        "Агент"}},
      {"  04. Чеки (ФФД 1.0)",
       {"Регистрация (устаревш.)", "Тестовый чек", "Тестовые чеки", "Беларусь"}},
      {"  05. Отчеты", {}},
      {"  06. Печать текста",
       {"Текст", "Клише", "Реквизиты", "Буфер", "Операции", "Тесты", "Кодировки"}},
      {"  07. Печать графики",
       {"Изображение", "Изображение из файла", "Штрихкод", "Штрихкод 2", "Линия", "2D штрихкод",
        "PDF417"}},
      {"  08. ПД",
       {"Конфигурация", "Открытие", "Регистрация", "Скидка/Надбавка", "Закрытие", "Буфер",
        "Печать"}},
      {"  09. Параметры устройства",
       {"Таблицы", "Регистры", "Денежные регистры", "Операционные регистры", "Шрифты", "Товары",
        "Загрузчик", "Необнуляемые суммы", "Печать реквизитов", "Минимизация ЭФ"}},
      {"  10. Сервис",
       {"Прошивка", "Дата и время", "Программирование", "Обнуление", "Дамп", "Денежный ящик",
        "SD-карта", "НИ", "НИ 2", "Беларусь", "Беларусь (СКНО)", "Таджикистан", "ФП", "Знак ID",
        "Перезагрузка"}},
      {"  11. ЭКЛЗ",
       {"Состояние", "Операции", "Чтение отчетов", "Печать отчетов", "Чтение смен", "Печать смен",
        "Документы"}},
      {"  12. Купюроприемник", {}},
      {"  13. Kintal-K", {"Чек", "Буфер", "Подпись текста"}},
      {"  14. Модем", {}},
      {"  15. БД чеков", {"БД чеков", "Контрольная лента"}},
      {"  16. Онлайн платежи", {}},
      {"  17. Прочее",
       {"Расширенное", "Проверка связи", "ЛУ", "Поиск устройства", "Сервер печати", "CashControl",
        "Презентер", "Принтер IBM", "Команда", "CashCore", "Тест", "Моно", "Связь"}},
      {"  18. Zelvo", {}},
  };
  // The loop stops at the shorter of the two lists, so a wrong line count already reported above
  // cannot index past the window's lines.
  auto W = Open(BenchPageTable());
  QStringList Lines;
  for (const TLine& Line : Table) Lines << QString::fromUtf8(Line.Text);
  EXPECT_EQ(W->ListLines(), Lines);
  int Pages = 0;
  for (int I = 0; I < static_cast<int>(Table.size()) && I < W->ListLines().size(); ++I) {
    SCOPED_TRACE(Table[I].Text);
    auto* Tabbed = qobject_cast<TfmTabbedPage*>(W->LinePage(I));
    QStringList Expected, Shown;
    for (const char* Tab : Table[I].Tabs) Expected << QString::fromUtf8(Tab);
    // A line without tabs must expect no tabs and still have a page, which counts as one.
    if (Tabbed == nullptr) {
      EXPECT_TRUE(Expected.isEmpty());
      EXPECT_NE(W->LinePage(I), nullptr);
      ++Pages;
      continue;
    }
    for (int T = 0; T < Tabbed->PageCount(); ++T) Shown << Tabbed->Tabs()->tabText(T);
    EXPECT_EQ(Shown, Expected);
    Pages += Tabbed->PageCount();
  }
  // The expected total is the sum of the table: 2+6+7+4+1+7+7+7+10+15+7+1+3+1+2+1+13+1 = 95.
  EXPECT_EQ(Pages, 95);
}

TEST_F(MainWindow, ShowingTheCurrentPageCallsNothing) {
  auto W = Open();
  TCountingPage* P = First(*W);
  ASSERT_EQ(W->CurrentPage(), P);
  // Opening the window may already have updated the shown page, so the count is taken here and
  // only later changes are checked.
  const int Updates = P->Updates;
  // Showing the page already shown and selecting the line already selected must both leave the
  // counters untouched.
  W->ShowPage(P);
  W->SelectLine(0);
  EXPECT_EQ(P->Updates, Updates);
  EXPECT_EQ(P->Objects, 0);
  W->SelectLine(1);
  EXPECT_EQ(P->Objects, 1);
  EXPECT_EQ(Tab(*W, 0)->Updates, 1);
  // A tab switch inside the tabbed page is a page switch too: tab 0 is left and tab 1 is updated.
  Tabs(*W)->SetTabIndex(1);
  EXPECT_EQ(Tab(*W, 0)->Objects, 1);
  EXPECT_EQ(Tab(*W, 1)->Updates, 1);
  // SetPage finds the line holding the page; for a tab page it also selects that tab, so tab 0
  // becomes current again.
  W->SetPage(P);
  EXPECT_EQ(W->CurrentLine(), 0);
  W->SetPage(Tab(*W, 0));
  EXPECT_EQ(W->CurrentLine(), 1);
  EXPECT_EQ(Tabs(*W)->TabIndex(), 0);
}

TEST_F(MainWindow, ResultPanelShowsTheLastCall) {
  auto W = Open();
  // The script sets the exchange, the operator and the description that Beep leaves in the driver,
  // so each panel field can be checked against a known value.
  Recorder().Script(TMethodId::Beep, {0,
                                      {{TPropertyId::ECRInput, QStringLiteral("13 1E 00 00 00")},
                                       {TPropertyId::ECROutput, QStringLiteral("13 00 1E")},
                                       {TPropertyId::OperatorNumber, 30}},
                                      QString::fromUtf8("Ошибок нет")});
  First(*W)->Button(QStringLiteral("btnBeep"))->click();
  // The result field shows the code in parentheses, then the description.
  EXPECT_EQ(W->ResultField()->text(), QString::fromUtf8("(0) Ошибок нет"));
  EXPECT_EQ(W->InputField()->text(), QStringLiteral("13 1E 00 00 00"));
  EXPECT_EQ(W->OutputField()->text(), QStringLiteral("13 00 1E"));
  EXPECT_EQ(W->OperatorField()->text(), QStringLiteral("30"));
  EXPECT_TRUE(W->TimeField()->text().endsWith(QString::fromUtf8(" мс")));
  EXPECT_TRUE(FDialogs.Errors.isEmpty());
}

// A call that exchanged nothing leaves the exchange fields empty instead of
// showing the command of an earlier call.
TEST_F(MainWindow, ResultPanelShowsOnlyWhatThisCallExchanged) {
  auto W = Open();
  const struct {
    TMethodId Method;
    int Code;
    QString Input, Output;
  } Cases[] = {
      {TMethodId::Beep, 0, QStringLiteral("13 1E 00 00 00"), QStringLiteral("13 00 1E")},
      {TMethodId::Disconnect, 0, QString(), QString()},
      {TMethodId::Beep, 0, QStringLiteral("13 1E 00 00 00"), QStringLiteral("13 00 1E")},
      {TMethodId::Connect, -1, QString(), QString()},  // the port did not open: nothing sent
      {TMethodId::Connect, 0, QStringLiteral("FC"), QStringLiteral("FC 00 01")},
  };
  // Each case scripts only the exchange that call made, so an empty field after Disconnect or the
  // failed Connect shows the panel did not keep Beep's command.
  for (const auto& Case : Cases) {
    std::vector<TRecordingDriver::TSetting> Outputs;
    if (!Case.Input.isEmpty()) Outputs.push_back({TPropertyId::ECRInput, Case.Input});
    if (!Case.Output.isEmpty()) Outputs.push_back({TPropertyId::ECROutput, Case.Output});
    Recorder().Script(Case.Method, {Case.Code, Outputs});
    // With no button, the lambda still runs through the page's button protocol, after which the
    // panel is expected to show that call.
    First(*W)->RunButton(nullptr, [&] { Driver()->Call(Case.Method); });
    EXPECT_EQ(W->InputField()->text(), Case.Input) << static_cast<int>(Case.Method);
    EXPECT_EQ(W->OutputField()->text(), Case.Output) << static_cast<int>(Case.Method);
  }
}

TEST_F(MainWindow, AFailingSequenceStopsSilentlyAndReportsItsCode) {
  auto W = Open();
  // The second of the three calls fails with code 80, so the last Beep is never made.
  Recorder().Script(TMethodId::CutCheck, {80, {}, QString::fromUtf8("Идет печать")});
  First(*W)->Button(QStringLiteral("btnSequence"))->click();
  EXPECT_THAT(Recorder().MethodNames(), ElementsAre("Beep", "CutCheck"));
  EXPECT_EQ(W->ResultField()->text(), QString::fromUtf8("(80) Идет печать"));
  EXPECT_TRUE(FDialogs.Errors.isEmpty());
  // The buttons disabled while the sequence ran must all be enabled again, even after the failure.
  for (auto* B : First(*W)->findChildren<QPushButton*>()) EXPECT_TRUE(B->isEnabled());
}

TEST_F(MainWindow, OtherErrorsGoToAnErrorBoxBeforeAnyDriverCall) {
  auto W = Open();
  // "1e5" fails the sum conversion before the property is set, so the recorder has no calls at all
  // and the only error names the field.
  First(*W)->SetText(QStringLiteral("edtText"), QStringLiteral("1e5"));
  First(*W)->Button(QStringLiteral("btnBadSumm"))->click();
  EXPECT_TRUE(Recorder().Calls().empty());
  EXPECT_THAT(FDialogs.Errors,
              ElementsAre(QString::fromUtf8("Некорректное значение в поле\n\"Summ1\"")));
}

TEST_F(MainWindow, NoDriverInstalledIsReportedAndTheWindowStillRuns) {
  // With the driver freed before the window opens, the window must report the creation failure,
  // keep running with the default caption, and not create a driver.
  FreeDriver();
  auto W = Open();
  ASSERT_FALSE(FDialogs.Errors.isEmpty());
  EXPECT_TRUE(
      FDialogs.Errors[0].startsWith(QString::fromUtf8("Ошибка создания объекта драйвера: ")));
  EXPECT_FALSE(DriverExists());
  EXPECT_EQ(W->windowTitle(), DefaultCaption());
}

TEST_F(MainWindow, ControlValuesRoundTrip) {
  {
    auto W = Open();
    W->SelectLine(1);
    Tabs(*W)->SetTabIndex(1);
    TCountingPage* P = Tab(*W, 1);
    P->SetText(QStringLiteral("edtText"), QString::fromUtf8("значение"));
    // 5000 characters are written, but the memo is expected to be stored and restored as only its
    // first 4096.
    P->SetText(QStringLiteral("memText"), QString(5000, QLatin1Char('m')));
    P->SetText(QStringLiteral("edtNumber"), QStringLiteral("42"));
    qobject_cast<QComboBox*>(P->Control(QStringLiteral("cbItem")))->setCurrentIndex(2);
    qobject_cast<QCheckBox*>(P->Control(QStringLiteral("chbFlag")))->setChecked(true);
    qobject_cast<QCheckBox*>(P->Control(QStringLiteral("chbLive")))->setChecked(true);
    W->PasswordField()->setText(QStringLiteral("30"));
  }
  EXPECT_EQ(Stored(QStringLiteral("fmMain.fmTabs.fmTabB.edtText")).toString(),
            QString::fromUtf8("значение"));
  EXPECT_EQ(Stored(QStringLiteral("fmMain.fmTabs.fmTabB.memText")).toString().size(), 4096);
  EXPECT_FALSE(Stored(QStringLiteral("fmMain.fmTabs.fmTabB.chbLive")).isValid());  // tag 1000
  EXPECT_FALSE(Stored(QStringLiteral("fmMain.edtResult")).isValid());              // read-only
  EXPECT_EQ(Stored(QStringLiteral("PageIndex")).toInt(), 2);  // the table's row
  EXPECT_EQ(Stored(QStringLiteral("TabIndex")).toInt(), 1);
  EXPECT_TRUE(Stored(QStringLiteral("MPHeigth")).isValid());

  // A fresh recorder and a second window must restore the line, tab, control values and the
  // password, and give the password to the driver.
  InstallRecorder();
  auto W = Open();
  EXPECT_EQ(W->CurrentLine(), 1);
  EXPECT_EQ(Tabs(*W)->TabIndex(), 1);
  TCountingPage* P = Tab(*W, 1);
  EXPECT_EQ(P->Text(QStringLiteral("edtText")), QString::fromUtf8("значение"));
  EXPECT_EQ(P->Text(QStringLiteral("memText")).size(), 4096);
  EXPECT_EQ(P->IntValue(QStringLiteral("edtNumber")), 42);
  EXPECT_EQ(P->Index(QStringLiteral("cbItem")), 2);
  EXPECT_TRUE(P->Checked(QStringLiteral("chbFlag")));
  EXPECT_FALSE(P->Checked(QStringLiteral("chbLive")));
  EXPECT_EQ(Driver()->Password(), 30);  // the saved password goes into the driver
  EXPECT_EQ(W->PasswordField()->text(), QStringLiteral("30"));
}

TEST_F(MainWindow, CorruptOrOutOfRangeValuesFallBackToDefaults) {
  // Kind "TableRow": the program table's row; none: an older file's position
  // among the shown lines.
  const struct {
    QVariant PageIndex;
    QVariant Kind;
    int Line;
  } PageCases[] = {{-1, {}, 0},
                   {999, {}, 0},
                   {QStringLiteral("x"), {}, 0},
                   {1, {}, 1},
                   {2, QStringLiteral("TableRow"), 1},
                   {1, QStringLiteral("TableRow"), 0},  // a row without pages
                   {0, QStringLiteral("TableRow"), 0},
                   {-1, QStringLiteral("TableRow"), 0},
                   {999, QStringLiteral("TableRow"), 0},
                   {QStringLiteral("x"), QStringLiteral("TableRow"), 0}};
  for (const auto& Case : PageCases) {
    // Every case also stores a tab beyond the two tabs, a combo index beyond its three items,
    // non-numeric and non-boolean values and a bad width, all of which must give the defaults
    // without an error.
    Store({{QStringLiteral("PageIndex"), Case.PageIndex},
           {QStringLiteral("PageIndexKind"), Case.Kind},
           {QStringLiteral("TabIndex"), 7},
           {QStringLiteral("fmMain.fmFirst.cbItem"), 5},
           {QStringLiteral("fmMain.fmFirst.edtNumber"), QStringLiteral("abc")},
           {QStringLiteral("fmMain.fmFirst.chbFlag"), QStringLiteral("maybe")},
           {QStringLiteral("MPWidth"), QStringLiteral("wide")}});
    InstallRecorder();
    auto W = Open();
    EXPECT_EQ(W->CurrentLine(), Case.Line)
        << Case.PageIndex.toString().toStdString() << " " << Case.Kind.toString().toStdString();
    EXPECT_EQ(Tabs(*W)->TabIndex(), 0);  // 7 is beyond the tabs
    EXPECT_EQ(First(*W)->Index(QStringLiteral("cbItem")), 0);
    EXPECT_EQ(First(*W)->IntValue(QStringLiteral("edtNumber")), 5);
    EXPECT_FALSE(First(*W)->Checked(QStringLiteral("chbFlag")));
    EXPECT_EQ(First(*W)->Text(QStringLiteral("edtText")),
              QStringLiteral("default"));  // missing key
  }
}

TEST_F(MainWindow, PasswordFieldTakesDigitsOnly) {
  auto W = Open();
  QLineEdit* Field = W->PasswordField();
  // Starting the driver at a known password, 30, shows that the field's edits, not a preset, set
  // it.
  Recorder().Preset(TPropertyId::Password, 30);
  Field->clear();
  Field->setFocus();
  // The dot is dropped as typed, so "1.2" becomes "12" and the driver's password 12.
  QTest::keyClicks(Field, QStringLiteral("1.2"));
  EXPECT_EQ(Field->text(), QStringLiteral("12"));
  EXPECT_EQ(Driver()->Password(), 12);
  // The first backspace leaves "1" and sets password 1; the second empties the field, and the
  // password stays 1.
  QTest::keyClick(Field, Qt::Key_Backspace);
  QTest::keyClick(Field, Qt::Key_Backspace);
  EXPECT_EQ(Field->text(), QString());
  EXPECT_EQ(Driver()->Password(), 1);  // an emptied field changes nothing
  EXPECT_TRUE(FDialogs.Errors.isEmpty());
}

TEST_F(MainWindow, PasteRules) {
  const QString Refused = QString::fromUtf8("Некорректное значение в поле \"Password\"");
  // A paste is refused when longer than 1024 characters, or when it holds a dot or letters; an
  // empty result means the paste is accepted.
  EXPECT_EQ(TfmMain::PasteRefusal(QString(1025, QLatin1Char('1'))), Refused);
  EXPECT_EQ(TfmMain::PasteRefusal(QStringLiteral("12.5")), Refused);
  EXPECT_EQ(TfmMain::PasteRefusal(QStringLiteral("abc")), Refused);
  EXPECT_EQ(TfmMain::PasteRefusal(QStringLiteral("30")), QString());
  auto W = Open();
  // A refused paste through Ctrl+V must show exactly that refusal as an error.
  QGuiApplication::clipboard()->setText(QString(1025, QLatin1Char('1')));
  W->PasswordField()->setFocus();
  QTest::keyClick(W->PasswordField(), Qt::Key_V, Qt::ControlModifier);
  EXPECT_THAT(FDialogs.Errors, ElementsAre(Refused));
}

TEST_F(MainWindow, CaptionFollowsTheConnection) {
  const QString D = QStringLiteral("T");
  // The second argument picks the connection kind: 0 gives a serial caption, 2 adds the DCOM
  // server, 6 shows the TCP address and port, and 7 gives the driver name alone. The third and
  // fourth give the port number and baud rate, index 6 showing as 115200 and 1 as 4800.
  EXPECT_EQ(CaptionForConnection(D, 0, 3, 6, {}, {}, 0),
            QStringLiteral("T [Serial: COM3 Baudrate 115200]"));
  EXPECT_EQ(CaptionForConnection(D, 2, 1, 1, QStringLiteral("srv"), {}, 0),
            QStringLiteral("T [DCOM:srv COM1 Baudrate 4800]"));
  EXPECT_EQ(CaptionForConnection(D, 6, 1, 1, {}, QStringLiteral("10.0.0.5"), 7778),
            QStringLiteral("T [TCP: 10.0.0.5: 7778]"));
  EXPECT_EQ(CaptionForConnection(D, 7, 1, 1, {}, {}, 0), D);
  // The default caption ends with the pointer width in bits, " (64-bit)" for 8-byte pointers.
  EXPECT_TRUE(DefaultCaption().endsWith(QStringLiteral(" (%1-bit)").arg(QT_POINTER_SIZE * 8)));
}

TEST_F(MainWindow, TheCaptionNeverCreatesAFreedDriver) {
  auto W = Open();
  FreeDriver();
  W->UpdateCaption();
  // The same notifier the KKT fixture hooks for result codes; after the driver is freed, neither
  // it nor a caption update may create a new one.
  TPageNotifier::Instance().DoChange(nullptr, true);
  EXPECT_FALSE(DriverExists());
}

TEST_F(MainWindow, LanguageChoiceIsStoredAndAnnounced) {
  auto W = Open();
  // Choosing a language stores it at once and tells the user, in a "title|text" message, that a
  // restart is needed.
  W->EnglishAction()->trigger();
  EXPECT_EQ(ReadLanguage(), QStringLiteral("EN"));
  EXPECT_TRUE(W->EnglishAction()->isChecked());
  EXPECT_THAT(FDialogs.Messages,
              ElementsAre(QString::fromUtf8(
                  "Внимание|Для измения языка необходимо перезапустить приложение")));
  W->RussianAction()->trigger();
  EXPECT_EQ(ReadLanguage(), QStringLiteral("RU"));
}

TEST_F(MainWindow, BusyGuardRefusesOtherHandlersButLetsTheStopButtonThrough) {
  auto W = Open();
  TCountingPage* P = First(*W);
  QPushButton* Stop = P->Button(QStringLiteral("btnSequence"));
  bool Stopped = false;
  int Nested = 0;
  // Inside a running button the guard is busy: the stop button registered by SetStop is the only
  // handler let through, and its RequestStop runs the stop action.
  P->RunButton(nullptr, [&] {
    TBusyGuard::Instance().SetStop({Stop}, [&] { Stopped = true; });
    P->RunHandler(P->Button(QStringLiteral("btnBeep")), [&] { ++Nested; });  // refused
    P->RunHandler(Stop, [&] { TBusyGuard::Instance().RequestStop(); });      // let through
    // A line change is refused while busy, so the line stays 0.
    W->SelectLine(1);                                                        // refused
    // Closing while busy is refused at first; the processed events later let the close happen once
    // the job has ended and the guard is idle.
    EXPECT_FALSE(W->close());
  });
  EXPECT_EQ(Nested, 0);
  EXPECT_TRUE(Stopped);
  EXPECT_EQ(W->CurrentLine(), 0);
  QCoreApplication::processEvents();  // the close waits for the job, then happens
  EXPECT_FALSE(TBusyGuard::Instance().Busy());
}

// Without a mouse: every menu title, every item of a menu and the panel's
// buttons carry an access key distinct within their row; Ctrl+Q and Alt+F4
// close the window.
TEST_F(MainWindow, AccessKeysAreDistinctAndCtrlQOrAltF4Close) {
  auto W = Open();
  // MnemonicOf gives a null character for a caption with no access key; each caption needs one,
  // and no two captions in one row may share it.
  auto Distinct = [](const QStringList& Captions) {
    QSet<QChar> Keys;
    for (const QString& C : Captions) {
      const QChar K = varkon::MnemonicOf(C);
      EXPECT_FALSE(K.isNull()) << C.toStdString();
      EXPECT_FALSE(Keys.contains(K)) << C.toStdString();
      Keys.insert(K);
    }
  };
  QStringList Titles;
  // Every top-level menu action must open a menu; separators are not items and are skipped.
  for (QAction* M : W->menuBar()->actions()) {
    ASSERT_NE(M->menu(), nullptr);
    Titles << M->text();
    QStringList Items;
    for (QAction* A : M->menu()->actions())
      if (!A->isSeparator()) Items << A->text();
    Distinct(Items);
  }
  EXPECT_EQ(Titles.size(), 3);
  Distinct(Titles);
  Distinct({W->findChild<QPushButton*>(QStringLiteral("btnProperties"))->text(),
            W->findChild<QPushButton*>(QStringLiteral("btnClose"))->text()});

  for (const QKeyCombination Key :
       {QKeyCombination(Qt::CTRL | Qt::Key_Q), QKeyCombination(Qt::ALT | Qt::Key_F4)}) {
    // The window is shown again for each shortcut, since the one before it closed it.
    W->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(W.get()));
    QTest::keyClick(W.get(), Key.key(), Key.keyboardModifiers());
    EXPECT_FALSE(W->isVisible()) << QKeySequence(Key).toString().toStdString();
  }
}

// Escape cancels a form shown as a dialog of its own, but a page shown inside
// the main window is no dialog there: Escape leaves it in place.
TEST_F(MainWindow, EscapeRejectsAFormOfItsOwnButLeavesAnEmbeddedPage) {
  auto W = Open();
  W->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(W.get()));
  TCountingPage* P = First(*W);
  ASSERT_TRUE(P->isVisible());
  // Escape on a page inside the main window must not reject or hide it.
  QTest::keyClick(P, Qt::Key_Escape);
  EXPECT_TRUE(P->isVisible());

  // A TBaseForm shown on its own is a top-level dialog, so Escape rejects and hides it.
  TBaseForm Own;
  bool Rejected = false;
  QObject::connect(&Own, &QDialog::rejected, [&] { Rejected = true; });
  Own.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Own));
  QTest::keyClick(&Own, Qt::Key_Escape);
  EXPECT_TRUE(Rejected);
  EXPECT_FALSE(Own.isVisible());
}

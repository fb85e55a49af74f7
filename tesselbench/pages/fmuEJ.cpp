/*
 * Builds the seven ЭКЛЗ pages: state, operations, report printing and reading, shift printing,
 * documents and shift reading. Printing buttons only set driver properties and call one method.
 * Reading buttons run a request and then drain the device's line stream through DrainJournalStream
 * or ReadJournalShifts; each line goes into the memo with a repaint, so the stop button is seen
 * between lines. FinishReading turns a stop or a failure inside a stream into a memo line, and
 * raises the failure as EUserError. The "Чтение смен" page keeps its lines in a TEJReadState that
 * its buttons and the page object share, so they can be saved to a file.
 */
#include "tesselbench/pages/fmuEJ.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSaveFile>

#include "common/text/Intl.h"
#include "driver/ByName.h"
#include "tesselbench/pages/JournalStream.h"
#include "tesselbench/shell/Dialogs.h"
#include "tesselbench/shell/Driver.h"
#include "tesselbench/shell/TextValues.h"
#include "tesselbench/shell/fmuMain.h"

// What "Чтение смен" keeps between its buttons: every line read by the last
// request, and the file name proposed for saving them.
struct TEJReadState {
  // Replaced at the start of each ReadShifts, and written one per line by SaveKept.
  QStringList Lines;
  // Filled from the button's file-name pattern with the first and last shift; shifts 3 to 5 turn
  // "%1-%2" into "3-5".
  QString ProposedName;
};

namespace {

const QString kMemo = QStringLiteral("memResult");
const QString kStop = QStringLiteral("btnStop");

// Looks the text up in the translation catalogue and decodes the result as UTF-8.
QString Tr(const char* Text) {
  return QString::fromUtf8(_(Text));
}

QString YesNo(bool Value) {
  return Value ? Tr(N_("[да]")) : Tr(N_("[нет]"));
}

// The title of the program's message boxes: the main window's, or the
// program's name on a page shown on its own.
QString AppTitle(const QWidget& Page) {
  // qobject_cast gives null when the page's top window is not a TfmMain, for example when the page
  // is shown on its own.
  if (const auto* Main = qobject_cast<const TfmMain*>(Page.window())) return Main->AppTitle();
  return QCoreApplication::applicationName();
}

// A warning with OK and Cancel, Cancel preselected, titled with the program's
// title; Cancel ends the handler before any call.
TStep ConfirmWarning(const char* Text) {
  return Do([Text](TEnginePage& Page) {
    // Throwing EAbort ends the handler before the driver call that follows this step.
    if (!Dialogs().AskOkCancel(&Page, AppTitle(Page), Tr(Text))) throw EAbort();
  });
}

TReportText& Memo(TEnginePage& Page) {
  return Page.ReportOf(kMemo);
}

// ---- The journal's data stream ---------------------------------------------------

// The reader's driver work: GetEKLZData, EKLZData, EKLZInterrupt,
// ClearResult; the stop is seen after the window has repainted.
TJournalStreamIO DriverStream(TEnginePage& Page, std::function<void(const QString&)> OnLine) {
  TJournalStreamIO IO;
  // Each lambda reaches the driver through Driver() when the stream calls it, not when the IO is
  // built.
  IO.GetData = [] { return Driver()->GetEKLZData(); };
  IO.Line = [] { return Driver()->EKLZData(); };
  IO.Interrupt = [] { return Driver()->EKLZInterrupt(); };
  IO.ClearResult = [] { Driver()->ClearResult(); };
  IO.Description = [] { return Driver()->ResultCodeDescription(); };
  // The page is captured by reference, so the IO must not outlive the handler that built it.
  IO.Stopped = [&Page] {
    ProcessPendingEvents();
    return Page.StopRequested();
  };
  IO.OnLine = std::move(OnLine);
  return IO;
}

// How a reading ended: a stop by the user and a failure inside the stream
// each leave their line; a failure is also raised, since the interrupt that
// followed it has put its own (successful) code into the result panel.
void FinishReading(TEnginePage& Page, const TJournalReadResult& Result) {
  // Both lines can appear when a stop and a failure coincide.
  if (Result.Stopped) Memo(Page).Add(Tr(N_("<Прервано пользователем>")));
  if (Result.Code != 0) {
    Memo(Page).Add(QString::asprintf(_("<Прервано в результате ошибки: %d %s>"), Result.Code,
                                     Result.Description.toUtf8().constData()));
  }
  // The lines are flushed first, so they are on screen before the error is raised.
  Page.FlushReports();
  if (Result.Code != 0) {
    throw EUserError(QString::asprintf(_("Чтение данных ЭКЛЗ прервано ошибкой %d: %s"), Result.Code,
                                       Result.Description.toUtf8().constData()));
  }
}

// After a request that succeeded: the model line, then every line of the
// stream after one blank, shown as it comes.
void DrainIntoMemo(TEnginePage& Page) {
  TReportText& R = Memo(Page);
  // A blank line, the model line and a blank line come before the stream. UDescription is filled
  // by the GetDeviceMetrics step in StreamSteps when it was empty.
  R.Add(QString());
  R.Add(QStringLiteral(" %1: %2").arg(Tr(N_("Тип ККМ")), Driver()->UDescription()));
  R.Add(QString());
  Page.FlushReports();
  // Each line is indented by one space and flushed at once, so a long stream appears in the memo
  // as it arrives.
  const TJournalReadResult Result = DrainJournalStream(DriverStream(Page, [&Page](const QString& Line) {
    Memo(Page).Add(QLatin1Char(' ') + Line);
    Page.FlushReports();
  }));
  FinishReading(Page, Result);
}

// A reading button: the memo emptied (on the state page followed by the
// empty line all its buttons add), the model's description read when the
// driver has none yet, the request (checked: a failed request starts no
// stream), then the stream.
std::vector<TStep> StreamSteps(std::vector<TStep> Request, bool LeadingBlank = false) {
  // LeadingBlank is used only by the state page's activation button, to match the blank line that
  // StateButton adds.
  return Steps({{ClearReport(kMemo), Do([LeadingBlank](TEnginePage& Page) {
                   if (LeadingBlank) Memo(Page).Add(QString());
                 }),
                 When([](TEnginePage&) { return Driver()->UDescription().isEmpty(); },
                      {CallUnchecked(DRIVER_NAME("GetDeviceMetrics"))})},
                std::move(Request),
                {Do(DrainIntoMemo)}});
}

// ---- "Состояние" --------------------------------------------------------------

void Line(TEnginePage& Page, const char* Label, const QString& Value) {
  Memo(Page).Add(Tr(Label) + Value);
}

QString ShortDate(TEnginePage& Page, const QVariant& Value) {
  return FormatReportValue(Value, TFormat::Text, nullptr, Page.ReportContext());
}

QString DocumentTypeWord(int Type) {
  static const char* const Words[] = {N_("продажа"), N_("покупка"), N_("возврат продажи"),
                                      N_("возврат покупки")};
  // Masking with 3 keeps the two low bits, so the index is always 0 to 3. For example, flags 6
  // (binary 110) give 2, "возврат продажи".
  return Tr(Words[Type & 3]);
}

void Code1Lines(TEnginePage& Page) {
  IDriver& D = Driver().Instance();
  TReportText& R = Memo(Page);
  R.AddSeparator();
  Line(Page, N_(" Дата                 : "), ShortDate(Page, D.LastKPKDate()));
  Line(Page, N_(" Время                : "), ShortDate(Page, D.LastKPKTime()));
  Line(Page, N_(" Итог                 : "), Driver().AmountToStr(D.LastKPKDocumentResult()));
  Line(Page, N_(" Номер КПК            : "), QString::number(D.LastKPKNumber()));
  Line(Page, N_(" Регистр. номер ЭКЛЗ  : "), D.EKLZNumber());
  R.AddSeparator();
  const int Flags = D.EKLZFlags();
  R.Add(QStringLiteral(" %1 (%2)").arg(Tr(N_("Флаги"))).arg(Flags));
  Line(Page, N_("  <T> Тип документа         : "), DocumentTypeWord(Flags));
  static const char* const Bits[] = {
      N_("  <I> Открыт архив          : "), N_("  <F> Выполнена активизация : "),
      N_("  <W> Режим отчета          : "), N_("  <D> Открыт документ       : "),
      N_("  <S> Открыта смена         : "), N_("  <A> Ошибка устройства     : ")};
  // Bits 2 to 7 map to entries 0 to 5. Flags 20 (bits 2 and 4 set) give "[да]" for <I> and <W> and
  // "[нет]" for the others.
  for (int Bit = 2; Bit <= 7; ++Bit) Line(Page, Bits[Bit - 2], YesNo((Flags >> Bit) & 1));
}

void Code2Lines(TEnginePage& Page) {
  IDriver& D = Driver().Instance();
  Memo(Page).AddSeparator();
  Line(Page, N_(" Номер смены     : "), QString::number(D.SessionNumber()));
  Line(Page, N_(" Продажа         : "), Driver().AmountToStr(D.Summ1()));
  Line(Page, N_(" Покупка         : "), Driver().AmountToStr(D.Summ2()));
  Line(Page, N_(" Возврат продаж  : "), Driver().AmountToStr(D.Summ3()));
  Line(Page, N_(" Возврат покупок : "), Driver().AmountToStr(D.Summ4()));
}

// Code 3 is not checked: a failure adds nothing and the others go on.
void Code3Lines(TEnginePage& Page) {
  IDriver& D = Driver().Instance();
  // Reads the code left by the unchecked GetEKLZCode3Report, so a failed query adds no section.
  if (D.ResultCode() != 0) return;
  Memo(Page).AddSeparator();
  Line(Page, N_("Код состояния передачи данных  : "), QString::number(D.TransmitStatus()));
  Line(Page, N_("Документов в очереди отправки  : "), QString::number(D.TransmitQueueSize()));
  Line(Page, N_("Номер отправленной смены       : "), QString::number(D.TransmitSessionNumber()));
  Line(Page, N_("Номер отправленного документа  : "), QString::number(D.TransmitDocumentNumber()));
}

void VersionLines(TEnginePage& Page) {
  Memo(Page).AddSeparator();
  Line(Page, N_(" Версия          : "), Driver()->EKLZVersion());
}

void NumberLines(TEnginePage& Page) {
  Memo(Page).AddSeparator();
  Line(Page, N_(" Регистр. номер  : "), Driver()->EKLZNumber());
}

// Each section builder returns a fresh call-and-print pair, so "Получить все" can chain them in
// order.
std::vector<TStep> Code1() {
  return {Call(DRIVER_NAME("GetEKLZCode1Report")), Do(Code1Lines)};
}
std::vector<TStep> Code2() {
  return {Call(DRIVER_NAME("GetEKLZCode2Report")), Do(Code2Lines)};
}
std::vector<TStep> Code3() {
  return {CallUnchecked(DRIVER_NAME("GetEKLZCode3Report")), Do(Code3Lines)};
}
std::vector<TStep> Version() {
  return {Call(DRIVER_NAME("GetEKLZVersion")), Do(VersionLines)};
}
std::vector<TStep> Number() {
  return {Call(DRIVER_NAME("GetEKLZSerialNumber")), Do(NumberLines)};
}

// Every button of the state page empties the memo and adds an empty line.
TButtonSpec StateButton(const char* Name, const char* Caption, std::vector<TStep> Work) {
  // Every state button starts from an empty memo with one blank line, then runs its own steps.
  return Button(Name, Caption)
      .Does(Steps({{ClearReport(kMemo), Do([](TEnginePage& Page) { Memo(Page).Add(QString()); })},
                   std::move(Work)}));
}

TPageSpec StatusSpec() {
  TPageSpec Spec;
  Spec.ObjectName = QStringLiteral("fmEJStatus");
  Spec.Caption = N_("Состояние");
  Spec.Controls = {ReportField(kMemo)};
  // In "Получить все", codes 1 and 2, the version and the number use checked calls, so a failure
  // there ends the handler and the sections after it are not added; a failure of code 3 lets the
  // rest go on.
  Spec.Buttons = {
      StateButton("btnCode1", N_("Состояние по коду 1"), Code1()),
      StateButton("btnCode2", N_("Состояние по коду 2"), Code2()),
      StateButton("btnCode3", N_("Состояние по коду 3"), Code3()),
      StateButton("btnVersion", N_("Версия"), Version()),
      StateButton("btnNumber", N_("Регистрационный номер"), Number()),
      StateButton("btnAll", N_("Получить все"),
                  Steps({Code1(), Code2(), Code3(), Version(), Number(),
                         {Do([](TEnginePage& Page) { Memo(Page).AddSeparator(); })}})),
      Button("btnActivationResult", N_("Итог активизации"))
          .Does(StreamSteps({Call(DRIVER_NAME("GetEKLZActivizationResult"))}, true))
          .StoppableBy(kStop),
      StopButton(kStop, N_("Прервать"))};
  // Arranges the state page's buttons in two columns.
  Spec.ButtonColumns = 2;
  return Spec;
}

// ---- "Операции" ------------------------------------------------------------------

TPageSpec OperationsSpec() {
  TPageSpec Spec;
  Spec.ObjectName = QStringLiteral("fmEJOperations");
  Spec.Caption = N_("Операции");
  // The spin box allows codes from 0 to 255, starting at 0, for SetEKLZResultCode.
  Spec.Controls = {SpinField("edtResultCode", N_("Код ошибки:"), 0, 0, 255)};
  Spec.Buttons = {
      Button("btnInitArchive", N_("Инициализация архива"))
          .Does({Call(DRIVER_NAME("InitEKLZArchive"))}),
      Button("btnActivate", N_("Активизация"))
          .Does({ConfirmWarning(N_("Вы уверены что хотите активизировать ЭКЛЗ?")),
                 Call(DRIVER_NAME("EKLZActivization"))}),
      Button("btnActivationResult", N_("Итог активизации"))
          .Does({Call(DRIVER_NAME("EKLZActivizationResult"))}),
      Button("btnCloseArchive", N_("Закрытие архива"))
          .Does({ConfirmWarning(N_("Вы уверены что хотите закрыть архив ЭКЛЗ?")),
                 Call(DRIVER_NAME("CloseEKLZArchive"))}),
      Button("btnTestArchive", N_("Тест архива"))
          .Does({Call(DRIVER_NAME("TestEKLZArchiveIntegrity"))}),
      Button("btnInterrupt", N_("Прекращение")).Does({Call(DRIVER_NAME("EKLZInterrupt"))}),
      Button("btnSetResultCode", N_("Установить код ошибки"))
          .Does({Set(DRIVER_NAME("EKLZResultCode"), "edtResultCode", TConv::Int),
                 Call(DRIVER_NAME("SetEKLZResultCode"))})};
  return Spec;
}

// ---- "Печать отчетов", "Чтение отчетов" ------------------------------------------

std::vector<TControlSpec> ReportFields() {
  // The printing and reading pages share these field names, which ReportParams reads. Department
  // ranges from 1 to 16 and shifts from 1 to 65535.
  return {ComboField("cbReportType", N_("Тип отчета:"), {N_("короткий"), N_("полный")}),
          SpinField("edtDepartment", N_("Отдел:"), 1, 1, 16),
          SpinField("edtFirstSession", N_("Начальная смена:"), 1, 1, 65535),
          SpinField("edtLastSession", N_("Конечная смена:"), 1, 1, 65535),
          DateField("edtFirstDate", N_("Начальная дата:")),
          DateField("edtLastDate", N_("Конечная дата:"))};
}

// The report kind: false for the short one (the first item).
TStep ReportType() {
  // A non-zero index, the second item "полный", sends true.
  return SetFrom(DRIVER_NAME("ReportType"),
                 [](TEnginePage& Page) { return QVariant(Page.Index("cbReportType") != 0); });
}
TStep Department() {
  return Set(DRIVER_NAME("Department"), "edtDepartment", TConv::Int);
}
std::vector<TStep> Dates() {
  return {Set(DRIVER_NAME("FirstSessionDate"), "edtFirstDate", TConv::Date),
          Set(DRIVER_NAME("LastSessionDate"), "edtLastDate", TConv::Date)};
}
std::vector<TStep> Sessions() {
  return {Set(DRIVER_NAME("FirstSessionNumber"), "edtFirstSession", TConv::Int),
          Set(DRIVER_NAME("LastSessionNumber"), "edtLastSession", TConv::Int)};
}

struct TReportKind {
  const char* Name;
  const char* Caption;
  const char* PrintMethod;
  const char* ReadMethod;
  bool ByDepartment;
  bool ByDates;
};

// Each entry pairs a print method with a read method; its flags choose which inputs ReportParams
// sends. Adding an entry adds a button to both report pages.
const TReportKind kReports[] = {
    {"btnDepartmentDates", N_("Отчет по отделам в диапазоне дат"),
     DRIVER_NAME("EKLZDepartmentReportInDatesRange"),
     DRIVER_NAME("GetEKLZDepartmentReportInDatesRange"), true, true},
    {"btnDepartmentSessions", N_("Отчет по отделам в диапазоне смен"),
     DRIVER_NAME("EKLZDepartmentReportInSessionsRange"),
     DRIVER_NAME("GetEKLZDepartmentReportInSessionsRange"), true, false},
    {"btnSessionDates", N_("Отчет по сменам в диапазоне дат"),
     DRIVER_NAME("EKLZSessionReportInDatesRange"), DRIVER_NAME("GetEKLZSessionReportInDatesRange"),
     false, true},
    {"btnSessionSessions", N_("Отчет по сменам в диапазоне смен"),
     DRIVER_NAME("EKLZSessionReportInSessionsRange"),
     DRIVER_NAME("GetEKLZSessionReportInSessionsRange"), false, false},
};

// Steps are sent in this order: report type, then department if needed, then dates or shifts. For
// example, the shifts-by-shift report sends ReportType, FirstSessionNumber and LastSessionNumber.
std::vector<TStep> ReportParams(const TReportKind& K) {
  std::vector<TStep> S = {ReportType()};
  if (K.ByDepartment) S.push_back(Department());
  // The temporary vector from Dates() or Sessions() lives for the whole loop, so its steps can be
  // moved out.
  for (TStep& P : K.ByDates ? Dates() : Sessions()) S.push_back(std::move(P));
  return S;
}

TPageSpec PrintReportSpec() {
  TPageSpec Spec;
  Spec.ObjectName = QStringLiteral("fmEJPrintReport");
  Spec.Caption = N_("Печать отчетов");
  Spec.Controls = ReportFields();
  // Printing buttons have no page-level stop; the separate button calls StopEKLZDocumentPrinting
  // on the device instead.
  for (const TReportKind& K : kReports)
    Spec.Buttons.push_back(Button(K.Name, K.Caption)
                               .Does(Steps({ReportParams(K), {Call(K.PrintMethod)}})));
  Spec.Buttons.push_back(Button("btnStopPrinting", N_("Прервать печать отчета"))
                             .Does({Call(DRIVER_NAME("StopEKLZDocumentPrinting"))}));
  return Spec;
}

TPageSpec ReadReportSpec() {
  TPageSpec Spec;
  Spec.ObjectName = QStringLiteral("fmEJReadReport");
  Spec.Caption = N_("Чтение отчетов");
  Spec.Controls = ReportFields();
  Spec.Controls.push_back(ReportField(kMemo));
  // The reading buttons send the same parameters, then stream the result into the memo and can be
  // stopped with "Прервать".
  for (const TReportKind& K : kReports)
    Spec.Buttons.push_back(
        Button(K.Name, K.Caption)
            .Does(StreamSteps(Steps({ReportParams(K), {Call(K.ReadMethod)}})))
            .StoppableBy(kStop));
  Spec.Buttons.push_back(StopButton(kStop, N_("Прервать")));
  return Spec;
}

// ---- "Печать смен", "Документы" -----------------------------------------------------

TPageSpec PrintJournalSpec() {
  TPageSpec Spec;
  Spec.ObjectName = QStringLiteral("fmEJPrintJournal");
  Spec.Caption = N_("Печать смен");
  Spec.Controls = {SpinField("edtSessionNumber", N_("Номер смены:"), 1, 1, 65535)};
  // The single step is copied into both buttons, so both send the shift number before their call.
  const TStep Session = Set(DRIVER_NAME("SessionNumber"), "edtSessionNumber", TConv::Int);
  Spec.Buttons = {
      Button("btnSessionTotal", N_("Печать итогов смены"))
          .Does({Session, Call(DRIVER_NAME("ReadEKLZSessionTotal"))}),
      Button("btnJournal", N_("Печать контрольной ленты"))
          .Does({Session, Call(DRIVER_NAME("EKLZJournalOnSessionNumber"))}),
      Button("btnStopPrinting", N_("Прервать печать"))
          .Does({Call(DRIVER_NAME("StopEKLZDocumentPrinting"))})};
  return Spec;
}

TPageSpec DocumentSpec() {
  TPageSpec Spec;
  Spec.ObjectName = QStringLiteral("fmEJDocument");
  Spec.Caption = N_("Документы");
  // KPK numbers range from 0 to 99999999, starting at 1, and are shared by the print and request
  // buttons.
  Spec.Controls = {SpinField("edtKPKNumber", N_("КПК:"), 1, 0, 99999999), ReportField(kMemo)};
  const TStep Kpk = Set(DRIVER_NAME("KPKNumber"), "edtKPKNumber", TConv::Int);
  Spec.Buttons = {Button("btnPrintDocument", N_("Печать документа ЭКЛЗ по КПК"))
                      .Does({Kpk, Call(DRIVER_NAME("ReadEKLZDocumentOnKPK"))}),
                  Button("btnGetDocument", N_("Запрос документа ЭКЛЗ по КПК"))
                      .Does(StreamSteps({Kpk, Call(DRIVER_NAME("GetEKLZDocument"))}))
                      .StoppableBy(kStop),
                  StopButton(kStop, N_("Прервать"))};
  return Spec;
}

// ---- "Чтение смен" ---------------------------------------------------------------------

const QString kReadStop = QStringLiteral("btnStopRequest");
const QString kProgress = QStringLiteral("pbProgress");

void ShowProgress(TEnginePage& Page, bool Visible) {
  // Control and Label can each return null; each is checked before use.
  if (QWidget* Bar = Page.Control(kProgress)) Bar->setVisible(Visible);
  // Its label too: left alone, "Ход чтения:" stood over the memo as if it
  // were the memo's caption.
  if (QLabel* Label = Page.Label(kProgress)) Label->setVisible(Visible);
}

// Reads the shifts "Начальная смена:" ... "Конечная смена:" with the request
// method, every line into the kept list and, with "Выводить данные в окно",
// into the memo after one blank; the counters and the progress follow.
void ReadShifts(TEnginePage& Page, TEJReadState& State, const char* Method, const char* FileName) {
  const int First = Page.IntValue(QStringLiteral("edtFirstSession"));
  const int Last = Page.IntValue(QStringLiteral("edtLastSession"));
  const bool Show = Page.Checked(QStringLiteral("chbShowData"));
  State.Lines.clear();
  Page.SetText(QStringLiteral("edtShiftCount"), QStringLiteral("0"));
  Page.SetText(QStringLiteral("edtLineCount"), QStringLiteral("0"));
  Memo(Page).Clear();
  Page.FlushReports();
  // The proposed name is set before reading, so even a failed or stopped reading offers a name
  // that matches its shifts.
  State.ProposedName = QString::fromUtf8(_(FileName)).arg(First).arg(Last);
  // The maximum is raised to at least 1, so a step count of 0 still gives the bar a usable range.
  Page.SetProgress(kProgress, 0, std::max(JournalShiftSteps(First, Last), 1));
  ShowProgress(Page, true);
  // The destructor hides the bar and its label on every way out, including the exceptions from
  // Check and FinishReading.
  struct THide {
    TEnginePage& Page;
    ~THide() { ShowProgress(Page, false); }
  } Hide{Page};
  // Every line is kept for saving; only the memo output depends on the checkbox.
  const auto OnLine = [&Page, &State, Show](const QString& Line) {
    State.Lines << Line;
    if (Show) {
      Memo(Page).Add(QLatin1Char(' ') + Line);
      Page.FlushReports();
    }
    Page.SetText(QStringLiteral("edtLineCount"), QString::number(State.Lines.size()));
  };
  // For each shift, SessionNumber is set and the method is called by name; its return value is the
  // request's result.
  const auto Request = [Method](int Shift) {
    IDriver& D = Driver().Instance();
    SetPropertyByName(D, QStringLiteral("SessionNumber"), Shift);
    return CallMethodByName(D, QString::fromLatin1(Method));
  };
  const TJournalReadResult Result = ReadJournalShifts(
      First, Last, Request, DriverStream(Page, OnLine), [&Page](int Shifts) {
        Page.SetText(QStringLiteral("edtShiftCount"), QString::number(Shifts));
        Page.SetProgress(kProgress, Shifts);
        ProcessPendingEvents();
      });
  // A request that fails has put its code in the result panel: that ends
  // the handler silently; a failure inside a shift's stream is raised, also
  // when the interrupt after it failed with the same code (the panel's code
  // then is the interrupt's, not a request's).
  if (Result.RequestFailed) {
    Page.FlushReports();
    Check(Result.Code);
  }
  FinishReading(Page, Result);
}

void SaveKept(TEnginePage& Page, const TEJReadState& State) {
  // The proposed file is placed in the program's own directory.
  const QString Proposed = QDir(QCoreApplication::applicationDirPath()).filePath(State.ProposedName);
  const QString Name = Dialogs().SaveFileNameAs(
      &Page, Tr(N_("Текстовые файлы (*.txt);;Все файлы (*)")), Proposed);
  // An empty name means the dialog was cancelled; nothing is written.
  if (Name.isEmpty()) return;
  // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed save
  // leaves an existing file as it was.
  QSaveFile File(Name);
  if (!File.open(QIODevice::WriteOnly | QIODevice::Text)) throw EUserError(File.errorString());
  // Each line is written as UTF-8 with a newline; text mode lets the platform apply its own line
  // ending.
  for (const QString& Line : State.Lines) File.write((Line + QLatin1Char('\n')).toUtf8());
  if (!File.commit()) throw EUserError(File.errorString());
}

// The shared state is captured by the reading and saving buttons and also held by the page.
TPageSpec ReadJournalSpec(const std::shared_ptr<TEJReadState>& State) {
  TPageSpec Spec;
  Spec.ObjectName = QStringLiteral("fmEJReadJournal");
  Spec.Caption = N_("Чтение смен");
  Spec.Controls = {SpinField("edtFirstSession", N_("Начальная смена:"), 1, 1, 65535),
                   SpinField("edtLastSession", N_("Конечная смена:"), 2, 1, 65535),
                   CheckField("chbShowData", N_("Выводить данные в окно"), true),
                   OutputField("edtShiftCount", N_("Получено смен:")),
                   OutputField("edtLineCount", N_("Строк:")),
                   ProgressField(kProgress, N_("Ход чтения:")),
                   ReportField(kMemo)};
  // Method and FileName are literal pointers, captured as they are for use when the button runs.
  const auto Reading = [State](const char* Name, const char* Caption, const char* Method,
                               const char* FileName) {
    return Button(Name, Caption)
        .Running([State, Method, FileName](TEnginePage& Page) {
          ReadShifts(Page, *State, Method, FileName);
        })
        .StoppableBy(kReadStop);
  };
  Spec.Buttons = {
      Reading("btnJournal", N_("Запрос контрольной ленты"), DRIVER_NAME("GetEKLZJournal"),
              N_("Контрольная_лента_%1-%2.txt")),
      Reading("btnSessionTotals", N_("Запрос итогов смены"), DRIVER_NAME("GetEKLZSessionTotal"),
              N_("Итоги_смен_%1-%2.txt")),
      StopButton(kReadStop, N_("Прервать запрос")),
      Button("btnSave", N_("Сохранить в файле"))
          .Running([State](TEnginePage& Page) { SaveKept(Page, *State); })
          .WithoutProtocol(),
      Button("btnClear", N_("Очистить"))
          .Running([](TEnginePage& Page) {
            Memo(Page).Clear();
            Page.FlushReports();
          })
          .WithoutProtocol(),
      Button("btnFont", N_("Шрифт"))
          .Running([](TEnginePage& Page) {
            // The cast assumes ReportField creates a QPlainTextEdit.
            auto* M = qobject_cast<QPlainTextEdit*>(Page.Control(kMemo));
            QFont Font = M->font();
            // The font is applied only when the dialog is accepted.
            if (Dialogs().ChooseFont(&Page, Font)) M->setFont(Font);
          })
          .WithoutProtocol()};
  // Keeps the bar and its label hidden until a reading starts.
  Spec.OnInitialize = [](TEnginePage& Page) { ShowProgress(Page, false); };
  return Spec;
}

}  // namespace

TfmEJStatus::TfmEJStatus(QWidget* Parent) : TEnginePage(StatusSpec(), Parent) {}
TfmEJOperations::TfmEJOperations(QWidget* Parent) : TEnginePage(OperationsSpec(), Parent) {}
TfmEJReadReport::TfmEJReadReport(QWidget* Parent) : TEnginePage(ReadReportSpec(), Parent) {}
TfmEJPrintReport::TfmEJPrintReport(QWidget* Parent) : TEnginePage(PrintReportSpec(), Parent) {}
TfmEJPrintJournal::TfmEJPrintJournal(QWidget* Parent) : TEnginePage(PrintJournalSpec(), Parent) {}
TfmEJDocument::TfmEJDocument(QWidget* Parent) : TEnginePage(DocumentSpec(), Parent) {}

// Delegates with new, empty state for this page.
TfmEJReadJournal::TfmEJReadJournal(QWidget* Parent)
    : TfmEJReadJournal(std::make_shared<TEJReadState>(), Parent) {}

// Base classes are built before members, so State is still valid when passed to ReadJournalSpec,
// before it is moved into FState; both then share one state.
TfmEJReadJournal::TfmEJReadJournal(std::shared_ptr<TEJReadState> State, QWidget* Parent)
    : TEnginePage(ReadJournalSpec(State), Parent), FState(std::move(State)) {
  ShowProgress(*this, false);
}

// Returns the lines of the last reading, for the page's users outside its buttons.
QStringList TfmEJReadJournal::KeptLines() const {
  return FState->Lines;
}

QString TfmEJReadJournal::ProposedFileName() const {
  return FState->ProposedName;
}

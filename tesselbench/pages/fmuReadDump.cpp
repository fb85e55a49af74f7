/*
 * Reads a device memory dump chosen by device code, one block per click or all blocks in one run.
 * For a full load the request and state reset run on the UI thread, then a worker loop fetches
 * blocks into a TDumpState shared by the page, its step lambdas and the viewer buttons. A timer
 * shows the received count while the worker runs; at the end the bar is hidden and any failure is
 * warned about. TfmDump shows the bytes in a 16-column grid, saves them through SaveBytesAs and
 * compares them with a reference file.
 */
#include "tesselbench/pages/fmuReadDump.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QTableWidget>
#include <QVBoxLayout>

#include "common/text/Intl.h"
#include "driver/ByName.h"
#include "tesselbench/pages/DumpView.h"
#include "tesselbench/shell/Dialogs.h"
#include "tesselbench/shell/Driver.h"
#include "tesselbench/shell/fmuMain.h"

namespace {

QString Tr(const char* Text) {
  return QString::fromUtf8(_(Text));
}

// One name for both the progress bar and its label, so ShowProgress and ShowReceived reach them
// together.
const QString kProgress = QStringLiteral("pbLoad");

void ShowProgress(TEnginePage& Page, bool Visible) {
  Page.Control(kProgress)->setVisible(Visible);
  Page.Label(kProgress)->setVisible(Visible);
}

void ShowReceived(TEnginePage& Page, qint64 Blocks) {
  Page.SetProgress(kProgress, static_cast<int>(Blocks));
  Page.SetLabelCaption(kProgress, Tr(N_("Получено блоков: %1")).arg(Blocks));
}

// State is the object the page keeps in FState; the lambdas below capture the shared pointer, so
// it stays alive as long as they exist.
TPageSpec ReadDumpSpec(const std::shared_ptr<TDumpState>& State) {
  TPageSpec Spec;
  Spec.ObjectName = QStringLiteral("fmReadDump");
  Spec.Caption = N_("Дамп");
  Spec.Controls = {
      ComboField("cbDeviceCode", N_("Устройство:"),
                 {N_("00h Стационарная проверка ФП"), N_("01h Накопитель ФП1"),
                  N_("02h Накопитель ФП2"), N_("03h Часы"), N_("04h Энергонезависимая память"),
                  N_("05h Процессор ФП / Память программ ФП"), N_("06h Память программ"),
                  N_("07h Оперативная память"), N_("08h Образ файловой системы"),
                  N_("09h Образ uLinux"), N_("0Ah Исполняемый файл ПО"),
                  N_("86h Память программ КЯ")},
                 {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 134}),
      OutputField("edtBlockCount", N_("Количество блоков данных:")).InGroup(N_("Поблочный доступ")),
      OutputField("edtBlockNumber", N_("Номер блока данных:")),
      MemoField("memData", N_("Данные:")).Live(),
      ProgressField(kProgress, N_("Получено блоков: %1")),
  };
  // TConv::Code sends the code listed beside each item, not its index: the item labelled "0Ah"
  // sends 10 and "86h" sends 134.
  const TStep Device = Set(DRIVER_NAME("DeviceCode"), "cbDeviceCode", TConv::Code);

  // The request on the UI thread (a failed one starts nothing and shows in
  // the result panel), then the blocks on the page's worker until the count,
  // a failure (kept for the warning, the stream left as the device left it)
  // or the stop (the stream ended on the device all the same).
  const std::vector<TStep> Request = {
      Device, Call(DRIVER_NAME("DampRequest")),
      KeepFact(QStringLiteral("Count"), DRIVER_NAME("DataBlockNumber")),
      Do([State](TEnginePage& Page) {
        // The count is read after DampRequest, and the state is reset here before the worker
        // starts, so a new load does not append to the previous dump.
        const int Count = Driver()->DataBlockNumber();
        Page.SetText(QStringLiteral("edtBlockCount"), QString::number(Count));
        State->Dump.clear();
        State->Code = 0;
        State->Description.clear();
        State->Blocks = 0;
        Page.SetProgress(kProgress, 0, Count);
        ShowReceived(Page, 0);
        ShowProgress(Page, true);
      })};
  // The outer Finally ends the stream with an unchecked InterruptDataStream only when no failure
  // was recorded, that is after the last block or a stop. Example: with Count 5 and GetData
  // failing at block 3, the dump holds blocks 1 and 2, Blocks is 2, Code holds the failure and no
  // interrupt is sent.
  const std::vector<TStep> Blocks = {Finally(
      {Loop({.Index = "Block",
             .From = 1,
             .To = TBound::Fact(QStringLiteral("Count")),
             .WhenFailed =
                 [State](TEnginePage&, int Code) {
                   // Kept for the warning shown in OnEnd, with the description read from the
                   // driver at the failure.
                   State->Code = Code;
                   State->Description = Driver()->ResultCodeDescription();
                 }},
            // A block received is kept, also when the stop came meanwhile.
            {Finally({Call(DRIVER_NAME("GetData"))},
                     {Do([State](TEnginePage& Page) {
                       // The Finally runs this even when GetData failed, so a nonzero result code
                       // keeps that block out of the dump.
                       if (Driver()->ResultCode() != 0) return;
                       State->Dump += Driver()->DataBlock();
                       // Set to the loop index rather than incremented, so it names the last block
                       // appended.
                       State->Blocks = Page.LoopIndex("Block");
                     })})})},
      {When([State](TEnginePage&) { return State->Code == 0; },
            {CallUnchecked(DRIVER_NAME("InterruptDataStream"))})})};

  // The single-block buttons do not use the worker: DampRequest fills edtBlockCount from
  // DataBlockNumber, GetData reads the same property into edtBlockNumber, and a failure clears
  // that field.
  Spec.Buttons = {
      Button("btnDampRequest", N_("Запрос дампа"))
          .Does({Device, Call(DRIVER_NAME("DampRequest"))})
          .Reads({{"edtBlockCount", DRIVER_NAME("DataBlockNumber"), TConv::Int}})
          .ClearingOnFailure({QStringLiteral("edtBlockCount")}),
      Button("btnGetData", N_("Получить данные"))
          .Does({Call(DRIVER_NAME("GetData"))})
          .Reads({{"edtBlockNumber", DRIVER_NAME("DataBlockNumber"), TConv::Int}})
          .ClearingOnFailure({QStringLiteral("edtBlockNumber")})
          .Running([](TEnginePage& Page) {
            Page.SetText(QStringLiteral("memData"),
                         DumpMemoLines(Driver()->DataBlock()).join(QLatin1Char('\n')));
          }),
      Button("btnInterruptDataStream", N_("Прервать выдачу данных"))
          .Does({Call(DRIVER_NAME("InterruptDataStream"))}),
      Button("btnLoadData", N_("Закачать данные"))
          .Does(Request)
          .OnWorker({.Steps = Blocks,
                     .Stop = QStringLiteral("btnStop"),
                     .OnEnd =
                         [State](TEnginePage& Page) {
                           // Shows the final count, since the last 200 ms tick may be behind, then
                           // hides the bar.
                           ShowReceived(Page, State->Blocks);
                           ShowProgress(Page, false);
                           if (State->Code != 0) {
                             Dialogs().ShowWarning(&Page, AppTitleOf(&Page),
                                                   Tr(N_("Ошибка %1: %2"))
                                                           .arg(State->Code)
                                                           .arg(State->Description) +
                                                       QStringLiteral("\n\r"));
                           }
                         },
                     .OnTick = [State](TEnginePage& Page) { ShowReceived(Page, State->Blocks); },
                     .TickMs = 200}),
      // Only the stop flag: the buttons come back when the worker has ended.
      StopButton("btnStop", N_("Прервать")),
      Button("btnShowDump", N_("Посмотреть..."))
          .WithoutProtocol()
          .Running([State](TEnginePage& Page) {
            QString Description;
            // Driver() is called only when a driver exists; without one the viewer's title is just
            // the caption.
            if (DriverExists()) {
              Description = QStringLiteral("%1 %2").arg(Driver()->DeviceCode()).arg(
                  Driver()->DeviceCodeDescription());
            }
            // A local modal dialog holding its own copy of the dump; it is destroyed when
            // ShowModal returns.
            TfmDump Viewer(State->Dump, Description, &Page);
            Dialogs().ShowModal(&Viewer);
          }),
      Button("btnSaveDump", N_("Сохранить"))
          .WithoutProtocol()
          .Running([State](TEnginePage& Page) { SaveBytesAs(&Page, State->Dump); }),
  };
  return Spec;
}

}  // namespace

// A null widget, or a window that is not TfmMain, falls back to the application name.
QString AppTitleOf(QWidget* Widget) {
  if (auto* Main = qobject_cast<TfmMain*>(Widget ? Widget->window() : nullptr))
    return Main->AppTitle();
  return QCoreApplication::applicationName();
}

// An empty name, as from a cancelled dialog, returns false with no message. QSaveFile writes aside
// and only commit replaces the file, so a failed open, a short write or a failed commit leaves an
// existing file unchanged; each shows the error and returns false.
bool SaveBytesAs(QWidget* Parent, const QByteArray& Bytes) {
  const QString Name = Dialogs().SaveFileName(Parent, Tr(N_("Все файлы (*)")));
  if (Name.isEmpty()) return false;
  QSaveFile File(Name);
  if (!File.open(QIODevice::WriteOnly) || File.write(Bytes) != Bytes.size() || !File.commit()) {
    Dialogs().ShowError(Parent, Tr(N_("Не удаётся записать файл %1")).arg(Name));
    return false;
  }
  return true;
}

// Makes a fresh state and delegates, so the spec's lambdas and FState share it.
TfmReadDump::TfmReadDump(QWidget* Parent) : TfmReadDump(std::make_shared<TDumpState>(), Parent) {}

TfmReadDump::TfmReadDump(std::shared_ptr<TDumpState> State, QWidget* Parent)
    : TEnginePage(ReadDumpSpec(State), Parent), FState(std::move(State)) {
  ShowProgress(*this, false);
}

TfmDump::TfmDump(QByteArray Dump, const QString& Description, QWidget* Parent)
    : QDialog(Parent), FDump(std::move(Dump)) {
  setObjectName(QStringLiteral("fmDump"));
  setWindowTitle(Description.isEmpty() ? Tr(N_("Дамп"))
                                       : Tr(N_("Дамп")) + QStringLiteral(": ") + Description);
  auto* Layout = new QVBoxLayout(this);
  const std::vector<TDumpRow> Rows = DumpRows(FDump);
  // One row per DumpRows entry and exactly 16 columns; each row's offset becomes its vertical
  // header label.
  FGrid = new QTableWidget(static_cast<int>(Rows.size()), 16, this);
  FGrid->setObjectName(QStringLiteral("grdDump"));
  FGrid->setAccessibleName(Tr(N_("Дамп")));
  FGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FGrid->setHorizontalHeaderLabels(DumpHeader());
  QStringList Offsets;
  for (int R = 0; R < static_cast<int>(Rows.size()); ++R) {
    Offsets << Rows[R].Offset;
    // value(C) gives an empty string past a row's last cell, so a short final row gets empty items
    // instead of an out-of-range read.
    for (int C = 0; C < 16; ++C)
      FGrid->setItem(R, C, new QTableWidgetItem(Rows[R].Cells.value(C)));
  }
  FGrid->setVerticalHeaderLabels(Offsets);
  FGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  Layout->addWidget(FGrid);
  auto* Buttons = new QDialogButtonBox(this);
  auto* SaveButton = Buttons->addButton(Tr(N_("&Сохранить")), QDialogButtonBox::ActionRole);
  SaveButton->setObjectName(QStringLiteral("btnSave"));
  auto* CompareButton =
      Buttons->addButton(Tr(N_("Сравнить с &эталоном")), QDialogButtonBox::ActionRole);
  CompareButton->setObjectName(QStringLiteral("btnCompare"));
  auto* Close = Buttons->addButton(QDialogButtonBox::Close);
  Close->setObjectName(QStringLiteral("btnClose"));
  Close->setDefault(true);
  connect(SaveButton, &QPushButton::clicked, this, &TfmDump::Save);
  connect(CompareButton, &QPushButton::clicked, this, &TfmDump::Compare);
  connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  Layout->addWidget(Buttons);
  resize(720, 480);
}

void TfmDump::Save() {
  SaveBytesAs(this, FDump);
}

// Cancelling the file dialog does nothing, and an unreadable file shows an error. Otherwise the
// whole file is compared with the dump, so a reference even one byte longer does not match.
void TfmDump::Compare() {
  const QString Name = Dialogs().OpenFileNameTitled(this, Tr(N_("Выбрать эталонный файл")),
                                                    Tr(N_("Все файлы (*)")));
  if (Name.isEmpty()) return;
  QFile File(Name);
  if (!File.open(QIODevice::ReadOnly)) {
    Dialogs().ShowError(this, Tr(N_("Не удаётся прочитать файл %1")).arg(Name));
    return;
  }
  Dialogs().ShowMessage(this, AppTitleOf(parentWidget()),
                        File.readAll() == FDump ? Tr(N_("Прошивка совпадает с эталонной."))
                                                : Tr(N_("Прошивка не совпадает с эталонной.")));
}

#include "tesselbench/pages/fmuFirmwareUpdate.h"

#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>

#include "common/text/Intl.h"
#include "driver/ByName.h"
#include "tesselbench/pages/SdCardUpload.h"
#include "tesselbench/shell/Dialogs.h"
#include "tesselbench/shell/Driver.h"
#include "tesselbench/shell/TextValues.h"

namespace {

QString Tr(const char* Text) {
  return QString::fromUtf8(_(Text));
}

constexpr int kFirmwareInProgress = 1;
constexpr int kShiftClosed = 4;
constexpr int kRs232 = 0;
constexpr int kMethodDFU = 0;

const char* const kBinFilter = N_("Файлы прошивки (*.bin);;Все файлы (*)");

// Only a failure of the driver itself (a negative code) ends the handler; a
// device's answer lets the update go on without its warning.
void CheckNegative(int Code) {
  if (Code < 0) Check(Code);
}

// A warning with OK and Cancel (Cancel preselected); Cancel ends the handler.
void Warn(TEnginePage& Page, const char* Text) {
  if (!Dialogs().AskOkCancel(&Page, Tr(N_("Внимание!")), Tr(Text))) throw EAbort();
}

// The warnings of a DFU update on a link that cannot carry it. The table
// read of the UM link may fail: that too is only a reason to warn.
void WarnAboutDFULink(TEnginePage& Page) {
  IDriver& D = Driver().Instance();
  const int Code = D.GetECRStatus();
  CheckNegative(Code);
  if (Code != 0) return;
  const int Port = D.PortNumber();
  if (Port == kRs232) {
    Warn(Page, N_("Данный тип подключения не поддерживает прошивку по dfu.\n"
                  "Выберите xmodem или подключите аппарат по USB.\nВсе равно продолжить?"));
  } else if (Port == 3) {
    D.SetTableNumber(14);
    D.SetRowNumber(1);
    D.SetFieldNumber(1);
    const int Read = D.ReadTable();
    if (Read != 0 || D.ValueOfFieldInteger() != 0) {
      Warn(Page, N_("Данный тип подключения не поддерживает прошивку по dfu.\n"
                    "Следует подключиться к УМ напрямую по MicroUSB\n"
                    "или установите карту памяти\n"
                    "и прошейте через меню \"10. Сервис - SD-Карта\".\nВсе равно продолжить?"));
    } else {
      Warn(Page, N_("Данный тип подключения не поддерживает прошивку по dfu.\n"
                    "Прошейте через меню \"10. Сервис - SD-Карта\n"
                    "или подключите напрямую к УМ кабель MicroUSB\nВсе равно продолжить?"));
    }
  }
}

// The checks and warnings before the upload, on the UI thread.
void CheckStart(TEnginePage& Page) {
  IDriver& D = Driver().Instance();
  const int Method = Page.Index(QStringLiteral("cbMethod"));
  const QString File = Page.Text(QStringLiteral("edtFileName"));
  if (File.trimmed().isEmpty()) throw EUserError(Tr(N_("Выберите файл прошивки")));
  // The link warnings concern DFU alone: XMODEM goes over any link.
  if (Method == kMethodDFU) WarnAboutDFULink(Page);
  int Code = D.FNGetVersion();
  CheckNegative(Code);
  if (Code == 0) {
    const QString Version = D.FNSoftVersion();
    if (!Version.contains(QStringLiteral("fn 1.2")) && !Version.contains(QStringLiteral("fn_v_1_2"))) {
      Warn(Page, N_("Установленная в ККТ версия ФН скорее всего\n"
                    "несовместима c прошивкой для ФФД 1.2.\n"
                    "Если вы пытаетесь установить прошивку \n"
                    "для ФФД 1.2, то это может привести к \n"
                    "блокировке ККТ.\nВы уверены, что хотите продолжить?"));
    }
  }
  Code = D.GetECRStatus();
  CheckNegative(Code);
  if (Code == 0 && D.ECRMode() != kShiftClosed) Warn(Page, N_("Смена не закрыта. Продолжить?"));
  // The status of a previous update must not be taken for this one's.
  Page.SetText(QStringLiteral("edtStatus"), QString());
  Page.SetProgress(QStringLiteral("pbUpdate"), 0);
}

// While the worker uploads, the driver is held: the progress is read
// without it.
void ShowProgress(TEnginePage& Page) {
  if (!DriverExists()) return;
  const int Percent = Driver().Instance().LongCallProgress();
  if (Percent >= 0) Page.SetProgress(QStringLiteral("pbUpdate"), Percent);
}

// After the upload, on the UI thread: a successful one is polled while the
// device installs it (a failure stands in the result panel).
void EndUpdate(TEnginePage& Page) {
  if (!DriverExists() || Driver()->ResultCode() != 0) return;
  Page.SetProgress(QStringLiteral("pbUpdate"), 100);
  if (auto* Timer = Page.findChild<QTimer*>(QStringLiteral("tmrStatus"))) Timer->start();
}

TPageSpec FirmwareSpec() {
  TPageSpec Spec;
  Spec.ObjectName = QStringLiteral("fmFirmwareUpdate");
  Spec.Caption = N_("Прошивка");
  Spec.Controls = {
      EditField("edtFileName", N_("Файл прошивки:")),
      ComboField("cbMethod", N_("Метод обновления прошивки:"),
                 {N_("DFU (подключение по USB)"), N_("XMODEM (подключение по RS-232)")}),
      OutputField("edtStatus", N_("Состояние обновления:")),
      ProgressField("pbUpdate", N_("Загрузка прошивки:")),
  };
  Spec.Buttons = {
      Button("btnBrowse", "...")
          .Beside(QStringLiteral("edtFileName"))
          .WithoutProtocol()
          .Running([](TEnginePage& Page) {
            const QString Name = Dialogs().OpenFileName(&Page, Tr(kBinFilter));
            if (!Name.isEmpty()) Page.SetText(QStringLiteral("edtFileName"), Name);
          }),
      // The checks ask on the UI thread; the image goes to the device on the
      // page's worker, so that the window stays alive and the upload can be
      // stopped between two of its blocks.
      Button("btnStartUpdate", N_("Начать обновление прошивки"))
          .Does({Do(CheckStart),
                 Set(DRIVER_NAME("UpdateFirmwareMethod"), "cbMethod", TConv::Index),
                 Set(DRIVER_NAME("FileName"), "edtFileName", TConv::Text)})
          .OnWorker({.Steps = {Call(DRIVER_NAME("UpdateFirmware"))},
                     .Stop = QStringLiteral("btnCancelUpdate"),
                     .OnEnd = EndUpdate,
                     .OnTick = ShowProgress,
                     .TickMs = 100,
                     .OnStop = [](TEnginePage&) {
                       if (DriverExists()) Driver().Instance().InterruptLongCall();
                     }}),
      // While the upload runs it stops it; otherwise it asks the device to
      // drop an update it holds.
      StopButton("btnCancelUpdate", N_("Прервать обновление прошивки"))
          .Does({Call(DRIVER_NAME("CancelFirmwareUpdate"))}),
  };
  return Spec;
}

// ---- SD card ------------------------------------------------------------------

const QString kProgress = QStringLiteral("pbUpload");
const QString kResult = QStringLiteral("lblResult");

void ShowPercent(TEnginePage& Page, int Percent) {
  Page.SetProgress(kProgress, Percent);
  Page.SetLabelCaption(kProgress, Tr(N_("Загрузка: ")) + QString::number(Percent) +
                                      QStringLiteral("%"));
}

void Upload(TEnginePage& Page, TSdFileType Type) {
  const QString Name = Dialogs().OpenFileName(&Page, Tr(kBinFilter));
  if (Name.isEmpty()) throw EAbort();
  IDriver& D = Driver().Instance();
  Check(D.GetECRStatus());
  const bool D3 = D.ECRSoftVersion().startsWith(QStringLiteral("D.3"));
  ShowPercent(Page, 0);
  Page.Control(kResult)->setVisible(false);
  ProcessPendingEvents();
  D.SetFileType(static_cast<int>(Type));
  QFile File(Name);
  if (!File.open(QIODevice::ReadOnly))
    throw EUserError(Tr(N_("Не удаётся прочитать файл %1")).arg(Name));
  const QByteArray Bytes = File.readAll();
  const TSdUploadPlan Plan = PlanSdUpload(Type, Bytes, D3);
  if (!Plan.Valid) throw EUserError(QStringLiteral("Invalid file size"));
  Page.SetProgress(kProgress, 1, 100);
  D.SetBlockNumber(0);
  qint64 Sent = 0;
  for (const QByteArray& Block : Plan.Blocks) {
    D.SetBlockData(Block);
    Check(D.LoadBlockOnSDCard());
    D.SetBlockNumber(D.BlockNumber() + 1);
    Sent += Block.size();
    ShowPercent(Page, SdUploadPercent(Sent, Bytes.size()));
    ProcessPendingEvents();
    if (Page.StopRequested()) throw EUserError(Tr(N_("Операция отменена")));
  }
  if (Plan.TrailingEmptyBlock) {
    D.SetBlockData(QByteArray());
    Check(D.LoadBlockOnSDCard());
  }
  Page.SetText(kResult, Tr(N_("Запись прошла успешно")));
  Page.Control(kResult)->setVisible(true);
}

// After the upload, whatever happened: the driver's failure in the result line.
void ShowUploadResult(TEnginePage& Page) {
  if (!DriverExists() || Driver()->ResultCode() == 0) return;
  Page.SetText(kResult, Tr(N_("Ошибка: ")) + Driver()->ResultCodeDescription());
  Page.Control(kResult)->setVisible(true);
}

TPageSpec SDCardSpec() {
  TPageSpec Spec;
  Spec.ObjectName = QStringLiteral("fmSDCard");
  Spec.Caption = N_("SD-карта");
  Spec.Controls = {
      ProgressField(kProgress, N_("Загрузка: 0%")),
      LiveLabelField(kResult, "", nullptr).Named(N_("Результат")),
  };
  Spec.Buttons = {
      Button("btnLoadLoader", N_("Загрузить файл загрузчика на SD-карту..."))
          .StoppableBy(QStringLiteral("btnStop"))
          .Running([](TEnginePage& Page) { Upload(Page, TSdFileType::Loader); })
          .Then(ShowUploadResult),
      Button("btnLoadFirmware", N_("Загрузить файл прошивки на SD-карту..."))
          .StoppableBy(QStringLiteral("btnStop"))
          .Running([](TEnginePage& Page) { Upload(Page, TSdFileType::Firmware); })
          .Then(ShowUploadResult),
      // Formatting erases every file on the card: asked first, as a warning
      // with Cancel preselected, like the other steps that cannot be undone.
      Button("btnFormat", N_("Отформатировать SD-карту"))
          .Does({Do([](TEnginePage& Page) {
            if (!Dialogs().AskWarningOkCancel(
                    &Page, Page.Caption(),
                    Tr(N_("Отформатировать SD-карту? Все файлы на ней будут удалены."))))
              throw EAbort();
            Check(Driver().SendCommand(QByteArray::fromHex("FE0400000000")));
          })}),
      StopButton("btnStop", N_("Прервать")),
  };
  return Spec;
}

}  // namespace

TfmFirmwareUpdate::TfmFirmwareUpdate(QWidget* Parent) : TEnginePage(FirmwareSpec(), Parent) {
  FTimer = new QTimer(this);
  FTimer->setObjectName(QStringLiteral("tmrStatus"));
  FTimer->setInterval(300);
  connect(FTimer, &QTimer::timeout, this, [this] {
    if (!DriverExists()) {
      FTimer->stop();
      return;
    }
    const int Status = Driver()->UpdateFirmwareStatus();
    SetText(QStringLiteral("edtStatus"), QStringLiteral("%1, %2").arg(Status).arg(
                                             Driver()->UpdateFirmwareStatusMessage()));
    if (Status != kFirmwareInProgress) FTimer->stop();
  });
}

TfmSDCard::TfmSDCard(QWidget* Parent) : TEnginePage(SDCardSpec(), Parent) {
  Control(QStringLiteral("lblResult"))->setVisible(false);
}

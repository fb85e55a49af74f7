/*
 * Builds the page that reads FN documents, and keeps the reader behind its document list.
 * ReadAsText reads a single document as text or prints it, ReadWholeTlv reads it as a raw TLV hex
 * dump, and TLV hex in the memo can be sent back. The list is a job: Begin picks a range and
 * stores a new TDocumentReader on the page, Body lets the reader run until it is stopped, and
 * OnEnd fills the table. Reader progress arrives through the event bus and updates the list label
 * while the job runs. Selecting a row or finishing a list queues a press of the read button.
 */
#include "tesselbench/fn/fmuFNData.h"

#include <QFile>
#include <QLabel>
#include <QMetaObject>

#include "common/text/Intl.h"
#include "driver/ByName.h"
#include "tesselbench/fn/EventBus.h"
#include "tesselbench/fn/FnArchive.h"
#include "tesselbench/fn/fmuSelectFNDocumentRange.h"
#include "tesselbench/shell/Dialogs.h"
#include "tesselbench/shell/Driver.h"
#include "tesselbench/shell/TextValues.h"

namespace {

// The memo and the table are addressed by these names throughout the page.
const QString kMemo = QStringLiteral("memData");
const QString kList = QStringLiteral("lvDocuments");

QString Tr(const char* Text) {
  return QString::fromUtf8(_(Text));
}

// The driver instance itself, used for the calls whose results are checked or read back here.
IDriver& D() {
  return Driver().Instance();
}

void SetListLabel(TEnginePage& P, const QString& Text) {
  P.SetLabelCaption(kList, Text);
}

// Reads the document of the edit as text once the running handler has ended.
void ReadLater(TEnginePage& P) {
  // Queued, the press runs from the event loop after the current handler has returned, not inside
  // it.
  QMetaObject::invokeMethod(
      &P, [&P] { P.Press(QStringLiteral("btnReadTLVDoc")); }, Qt::QueuedConnection);
}

// The text of a document: the last one (after FNGetStatus) or the edit's.
void ReadAsText(TEnginePage& P, bool Last, bool Print) {
  // Read before the driver calls, so that the option applies to this request.
  const bool ShowTags = P.Checked(QStringLiteral("chbShowTag"));
  int Number = 0;
  if (Last) {
    Check(D().FNGetStatus());
    // The last document's number is also written to the edit, so later reads from the edit use it.
    Number = D().DocumentNumber();
    P.SetText(QStringLiteral("edtDocumentNumber"), QString::number(Number));
  } else {
    Number = P.Input(QStringLiteral("edtDocumentNumber"), TConv::Int, Tr(N_("Номер документа:"))).toInt();
  }
  D().SetRequestDocumentType(0);
  D().SetShowTagNumber(ShowTags);
  D().SetDocumentNumber(Number);
  if (Print) {
    Check(D().FNPrintDocument());
  } else {
    // In both branches the text shown is taken afterwards from StringForPrinting.
    D().FNGetDocumentAsString();
  }
  P.SetText(kMemo, D().StringForPrinting());
}

void ReadWholeTlv(TEnginePage& P) {
  // Cleared first, so an empty result leaves an empty memo.
  P.SetText(kMemo, QString());
  D().SetDocumentNumber(
      P.Input(QStringLiteral("edtDocumentNumber"), TConv::Int, Tr(N_("Номер документа:"))).toInt());
  QString Hex;
  // Each answer carries at least one byte: a document of the FN (at most
  // 64 KB) ends within this bound.
  for (int Round = 0; Round < 65536; ++Round) {
    const int Code = D().FNReadFiscalDocumentTLV();
    if (Code == 8) break;  // the end of the document
    Check(Code);
    const QByteArray Data = D().TLVData();
    if (Data.isEmpty()) break;
    // Each chunk is appended as hex followed by a space, and the memo is refreshed with events
    // processed, so it grows visibly.
    Hex += BytesToHexText(Data) + QStringLiteral(" ");
    P.SetText(kMemo, Hex);
    ProcessPendingEvents();
  }
}

void SaveMemo(TEnginePage& P) {
  // Document number 12, for example, proposes "Doc12.hex".
  const QString Proposed = QStringLiteral("Doc") + P.Text(QStringLiteral("edtDocumentNumber")) +
                           QStringLiteral(".hex");
  const QString Chosen = Dialogs().SaveFileNameAs(&P, HexFileFilter(), Proposed);
  if (Chosen.isEmpty()) return;
  // Writes the memo's text as UTF-8, not bytes decoded from the hex.
  WriteWholeFile(SaveName(Chosen, QStringLiteral(".hex")), P.Text(kMemo).toUtf8());
}

TJobSpec ListReading() {
  TJobSpec J;
  // Runs the job on a worker thread; Body, the part that reads, touches no page controls.
  J.Worker = true;
  J.StopCaption = N_("Прервать");
  J.Begin = [](TEnginePage& P, TJobContext& Job) {
    Check(D().FNGetStatus());
    const int Available = D().DocumentNumber();
    CheckFNHasDocuments(Available);
    // The range dialog starts from all documents, 1 up to the FN's document number.
    int First = 1, Last = Available;
    // Cancelling throws EAbort, which ends the job before any reader is made.
    if (!QuerySelectFNDocumentRange(&P, Available, First, Last)) throw EAbort();
    // The old rows are cleared before reading, and SetReader replaces the previous reader.
    P.SetTableRows(kList, {});
    auto& Page = static_cast<TfmFNData&>(P);
    Page.SetReader(std::make_shared<TDocumentReader>(D(), static_cast<std::uint32_t>(First),
                                                     static_cast<std::uint32_t>(Last)),
                   Last);
    // First 1 and Last 40, for example, show "Чтение 0/40" until the first event arrives.
    SetListLabel(P, Tr(N_("Чтение ")) + QString::number(First - 1) + QStringLiteral("/") +
                        QString::number(Last));
    (void)Job;
  };
  J.Body = [](TEnginePage& P, TJobContext& Job) {
    const std::shared_ptr<TDocumentReader> Reader = static_cast<TfmFNData&>(P).Reader();
    // Reads until done or until Job.Stop is set from the stop button.
    if (Reader) Reader->Read(Job.Stop);
  };
  J.OnEnd = [](TEnginePage& P, TJobContext&) {
    SetListLabel(P, Tr(N_("Документы ФН:")));
    const auto Reader = static_cast<TfmFNData&>(P).Reader();
    if (!Reader) return;
    std::vector<QStringList> Rows;
    // Rows are built from whatever documents were read, also when the reading was stopped or
    // failed.
    for (const TDocumentRec& Doc : Reader->Documents()) Rows.push_back(DocumentRow(Doc));
    P.SetTableRows(kList, Rows);
    // A list cut short by a failed search says so; reading its first row
    // would show that read's success instead.
    if (Reader->ResultCode() != 0) throw EUserError(Reader->FailureText());
    // With no rows, nothing is selected or read.
    if (Rows.empty()) return;
    P.SetCurrentRow(kList, 0);
    // The first column holds the document number, which the queued read then uses.
    P.SetText(QStringLiteral("edtDocumentNumber"), Rows.front().front());
    ReadLater(P);
  };
  return J;
}

}  // namespace

// The document list is read by the reader of FnDocuments.*, a worker that
// hands each document over as an event: it wants report lines that fill a
// table's rows, so that worker steps could carry it.
TPageSpec FNDataSpec() {
  TPageSpec Spec;
  Spec.ObjectName = QStringLiteral("fmFNData");
  Spec.Caption = N_("Данные");
  Spec.Controls = {
      DigitsField("edtDocumentNumber", N_("Номер документа:"), QStringLiteral("0")),
      CheckField("chbShowTag", N_("Показ. номера тегов")),
      MemoField(kMemo, N_("Данные TLV (HEX):")),
      TableField(kList, N_("Все документы в ФН:"), {N_("№"), N_("Дата"), N_("Тип"), N_("Сумма"), N_("ФП")})};
  Spec.ButtonsBelow = true;
  Spec.ButtonColumns = 3;
  Spec.Buttons = {
      Button("btnReadTLVDoc", N_("Прочитать фиск. документ")).Running([](TEnginePage& P) {
        ReadAsText(P, false, false);
      }),
      Button("btnPrintText", N_("Прочитать и распечатать ФД")).Running([](TEnginePage& P) {
        ReadAsText(P, false, true);
      }),
      Button("btnReadLastDocument", N_("Прочитать последний документ")).Running([](TEnginePage& P) {
        ReadAsText(P, true, false);
      }),
      Button("btnReadAndPrintLastDocument", N_("Распечатать последний документ"))
          .Running([](TEnginePage& P) { ReadAsText(P, true, true); }),
      Button("btnFNRequestFiscalDocumentTLV", N_("Запросить фиск. документ в TLV "))
          .Does({Set(DRIVER_NAME("DocumentNumber"), "edtDocumentNumber", TConv::Int),
                 Call(DRIVER_NAME("FNRequestFiscalDocumentTLV"))})
          .Running([](TEnginePage& P) {
            // Shows the document type and the length the driver reports.
            P.SetText(kMemo, QStringLiteral("%1: %2\n%3: %4")
                                 .arg(Tr(N_("Тип документа")))
                                 .arg(D().DocumentType())
                                 .arg(Tr(N_("Длина док-та")))
                                 .arg(D().DataLength()));
          }),
      Button("btnReadFiscalDocumentTLV", N_("Прочитать весь фиск. док. в TLV")).Running(ReadWholeTlv),
      Button("btnFNSendTLV", N_("Передать данные TLV"))
          .Does({Set(DRIVER_NAME("TLVData"), kMemo, TConv::HexBytes, Tr(N_("Данные TLV (HEX):"))),
                 Call(DRIVER_NAME("FNSendTLV"))}),
      Button("btnFNSendTLVOperation", N_("ПередатьTLV прив. к операции"))
          .Does({Set(DRIVER_NAME("TLVData"), kMemo, TConv::HexBytes, Tr(N_("Данные TLV (HEX):"))),
                 Call(DRIVER_NAME("FNSendTLVOperation"))}),
      Button("btnUpdateDocuments", N_("Обновить список")).RunsJob(ListReading()),
      Button("btnSave", N_("Сохранить в файл...")).WithoutProtocol().Running(SaveMemo)};
  // A row the user selects is read as text.
  Spec.OnUserChange = [](TEnginePage& P, const QString& Name) {
    if (Name != kList) return;
    const int Row = P.CurrentRow(kList);
    const auto Rows = P.TableRows(kList);
    // A row outside the table, such as -1 with nothing selected, is ignored.
    if (Row < 0 || Row >= static_cast<int>(Rows.size())) return;
    P.SetText(QStringLiteral("edtDocumentNumber"), Rows[static_cast<size_t>(Row)].front());
    ReadLater(P);
  };
  return Spec;
}

TfmFNData::TfmFNData(QWidget* Parent) : TEnginePage(FNDataSpec(), Parent) {
  // The reader's progress arrives on the UI thread.
  TEventBus::Instance().Subscribe(kReadEventChannel, this, [this](const QString& Number) {
    // Events that arrive after the job has ended do not overwrite the restored label.
    if (!JobRunning()) return;
    // FLast is the range end stored by SetReader, which gives, for example, "Чтение 12/40".
    SetLabelCaption(kList, QString::fromUtf8(_("Чтение ")) + Number + QStringLiteral("/") +
                               QString::number(FLast));
  });
}

TfmFNData::~TfmFNData() {
  // The worker is stopped and joined before FReader and the subscriber's members are destroyed.
  StopAndJoinWorker();
}

void TfmFNData::SetReader(std::shared_ptr<TDocumentReader> Reader, int Last) {
  // The shared pointer is moved in, so the page then holds the new reader and the previous one is
  // released.
  FReader = std::move(Reader);
  FLast = Last;
}

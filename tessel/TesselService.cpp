// Service methods the stand-in driver composes from the device's commands:
// the firmware upload (begin, pieces, end with the image's CRC-32), and the
// device tables as a whole, written to and read from a file or shown in an
// editor. Reading the tables walks table 1, 2, ... until the device answers
// 93 (no such table); writing them back writes only the fields whose value
// differs from the device's, so that the device's own read-only fields of an
// exported file do not stop an import.

#include <QFile>
#include <QSaveFile>
#include <algorithm>
#include <tuple>
#include <mutex>

#include "common/text/Intl.h"
#include "driver/ResultCodes.h"
#include "tessel/Crc32.h"
#include "tessel/DeviceErrors.h"
#include "tessel/ServiceCommandCodes.h"
#include "tessel/Tessel.h"

using namespace tessel;
using P = TPropertyId;

namespace {

QString Tr(const char* Text) {
  return QString::fromUtf8(_(Text));
}

// A firmware piece: what fits a block after the code, password and offset.
constexpr qsizetype kFirmwarePiece = 240;
constexpr int kFirmwareLoading = 1;
constexpr int kFirmwareFailed = 3;
constexpr int kFirmwareCancelled = 4;

std::mutex& TablesDialogMutex() {
  static std::mutex M;
  return M;
}

TTablesDialog& TablesDialog() {
  static TTablesDialog D;
  return D;
}

QString Quoted(const QString& Text) {
  QString Out = Text;
  Out.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + Out + QLatin1Char('"');
}

}  // namespace

void SetTablesDialog(TTablesDialog Dialog) {
  std::lock_guard<std::mutex> Guard(TablesDialogMutex());
  TablesDialog() = std::move(Dialog);
}

QString TablesFileText(const std::vector<TTableCell>& Cells) {
  QString Out;
  for (const TTableCell& C : Cells) {
    Out += QStringLiteral("%1;%2;%3;%4\n")
               .arg(C.Table)
               .arg(C.Row)
               .arg(C.Field)
               .arg(C.IsText ? Quoted(C.Value) : C.Value);
  }
  return Out;
}

bool ParseTablesFile(const QString& Text, std::vector<TTableCell>& Cells, int& BadLine) {
  Cells.clear();
  const QStringList Lines = Text.split(QLatin1Char('\n'));
  for (int I = 0; I < Lines.size(); ++I) {
    QString Line = Lines[I];
    if (Line.endsWith(QLatin1Char('\r'))) Line.chop(1);
    if (Line.trimmed().isEmpty()) continue;
    BadLine = I + 1;
    const QStringList Head = Line.section(QLatin1Char(';'), 0, 2).split(QLatin1Char(';'));
    const QString Value = Line.section(QLatin1Char(';'), 3);
    if (Head.size() != 3 || Line.count(QLatin1Char(';')) < 3) return false;
    TTableCell C;
    bool Ok[3] = {};
    C.Table = Head[0].trimmed().toInt(&Ok[0]);
    C.Row = Head[1].trimmed().toInt(&Ok[1]);
    C.Field = Head[2].trimmed().toInt(&Ok[2]);
    if (!Ok[0] || !Ok[1] || !Ok[2]) return false;
    if (Value.startsWith(QLatin1Char('"'))) {
      if (Value.size() < 2 || !Value.endsWith(QLatin1Char('"'))) return false;
      QString Inner = Value.mid(1, Value.size() - 2);
      // Inside, a quote stands only doubled.
      if (Inner.count(QLatin1Char('"')) % 2 != 0) return false;
      Inner.replace(QStringLiteral("\"\""), QStringLiteral("\""));
      C.IsText = true;
      C.Value = Inner;
    } else {
      bool Number = false;
      Value.trimmed().toLongLong(&Number);
      if (!Number) return false;
      C.Value = Value.trimmed();
    }
    Cells.push_back(C);
  }
  BadLine = 0;
  return true;
}

bool TTessel::RunServiceMethod(TMethodId Id, int& Code) {
  switch (Id) {
    case TMethodId::UpdateFirmware:
      Code = RunUpdateFirmware();
      return true;
    case TMethodId::ExportTables:
      Code = RunExportTables();
      return true;
    case TMethodId::ImportTables:
      Code = RunImportTables();
      return true;
    case TMethodId::ShowTablesDlg:
      Code = RunShowTablesDlg();
      return true;
    default:
      return false;
  }
}

int TTessel::RunUpdateFirmware() {
  // The status tells this update's progress from its start, never the last one's.
  Store(P::UpdateFirmwareStatus, kFirmwareLoading);
  Store(P::UpdateFirmwareStatusMessage, Tr("Загрузка прошивки"));
  // The progress is shown while the upload runs; a stop asked before the
  // upload began is for this upload too, one asked after it ended is
  // withdrawn with its end.
  FLongCallProgress.store(0);
  struct TDone {
    TTessel* T;
    ~TDone() {
      T->FLongCallProgress.store(-1);
      T->FInterruptLongCall.store(false);
    }
  } Done{this};
  const auto Failed = [this](int Code) {
    Store(P::UpdateFirmwareStatus, kFirmwareFailed);
    Store(P::UpdateFirmwareStatusMessage, Stored(P::ResultCodeDescription).toString());
    return Code;
  };
  QFile File(Stored(P::FileName).toString());
  if (!File.open(QIODevice::ReadOnly)) return Failed(FinishCode(kResultFileNotRead));
  const QByteArray Image = File.readAll();
  const int Password = Stored(P::Password).toInt();
  TAnswer Answer;
  const TCommandDef& Begin = *FindCommand(cmd::kFirmwareBegin);
  TFieldValues Request(Begin.Request);
  Request.Set("Method", Stored(P::UpdateFirmwareMethod).toInt());
  Request.Set("Size", static_cast<qint64>(Image.size()));
  if (const int Code = Exchange(Begin, Password, Request, Answer)) return Failed(Code);
  // The device drops the upload it began: after a failed piece, or on a stop.
  const auto Cancel = [&] {
    TFieldValues None(FindCommand(cmd::kFirmwareCancel)->Request);
    TAnswer Cancelled;
    return Exchange(*FindCommand(cmd::kFirmwareCancel), Password, None, Cancelled);
  };
  const TCommandDef& Block = *FindCommand(cmd::kFirmwareBlock);
  for (qsizetype Offset = 0; Offset < Image.size(); Offset += kFirmwarePiece) {
    if (FInterruptLongCall.load()) {
      const int Code = Cancel();
      // The device's own status says the update was stopped; a cancel the
      // device refused leaves the failure's text.
      if (Code != 0) return Failed(Code);
      Store(P::UpdateFirmwareStatus, kFirmwareCancelled);
      Store(P::UpdateFirmwareStatusMessage, Tr("Обновление прервано"));
      return FinishCode(kResultInterrupted);
    }
    TFieldValues Piece(Block.Request);
    Piece.Set("Offset", static_cast<qint64>(Offset));
    Piece.Set("Data", Image.mid(Offset, kFirmwarePiece));
    if (const int Code = Exchange(Block, Password, Piece, Answer)) {
      // The code of the failed piece is the answer.
      const int Kept = Code;
      const QString Why = Stored(P::ResultCodeDescription).toString();
      Cancel();
      Finish(Kept, Why);
      return Failed(Kept);
    }
    const qsizetype Sent = std::min<qsizetype>(Offset + kFirmwarePiece, Image.size());
    FLongCallProgress.store(static_cast<int>(Sent * 100 / std::max<qsizetype>(1, Image.size())));
  }
  const TCommandDef& End = *FindCommand(cmd::kFirmwareEnd);
  TFieldValues Check(End.Request);
  Check.Set("Crc", static_cast<qint64>(Crc32(Image)));
  if (const int Code = Exchange(End, Password, Check, Answer)) return Failed(Code);
  Store(P::UpdateFirmwareStatus, static_cast<int>(Answer.Fields.UInt("Status")));
  Store(P::UpdateFirmwareStatusMessage, Answer.Fields.Text("Message"));
  return FinishCode(kResultOk);
}

int TTessel::ReadAllTables(std::vector<TTableCell>& Cells) {
  Cells.clear();
  const int Password = Stored(P::Password).toInt();
  const TCommandDef& TableStruct = *FindCommand(cmd::kTableStruct);
  const TCommandDef& FieldStruct = *FindCommand(cmd::kFieldStruct);
  const TCommandDef& Read = *FindCommand(cmd::kReadTable);
  for (int Table = 1; Table <= 255; ++Table) {
    TFieldValues Ask(TableStruct.Request);
    Ask.Set("Table", Table);
    TAnswer Struct;
    if (const int Code = Exchange(TableStruct, Password, Ask, Struct)) {
      if (Code == err::kFieldMissing) break;  // no more tables
      return Code;
    }
    const QString TableName = Struct.Fields.Text("Name");
    const int Rows = static_cast<int>(Struct.Fields.UInt("Rows"));
    const int Fields = static_cast<int>(Struct.Fields.UInt("Fields"));
    for (int Field = 1; Field <= Fields; ++Field) {
      TFieldValues AskField(FieldStruct.Request);
      AskField.Set("Table", Table);
      AskField.Set("Field", Field);
      TAnswer Def;
      if (const int Code = Exchange(FieldStruct, Password, AskField, Def)) return Code;
      for (int Row = 1; Row <= Rows; ++Row) {
        TFieldValues Where(Read.Request);
        Where.Set("Table", Table);
        Where.Set("Row", Row);
        Where.Set("Field", Field);
        TAnswer Value;
        if (const int Code = Exchange(Read, Password, Where, Value)) return Code;
        TTableCell C;
        C.Table = Table;
        C.Row = Row;
        C.Field = Field;
        C.TableName = TableName;
        C.FieldName = Def.Fields.Text("Name");
        C.IsText = Def.Fields.UInt("Type") == 1;
        C.Value = C.IsText ? Value.Fields.Text("Text")
                           : QString::number(static_cast<qint64>(Value.Fields.UInt("Integer")));
        Cells.push_back(C);
      }
    }
  }
  // The cells in the file's order: table, row, field.
  std::stable_sort(Cells.begin(), Cells.end(), [](const TTableCell& A, const TTableCell& B) {
    return std::tie(A.Table, A.Row, A.Field) < std::tie(B.Table, B.Row, B.Field);
  });
  return FinishCode(kResultOk);
}

int TTessel::WriteChangedCells(const std::vector<TTableCell>& Cells) {
  const int Password = Stored(P::Password).toInt();
  const TCommandDef& Read = *FindCommand(cmd::kReadTable);
  const TCommandDef& Write = *FindCommand(cmd::kWriteTable);
  for (const TTableCell& C : Cells) {
    TFieldValues Where(Read.Request);
    Where.Set("Table", C.Table);
    Where.Set("Row", C.Row);
    Where.Set("Field", C.Field);
    TAnswer Current;
    if (const int Code = Exchange(Read, Password, Where, Current)) return Code;
    const QString Now = C.IsText ? Current.Fields.Text("Text")
                                 : QString::number(static_cast<qint64>(Current.Fields.UInt("Integer")));
    if (Now == C.Value) continue;
    TFieldValues Value(Write.Request);
    Value.Set("Table", C.Table);
    Value.Set("Row", C.Row);
    Value.Set("Field", C.Field);
    if (C.IsText) {
      Value.Set("Text", C.Value);
    } else {
      bool Ok = false;
      const qint64 Number = C.Value.toLongLong(&Ok);
      if (!Ok || Number < 0) return FinishCode(kResultBadValue);
      Value.Set("Integer", Number);
    }
    TAnswer Done;
    if (const int Code = Exchange(Write, Password, Value, Done)) return Code;
  }
  return FinishCode(kResultOk);
}

int TTessel::RunExportTables() {
  std::vector<TTableCell> Cells;
  if (const int Code = ReadAllTables(Cells)) return Code;
  QSaveFile File(Stored(P::FileName).toString());
  if (!File.open(QIODevice::WriteOnly) || File.write(TablesFileText(Cells).toUtf8()) < 0 ||
      !File.commit())
    return FinishCode(kResultFileNotWritten);
  return FinishCode(kResultOk);
}

int TTessel::RunImportTables() {
  QFile File(Stored(P::FileName).toString());
  if (!File.open(QIODevice::ReadOnly)) return FinishCode(kResultFileNotRead);
  std::vector<TTableCell> Cells;
  int BadLine = 0;
  // The whole file is read first: a damaged line writes nothing.
  if (!ParseTablesFile(QString::fromUtf8(File.readAll()), Cells, BadLine))
    return Finish(kResultBadValue, Tr("Строка %1 файла таблиц не читается").arg(BadLine));
  return WriteChangedCells(Cells);
}

int TTessel::RunShowTablesDlg() {
  TTablesDialog Show;
  {
    std::lock_guard<std::mutex> Guard(TablesDialogMutex());
    Show = TablesDialog();
  }
  if (!Show) return FinishCode(kResultNoTablesDialog);
  std::vector<TTableCell> Cells;
  if (const int Code = ReadAllTables(Cells)) return Code;
  if (!Show(Cells)) return FinishCode(kResultOk);
  return WriteChangedCells(Cells);
}

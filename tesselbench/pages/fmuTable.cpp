/*
 * Builds the tables page, which addresses one driver table cell through three spin fields. The
 * table, field and row steps are built once and shared by the buttons. Read and write both call
 * GetFieldStruct before touching the value, so FieldType decides how the value is read, converted
 * and shown. The buttons write to the memo memResult; export, import and the tables dialog hand
 * work to the driver.
 */
#include "tesselbench/pages/fmuTable.h"

#include "common/text/Intl.h"
#include "driver/ByName.h"
#include "tesselbench/shell/Dialogs.h"
#include "tesselbench/shell/Driver.h"
#include "tesselbench/shell/TextValues.h"

namespace {

const QString kMemo = QStringLiteral("memResult");

QString Tr(const char* Text) { return QString::fromUtf8(_(Text)); }

// The field description of GetFieldStruct (or ReadTable); Indent goes
// before the name and size lines (the write's "Структура поля:" block).
void AddFieldDescription(TReportText& Report, const QString& Indent = {}) {
  // Indent is applied only to the name and size lines; the type and min/max lines are never
  // indented.
  Report.Add(Indent + QStringLiteral("%1: %2").arg(Tr(N_("Название поля")), Driver()->FieldName()));
  // A true FieldType marks a string field.
  const bool IsString = Driver()->FieldType();
  Report.Add(IsString ? Tr(N_("Тип поля: строка")) : Tr(N_("Тип поля: число")));
  Report.Add(Indent + QStringLiteral("%1: %2").arg(Tr(N_("Размер поля"))).arg(Driver()->FieldSize()));
  // Minimum and maximum are shown only for number fields.
  if (!IsString) {
    Report.Add(QStringLiteral("%1: %2")
                   .arg(Tr(N_("Мин. значение")))
                   .arg(static_cast<quint32>(Driver()->MINValueOfField())));
    Report.Add(QStringLiteral("%1: %2")
                   .arg(Tr(N_("Макс. значение")))
                   .arg(static_cast<quint32>(Driver()->MAXValueOfField())));
  }
}

void ShowValue(TEnginePage& Page) {
  // The field type from the last GetFieldStruct decides which value property is shown.
  Page.SetText("edtValue", Driver()->FieldType()
                               ? Driver()->ValueOfFieldString()
                               : QString::number(Driver()->ValueOfFieldInteger()));
}

TPageSpec TableSpec() {
  TPageSpec Spec;
  Spec.ObjectName = QStringLiteral("fmTable");
  Spec.Caption = N_("Таблицы");
  // The spin ranges bound the addresses the user can enter: table and field 0..255, row 0..65535.
  Spec.Controls = {SpinField("edtTableNumber", N_("Номер таблицы:"), 1, 0, 255),
                   SpinField("edtRowNumber", N_("Номер ряда:"), 1, 0, 65535),
                   SpinField("edtFieldNumber", N_("Номер поля:"), 1, 0, 255),
                   EditField("edtValue", N_("Значение:"),
                             QStringLiteral("0123456789012345678901234567890123456789")),
                   EditField("edtFileName", N_("Имя файла:")),
                   ReportField(kMemo)};
  // These step values are shared by every button that needs the cell address.
  const TStep Table = Set(DRIVER_NAME("TableNumber"), "edtTableNumber", TConv::Int);
  const TStep Field = Set(DRIVER_NAME("FieldNumber"), "edtFieldNumber", TConv::Int);
  const TStep Row = Set(DRIVER_NAME("RowNumber"), "edtRowNumber", TConv::Int);
  Spec.Buttons = {
      Button("btnGetTableStruct", N_("Получить структуру таблицы"))
          .Does({ClearReport(kMemo), Table, Call(DRIVER_NAME("GetTableStruct")),
                 Do([](TEnginePage& Page) {
                   auto& R = Page.ReportOf(kMemo);
                   R.Add(QStringLiteral("%1: %2").arg(Tr(N_("Название таблицы")),
                                                      Driver()->TableName()));
                   R.Add(QStringLiteral("%1: %2")
                             .arg(Tr(N_("Количество рядов: ")))
                             .arg(Driver()->RowNumber()));
                   R.Add(QStringLiteral("%1: %2")
                             .arg(Tr(N_("Количество полей")))
                             .arg(Driver()->FieldNumber()));
                 })}),
      Button("btnGetFieldStruct", N_("Получить структуру поля"))
          .Does({ClearReport(kMemo), Table, Field, Call(DRIVER_NAME("GetFieldStruct")),
                 Do([](TEnginePage& Page) { AddFieldDescription(Page.ReportOf(kMemo)); })}),
      Button("btnReadTable", N_("Прочитать таблицу"))
          .Does({ClearReport(kMemo), Table, Field, Row, Call(DRIVER_NAME("GetFieldStruct")),
                 Call(DRIVER_NAME("ReadTable")), Do([](TEnginePage& Page) {
                   AddFieldDescription(Page.ReportOf(kMemo));
                   ShowValue(Page);
                 })}),
      // The value is written as the field's own type: a number field gets
      // ValueOfFieldInteger, so that a stale integer is never written in its
      // place.
      Button("btnWriteTable", N_("Записать таблицу"))
          .Does({ClearReport(kMemo), Table, Field, Row, Call(DRIVER_NAME("GetFieldStruct")),
                 Do([](TEnginePage& Page) {
                   // The text is checked here, after GetFieldStruct, because the check depends on
                   // the field type.
                   const QString Text = Page.Text("edtValue");
                   if (Driver()->FieldType()) {
                     Driver()->SetValueOfFieldString(Text);
                     return;
                   }
                   bool Ok = false;
                   const qint64 Value = Text.trimmed().toLongLong(&Ok);
                   // Accepts 0..4294967296 exclusive after trimming. For example, " 42 " is
                   // accepted, while "-1", "4294967296" and "abc" throw. Throwing ends the chain
                   // before WriteTable is called.
                   if (!Ok || Value < 0 || Value > 0xFFFFFFFFLL)
                     throw EUserError(Tr(N_("Некорректное значение в поле")) + QStringLiteral(" \"") +
                                    Tr(N_("Значение:")) + QLatin1Char('"'));
                   Driver()->SetValueOfFieldInteger(Value);
                 }),
                 Call(DRIVER_NAME("WriteTable")), Call(DRIVER_NAME("ReadTable")),
                 Do([](TEnginePage& Page) {
                   auto& R = Page.ReportOf(kMemo);
                   R.Add(Tr(N_("Структура поля")) + QLatin1Char(':'));
                   AddFieldDescription(R, QStringLiteral("    "));
                   ShowValue(Page);
                 })}),
      Button("btnInitTable", N_("Инициализировать таблицы"))
          .Does({Confirm(N_("Вы уверены?"), N_("Инициализировать таблицы")),
                 Call(DRIVER_NAME("InitTable"))}),
      Button("btnFileName", "...")
          .Beside(QStringLiteral("edtFileName"))
          .WithoutProtocol()
          .Running([](TEnginePage& Page) {
            // A cancelled dialog returns an empty name, and the field then keeps its text.
            const QString Name = Dialogs().SaveFileNameAs(
                &Page, Tr(N_("CSV (*.csv);;Все файлы (*)")), Page.Text("edtFileName"));
            if (!Name.isEmpty()) Page.SetText("edtFileName", Name);
          }),
      Button("btnShowTablesDlg", N_("Редактирование таблиц..."))
          .Does({SetFromHelper(DRIVER_NAME("ParentWnd"),
                               [](TEnginePage& Page) -> QVariant {
                                 // The driver receives the native id of the page's top-level
                                 // window, passed as a 64-bit integer.
                                 return static_cast<qlonglong>(Page.window()->internalWinId());
                               }),
                 Call(DRIVER_NAME("ShowTablesDlg"))}),
      Button("btnExportTables", N_("Сохранить таблицы в файл"))
          .Does({Set(DRIVER_NAME("FileName"), "edtFileName", TConv::Text),
                 Call(DRIVER_NAME("ExportTables"))}),
      Button("btnImportTables", N_("Загрузить таблицы из файла"))
          .Does({Set(DRIVER_NAME("FileName"), "edtFileName", TConv::Text),
                 Call(DRIVER_NAME("ImportTables"))})};
  return Spec;
}

}  // namespace

// Only hands the spec to TEnginePage.
TfmTable::TfmTable(QWidget* Parent) : TEnginePage(TableSpec(), Parent) {}

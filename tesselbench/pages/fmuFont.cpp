/*
 * Builds the "Шрифты" page as a spec: a font-number spin box, a note and a three-column report
 * memo, plus buttons whose step lists set driver properties by name, call driver methods and write
 * the results into that memo. The metric buttons set FontType, call GetFontMetrics and report what
 * it left in the driver. The all-fonts button first reads the font count through font 1 and then
 * walks every font number from 1 up to that count. Both load buttons share LoadFontSteps and
 * differ only in where the file name comes from.
 */
#include "tesselbench/pages/fmuFont.h"

#include <QCoreApplication>
#include <QDir>

#include "common/text/Intl.h"
#include "driver/ByName.h"
#include "tesselbench/pages/PrintTexts.h"
#include "tesselbench/shell/Dialogs.h"
#include "tesselbench/shell/Driver.h"
#include "tesselbench/shell/TextValues.h"

namespace {

// ReportField, ClearReport and Memo all find the report control by this one name.
const QString kMemo = QStringLiteral("memFont");
// Used both as the label width in AddValue and as each of the three report column widths.
constexpr int kWidth = 24;

// Translates at run time the ids that N_ only marks for extraction.
QString Tr(const char* Id) {
  return QString::fromUtf8(_(Id));
}

TReportText& Memo(TEnginePage& P) {
  return P.ReportOf(kMemo);
}

// One report row: the translated label padded to kWidth, then the number.
void AddValue(TEnginePage& P, const char* Label, qint64 Value) {
  Memo(P).AddValue(Tr(Label), QString::number(Value), kWidth);
}

// The three sizes and, for a width above 0, the characters in a line.
void AddSizes(TEnginePage& P) {
  // Reads what the last GetFontMetrics left in the driver, so every caller runs it right after
  // that call.
  IDriver& D = Driver().Instance();
  AddValue(P, N_("Ширина печати в точках"), D.PrintWidth());
  AddValue(P, N_("Ширина символа в точках"), D.CharWidth());
  AddValue(P, N_("Высота символа в точках"), D.CharHeight());
}

void AddCharsInLine(TEnginePage& P) {
  IDriver& D = Driver().Instance();
  // The guard keeps a zero width from dividing by zero; integer division drops the rest, so a
  // print width of 576 and a character width of 13 give 44.
  if (D.CharWidth() > 0) AddValue(P, N_("Символов в строке"), D.PrintWidth() / D.CharWidth());
}

// Loads a font file: the memo says so before, and tells the outcome after.
std::vector<TStep> LoadFontSteps(std::function<QString(TEnginePage&)> File) {
  // An empty name, such as a cancelled dialog, throws EAbort before the memo is cleared or
  // LoadFont is called.
  return {SetFromHelper(DRIVER_NAME("FileName"),
                        [File](TEnginePage& P) -> QVariant {
                          const QString Name = File(P);
                          if (Name.isEmpty()) throw EAbort();
                          return Name;
                        }),
          ClearReport(kMemo), Do([](TEnginePage& P) {
            Memo(P).Add(Tr("Загрузка шрифта..."));
            // Pushes the "loading" line into the memo before LoadFont runs.
            P.FlushReports();
          }),
          CallUnchecked(DRIVER_NAME("LoadFont")), Do([](TEnginePage& P) {
            const int Code = Driver()->ResultCode();
            Memo(P).Add(Code == 0 ? Tr("Шрифт загружен") : Tr("Ошибка загрузки шрифта"));
            Check(Code);
          })};
}

// "0x%.2x " and the characters of the codes 16·i ... 16·i + 15.
QString SampleLine(int I) {
  // Lower-case hex padded to two digits: I = 10 gives "0xa0 " followed by the characters of codes
  // 160 to 175.
  QString Line = QStringLiteral("0x%1 ").arg(16 * I, 2, 16, QLatin1Char('0'));
  for (int Code = 16 * I; Code < 16 * I + 16; ++Code) Line += DeviceCharacter(Code);
  return Line;
}

TPageSpec FontSpec() {
  TPageSpec Spec;
  Spec.ObjectName = QStringLiteral("fmFont");
  Spec.Caption = N_("Шрифты");
  // All three report columns use kWidth.
  Spec.Controls = {
      SpinField("edtFontNumber", N_("Номер шрифта:"), 1, 1, 255),
      NoteField({.Name = "lblUserFont", .Text = N_("* Пользовательский шрифт имеет номер 9")}),
      ReportField(kMemo, {kWidth, kWidth, kWidth}),
  };
  Spec.Buttons = {
      Button("btnGetFontMetrics", N_("Параметры шрифта"))
          .Does({ClearReport(kMemo), Set(DRIVER_NAME("FontType"), "edtFontNumber", TConv::Int),
                 Call(DRIVER_NAME("GetFontMetrics")), Do([](TEnginePage& P) {
                   // A blank line sets the new block apart.
                   Memo(P).Add(QString());
                   AddSizes(P);
                   AddValue(P, N_("Количество шрифтов"), Driver()->FontCount());
                   AddCharsInLine(P);
                 })}),
      Button("btnGetFontsMetrics", N_("Параметры шрифтов"))
          .Does({ClearReport(kMemo), SetConst(DRIVER_NAME("FontType"), 1),
                 Call(DRIVER_NAME("GetFontMetrics")), Do([](TEnginePage& P) {
                   // FontType was set to 1 first, so the count comes from font 1's metrics and
                   // bounds the loop below.
                   AddValue(P, N_("Количество шрифтов"), Driver()->FontCount());
                 }),
                 Loop([](TEnginePage&) { return 1; },
                      [](TEnginePage&) { return Driver()->FontCount(); },
                      {SetLoopIndex(DRIVER_NAME("FontType")), Call(DRIVER_NAME("GetFontMetrics")),
                       Do([](TEnginePage& P) {
                         Memo(P).Add(QString());
                         // The loop index is the font number being reported.
                         AddValue(P, N_("Номер шрифта"), P.LoopIndex());
                         AddSizes(P);
                         AddCharsInLine(P);
                       })})
                     .EndingOnFailure()}),
      Button("btnTestPrint", N_("Пробная печать"))
          .Does({Set(DRIVER_NAME("FontType"), "edtFontNumber", TConv::Int),
                 SetFrom(DRIVER_NAME("StringForPrinting"),
                         [](TEnginePage& P) -> QVariant {
                           // A heading such as "Шрифт 9", built from the spin box value.
                           return QStringLiteral("%1 %2").arg(
                               Tr("Шрифт"),
                               QString::number(P.IntValue(QStringLiteral("edtFontNumber"))));
                         }),
                 Call(DRIVER_NAME("PrintStringWithFont")),
                 Loop(0, 15,
                      {SetFromHelper(
                           DRIVER_NAME("StringForPrinting"),
                           [](TEnginePage& P) -> QVariant { return SampleLine(P.LoopIndex()); }),
                       Call(DRIVER_NAME("PrintStringWithFont"))}),
                 SetConst(DRIVER_NAME("StringQuantity"), 15), Call(DRIVER_NAME("FeedDocument"))}),
      Button("btnLoadFont", N_("Загрузить шрифт...*")).Does(LoadFontSteps([](TEnginePage& P) {
        // A cancelled dialog gives an empty name, which LoadFontSteps turns into EAbort.
        return Dialogs().OpenFileName(&P, Tr("Шрифты (*.spf);;Все файлы (*)"));
      })),
      Button("btnLoadSmallFont", N_("Загрузить мелкий шрифт")).Does(LoadFontSteps([](TEnginePage&) {
        // Looks in a Fonts folder beside the program's directory; cleanPath resolves the "..".
        return QDir::cleanPath(QCoreApplication::applicationDirPath() +
                               QStringLiteral("/../Fonts/font_9.spf"));
      })),
      Button("btnReadFontHash", N_("Прочитать хэш шрифта"))
          .Does({ClearReport(kMemo), Call(DRIVER_NAME("ReadFontHash")),
                 Do([](TEnginePage& P) { Memo(P).Add(Driver()->FontHashHex()); })}),
      Button("btnResetFont", N_("Сбросить шрифт")).Does({Call(DRIVER_NAME("ResetFont"))}),
  };
  // The buttons are laid out in a single column.
  Spec.ButtonColumns = 1;
  return Spec;
}

}  // namespace

// Each page builds its own spec when it is constructed.
TfmFont::TfmFont(QWidget* Parent) : TEnginePage(FontSpec(), Parent) {}

#pragma once
// What the printing pages show and print, free of widgets: a memo's lines,
// the code-page tables of "Кодировки" and "Шрифты", the Armenian sample, the
// print speed figure; and the steps and file actions the pages share.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "tesselbench/shell/PageEngine.h"

// The lines of a memo's text as the user sees them: none for an empty text,
// and no extra empty line after a final line break.
QStringList MemoLines(const QString& Text);

// The sample text of the "Текст" memo: 14 lines of Russian verse.
QString DefaultPrintText();

// 16 lines "0x%.2x " and the characters 16·i ... 16·i + 15 of the device's
// code page (Windows-1251); a control character (and a code the page does
// not define) appears as its reference "&#13;", so that the memo holds no
// NUL, CR or LF.
QStringList CodePageLines();
// 32 lines "0x%.2x " and eight references "&#%d;" for the codes 8·i ... 8·i + 7.
QStringList DeviceCodePageLines();
// U+0530 ... U+058F in lines of eight, each "0x%.4X: " and its characters.
QStringList ArmenianLines();
// The character of one code of the device's code page, or its reference.
QString DeviceCharacter(int Code);
// The character the driver sends to the device as the byte Code itself, for
// printing: the code page's character, the control code as it is (0-31,
// 127), U+0098 for the byte the code page leaves undefined (152).
QString DevicePrintCharacter(int Code);

// "Печать реквизитов" tries every number whatever each answers; the first
// failure is kept and reported once all are tried, so that neither a stop
// at the first refusal nor the last number's success hides it.
class TFirstFailure {
 public:
  void Reset() { *this = TFirstFailure(); }
  // Keeps Number's result when it is the first that failed.
  void Note(int Number, int Code, const QString& Description);
  bool Failed() const { return FCode != 0; }
  // "Реквизит %1 не напечатан: (%2) %3" with the number, code and
  // description of the first failure; empty when none failed.
  QString Text() const;

 private:
  int FNumber = 0;
  int FCode = 0;
  QString FDescription;
};

// Lines per second as "%.3f"; empty while no time has been measured.
QString PrintSpeedText(qint64 Lines, qint64 ElapsedNs);

// The ribbon boxes into their properties: "Чековая лента", "Контрольная
// лента", "ПД", "Переносить строки", "Отложенная печать", and "Слип-чек"
// when asked. Boxes the page lacks are left out (Names: those it has).
std::vector<TStep> RibbonSteps(const std::vector<QString>& Names);

// The memo's lines printed one by one with PrintStringWithFont (its font
// set before); an empty memo prints nothing.
TStep PrintMemoLines(const QString& Memo);
// "Количество строк:" (edtLineCount) kept to the memo's line count.
void ShowMemoLineCount(TEnginePage& Page, const QString& Memo);

// The text of a file loaded into a memo: UTF-8 of at most kMemoFileLimit
// bytes, line ends as they stand. Anything else is refused (empty result)
// with the reason in Why, so a binary or huge file never lands in a memo.
inline constexpr qint64 kMemoFileLimit = 1024 * 1024;
std::optional<QString> MemoTextOfFile(const QByteArray& Bytes, QString& Why);

// "Открыть файл"/"Загрузить" and "Сохранить" of a memo: text files. A file
// that cannot be read or is refused leaves the memo as it was.
void LoadMemoFromFile(TEnginePage& Page, const QString& Memo);
void SaveMemoToFile(TEnginePage& Page, const QString& Memo);

// The first Width characters of "0123456789" repeated to 110 characters.
QString FontTestDigits(int Width);

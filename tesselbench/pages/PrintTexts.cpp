/*
 * Builds the texts the printing pages show and print, and the file and driver steps they share.
 * Memo text is split into lines by MemoLines, which the line count, the line-by-line print loop
 * and the speed figure all rely on. Code-page tables come from DeviceCharacter, which turns a
 * Windows-1251 byte into its character or into a "&#n;" reference. Memo files pass through
 * MemoTextOfFile before they reach a memo, so a refused file leaves the memo unchanged.
 * TFirstFailure keeps only the first failed number of a print run.
 */
#include "tesselbench/pages/PrintTexts.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <algorithm>

#include "common/text/CodePage.h"
#include "common/text/Intl.h"
#include "driver/ByName.h"
#include "tesselbench/shell/Dialogs.h"
#include "tesselbench/shell/TextValues.h"

namespace {

// The message id passed through the translation lookup and read as UTF-8.
QString Tr(const char* Id) {
  return QString::fromUtf8(_(Id));
}

QString TextFilter() {
  return Tr("Текстовые файлы (*.txt);;Все файлы (*)");
}

// Two lowercase hex digits and a space, e.g. 160 gives "0xa0 ".
QString Hex2(int Code) {
  return QStringLiteral("0x%1 ").arg(Code, 2, 16, QLatin1Char('0'));
}

}  // namespace

QStringList MemoLines(const QString& Text) {
  if (Text.isEmpty()) return {};
  QStringList Lines = Text.split(QLatin1Char('\n'));
  // Splitting "a\nb\n" gives "a", "b", "" and the trailing empty item is dropped; a lone "\n"
  // keeps one empty line, since only a list longer than one is trimmed.
  if (Lines.size() > 1 && Lines.back().isEmpty()) Lines.removeLast();
  return Lines;
}

QString DefaultPrintText() {
  return QStringLiteral(
      "Мороз и солнце; день чудесный!\n"
      "Еще ты дремлешь, друг прелестный —\n"
      "Пора, красавица, проснись:\n"
      "Открой сомкнуты негой взоры\n"
      "Навстречу северной Авроры,\n"
      "Звездою севера явись!\n"
      "Вечор, ты помнишь, вьюга злилась,\n"
      "На мутном небе мгла носилась;\n"
      "Луна, как бледное пятно,\n"
      "Сквозь тучи мрачные желтела,\n"
      "И ты печальная сидела —\n"
      "А нынче... погляди в окно:\n"
      "Под голубыми небесами\n"
      "Великолепными коврами,");
}

QString DeviceCharacter(int Code) {
  // Codes 0x80..0xFF become negative chars here, but the byte stored is the same.
  const std::string Byte(1, static_cast<char>(Code));
  const QString C = QString::fromStdString(varkon::Cp1251ToUtf8(Byte));
  // A converted byte counts as defined only as one UTF-16 unit that is not a "?" substitute; '?'
  // itself (0x3F) is let through.
  const bool Defined = C.size() == 1 && (C[0] != QLatin1Char('?') || Code == '?');
  // Code 13 is below 0x20 and gives "&#13;"; 0x7F and non-printable results give a reference too.
  if (Code < 0x20 || Code == 0x7F || !Defined || !C[0].isPrint()) {
    return QStringLiteral("&#%1;").arg(Code);
  }
  return C;
}

void TFirstFailure::Note(int Number, int Code, const QString& Description) {
  // Code 0 is a success and is ignored; once a failure is held, later failures cannot replace it.
  if (Code == 0 || FCode != 0) return;
  FNumber = Number;
  FCode = Code;
  FDescription = Description;
}

QString TFirstFailure::Text() const {
  if (FCode == 0) return {};
  return QString::fromUtf8(_("Реквизит %1 не напечатан: (%2) %3"))
      .arg(FNumber)
      .arg(FCode)
      .arg(FDescription);
}

QString DevicePrintCharacter(int Code) {
  const QString C = DeviceCharacter(Code);
  // A reference becomes the UTF-16 unit of the same number, so 13 gives CR itself and 152 gives
  // U+0098, while printable codes keep their Windows-1251 character.
  return C.startsWith(QLatin1String("&#")) ? QString(QChar(static_cast<char16_t>(Code))) : C;
}

QStringList CodePageLines() {
  QStringList Lines;
  // Sixteen rows of sixteen codes each cover 0..255.
  for (int I = 0; I < 16; ++I) {
    QString Line = Hex2(16 * I);
    for (int Code = 16 * I; Code < 16 * I + 16; ++Code) Line += DeviceCharacter(Code);
    Lines << Line;
  }
  return Lines;
}

QStringList DeviceCodePageLines() {
  QStringList Lines;
  for (int I = 0; I < 32; ++I) {
    QString Line = Hex2(8 * I);
    // Every code is a reference here, whatever its character, so the device's own glyph is printed
    // rather than a converted one.
    for (int Code = 8 * I; Code < 8 * I + 8; ++Code) Line += QStringLiteral("&#%1;").arg(Code);
    Lines << Line;
  }
  return Lines;
}

QStringList ArmenianLines() {
  QStringList Lines;
  // Twelve rows of eight code points, from U+0530 to U+058F.
  for (char32_t First = 0x0530; First < 0x0590; First += 8) {
    // The start code point in four uppercase hex digits, e.g. "0x0538: ".
    QString Line = QStringLiteral("0x%1: ").arg(QString::number(static_cast<uint>(First), 16)
                                                    .toUpper()
                                                    .rightJustified(4, QLatin1Char('0')));
    for (char32_t C = First; C < First + 8; ++C) Line += QString::fromUcs4(&C, 1);
    Lines << Line;
  }
  return Lines;
}

QString PrintSpeedText(qint64 Lines, qint64 ElapsedNs) {
  // No rate is shown until some time has elapsed, which also avoids dividing by zero.
  if (ElapsedNs <= 0) return {};
  // For example, 50 lines in 2 000 000 000 ns give "25.000".
  return QString::number(static_cast<double>(Lines) * 1e9 / static_cast<double>(ElapsedNs), 'f', 3);
}

std::vector<TStep> RibbonSteps(const std::vector<QString>& Names) {
  static const std::pair<const char*, const char*> Boxes[] = {
      {"chbReceiptRibbon", DRIVER_NAME("UseReceiptRibbon")},
      {"chbJournalRibbon", DRIVER_NAME("UseJournalRibbon")},
      {"chbSlipDocument", DRIVER_NAME("UseSlipDocument")},
      {"chbCarryStrings", DRIVER_NAME("CarryStrings")},
      {"chbDelayedPrint", DRIVER_NAME("DelayedPrint")},
      {"chbSlipCheck", DRIVER_NAME("UseSlipCheck")},
  };
  std::vector<TStep> Steps;
  // Steps follow the order of this table, not the order of Names; a box found in Names gets one
  // Set step pairing it with its property, using TConv::Bool.
  for (const auto& [Box, Property] : Boxes) {
    if (std::find(Names.begin(), Names.end(), QString::fromLatin1(Box)) == Names.end()) continue;
    Steps.push_back(Set(Property, QString::fromLatin1(Box), TConv::Bool));
  }
  return Steps;
}

TStep PrintMemoLines(const QString& Memo) {
  // The loop's bounds run from 0 to the line count minus one, so an empty memo gives -1.
  return Loop([](TEnginePage&) { return 0; },
              [Memo](TEnginePage& P) { return static_cast<int>(MemoLines(P.Text(Memo)).size()) - 1; },
              {SetFromHelper(DRIVER_NAME("StringForPrinting"),
                             [Memo](TEnginePage& P) -> QVariant {
                               // The memo is read again for each line, and QStringList::value
                               // gives an empty string for an index past the end.
                               return MemoLines(P.Text(Memo)).value(P.LoopIndex());
                             }),
               Call(DRIVER_NAME("PrintStringWithFont"))});
}

void ShowMemoLineCount(TEnginePage& Page, const QString& Memo) {
  Page.SetText(QStringLiteral("edtLineCount"), QString::number(MemoLines(Page.Text(Memo)).size()));
}

void LoadMemoFromFile(TEnginePage& Page, const QString& Memo) {
  const QString Name = Dialogs().OpenFileName(&Page, TextFilter());
  // An empty name means the dialog was cancelled, and the memo is left alone.
  if (Name.isEmpty()) return;
  QFile File(Name);
  if (!File.open(QIODevice::ReadOnly | QIODevice::Text)) {
    throw EUserError(Tr("Не удалось прочитать файл \"%1\": %2").arg(Name, File.errorString()));
  }
  // One byte past the limit tells a file that is too large.
  const QByteArray Bytes = File.read(kMemoFileLimit + 1);
  // A read error is checked apart from the open, since read alone does not raise one.
  if (File.error() != QFileDevice::NoError) {
    throw EUserError(Tr("Не удалось прочитать файл \"%1\": %2").arg(Name, File.errorString()));
  }
  QString Why;
  const std::optional<QString> Text = MemoTextOfFile(Bytes, Why);
  if (!Text) throw EUserError(Tr("Файл \"%1\" не загружен: %2").arg(Name, Why));
  // Only a text that passed MemoTextOfFile replaces the memo's contents.
  Page.SetText(Memo, *Text);
}

std::optional<QString> MemoTextOfFile(const QByteArray& Bytes, QString& Why) {
  // Bytes holds at most kMemoFileLimit + 1 bytes, so one extra byte shows the file was larger.
  if (Bytes.size() > kMemoFileLimit) {
    Why = Tr("файл больше %1 байт").arg(kMemoFileLimit);
    return std::nullopt;
  }
  // Stateless: a character cut short at the end is an error, not held back.
  QStringDecoder Decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString Text = Decoder.decode(Bytes);
  // Any invalid or truncated UTF-8 sequence refuses the whole file rather than putting replacement
  // characters into the memo.
  if (Decoder.hasError()) {
    Why = Tr("это не текст в кодировке UTF-8");
    return std::nullopt;
  }
  return Text;
}

void SaveMemoToFile(TEnginePage& Page, const QString& Memo) {
  const QString Name = Dialogs().SaveFileNameAs(&Page, TextFilter(), QStringLiteral("text.txt"));
  if (Name.isEmpty()) return;
  // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed save
  // keeps the old file.
  QSaveFile File(Name);
  // Open, write and commit short-circuit, so the first failure decides the message; Text mode
  // writes the platform's line ends.
  if (!File.open(QIODevice::WriteOnly | QIODevice::Text) ||
      File.write(Page.Text(Memo).toUtf8()) < 0 || !File.commit()) {
    throw EUserError(Tr("Не удалось записать файл \"%1\": %2").arg(Name, File.errorString()));
  }
}

QString FontTestDigits(int Width) {
  QString Digits;
  while (Digits.size() < 110) Digits += QStringLiteral("0123456789");
  // A width of 25 gives "0123456789012345678901234"; a negative width gives an empty string and
  // anything over 110 gives all 110 digits.
  return Digits.left(std::clamp(Width, 0, 110));
}

/*
 * Drives the Kintal terminal through IDriver calls and plain Qt file access, returning driver
 * result codes where 0 is success. Reading a receipt and signing a text both start with one driver
 * call and then repeat a per-line or per-block call. The first nonzero code ends the sequence and
 * is returned.
 */
#include "tesselbench/payments/Kintal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/file.h>

#include "common/text/CodePage.h"
#include "common/text/Intl.h"
#include "driver/ResultCodes.h"

QStringList KintalTextBlocks(const QString& Text) {
  QStringList Blocks;
  qsizetype Pos = 0;
  while (Pos < Text.size()) {
    qsizetype Length = std::min<qsizetype>(kKintalBlockChars, Text.size() - Pos);
    // When the cut would split a surrogate pair, the block gives one character to the next. For
    // example, a high surrogate at index 244 moves on, leaving this block 244 long. The last block
    // is never shortened.
    if (Pos + Length < Text.size() && Text[Pos + Length - 1].isHighSurrogate()) --Length;
    Blocks << Text.mid(Pos, Length);
    Pos += Length;
  }
  return Blocks;
}

QString KintalLineText(const QByteArray& Data) {
  return QString::fromStdString(varkon::Cp1251ToUtf8(Data.toStdString()));
}

int ReadWholeKintalReceipt(IDriver& Driver, QStringList& Lines) {
  Lines.clear();
  if (const int Code = Driver.ReadLastReceipt()) return Code;
  int Code = 0;
  // Reaching the line cap ends the loop with Code still 0 from the last read, so a capped read
  // returns success with 10000 lines.
  while (Lines.size() < kMaxKintalReceiptLines && (Code = Driver.ReadLastReceiptLine()) == 0)
    Lines << KintalLineText(Driver.LineData());
  // The terminal ends its receipt with "no more data": the receipt is whole,
  // and the result is cleared so that the read shows as the success it is.
  // Any other code is a failure in the middle: the lines read so far are
  // not the whole receipt.
  if (Code == kResultEndOfData) {
    Driver.ClearResult();
    return 0;
  }
  return Code;
}

QString KintalReceiptFileName() {
  QString Data = qEnvironmentVariable("XDG_DATA_HOME");
  // Follows the XDG default when the variable is unset or empty.
  if (Data.isEmpty()) Data = QDir::homePath() + QStringLiteral("/.local/share");
  return Data + QStringLiteral("/Varkon/Receipt.txt");
}

bool AppendKintalReceipt(const QString& FileName, const QString& Text, QString& Why) {
  const auto Fail = [&](const QString& Reason) {
    Why = QString::fromUtf8(_("Не удалось дописать чек в файл «%1»: %2")).arg(FileName, Reason);
    return false;
  };
  // The result is not checked; a folder that cannot be made shows up as the open failure below.
  QDir().mkpath(QFileInfo(FileName).path());
  QFile File(FileName);
  // ReadWrite creates a missing file and allows resize to undo a failed write. The lock lasts
  // until File closes on return.
  if (!File.open(QIODevice::ReadWrite)) return Fail(File.errorString());
  // Other writers wait their turn: no two receipts are interleaved.
  if (flock(File.handle(), LOCK_EX) != 0) return Fail(QString::fromLocal8Bit(strerror(errno)));
  // The size is taken after the lock, so it includes any receipt another writer finished
  // meanwhile.
  const qint64 Before = File.size();
  QByteArray Bytes = Text.toUtf8();
  if (!Bytes.endsWith('\n')) Bytes += '\n';
  if (!File.seek(Before) || File.write(Bytes) != Bytes.size() || !File.flush()) {
    const QString Reason = File.errorString();
    File.resize(Before);  // nothing half-written stays
    return Fail(Reason);
  }
  return true;
}

int SignKintalText(IDriver& Driver, const QString& Text, int& KPK) {
  KPK = 0;
  if (const int Code = Driver.KintalClearBuffer()) return Code;
  const QStringList Blocks = KintalTextBlocks(Text);
  for (int N = 0; N < Blocks.size(); ++N) {
    Driver.SetTextBlockNumber(N);
    Driver.SetTextBlock(Blocks[N]);
    if (const int Code = Driver.KintalAddTextBlock()) return Code;
  }
  // After the blocks, TextBlockNumber is set to their count, for example 3 for a 600-character
  // text (245 + 245 + 110).
  Driver.SetTextBlockNumber(static_cast<int>(Blocks.size()));
  if (const int Code = Driver.KintalCreateMac()) return Code;
  KPK = Driver.KPKNumber();
  return 0;
}

int KintalReceiptStep(IDriver& Driver, TKintalStep Step, QStringList& Lines) {
  // Lines is cleared before the call, so a failed step returns no lines. The operator line is
  // added for all three steps.
  Lines.clear();
  const int Code = Step == TKintalStep::Receipt ? Driver.ReadLastReceipt()
                   : Step == TKintalStep::Line  ? Driver.ReadLastReceiptLine()
                                                : Driver.ReadLastReceiptMac();
  if (Code) return Code;
  Lines << QStringLiteral(" %1: %2")
               .arg(QString::fromUtf8(_("Номер оператора")))
               .arg(Driver.OperatorNumber());
  if (Step == TKintalStep::Line)
    Lines << QStringLiteral(" %1: %2")
                 .arg(QString::fromUtf8(_("Данные")), KintalLineText(Driver.LineData()));
  if (Step == TKintalStep::Mac)
    Lines << QStringLiteral(" %1: %2")
                 .arg(QString::fromUtf8(_("Номер КПК")))
                 .arg(Driver.KPKNumber());
  return 0;
}

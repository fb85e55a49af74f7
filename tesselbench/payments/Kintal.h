#pragma once
// The Kintal terminal pages' logic, free of widgets: reading the terminal's
// last receipt, appending it to "Receipt.txt", and signing a text in blocks.

#include <QString>
#include <QStringList>
#include <vector>

#include "driver/IDriver.h"

// Characters a text block carries.
constexpr int kKintalBlockChars = 245;
// Lines a receipt read takes at most: a terminal that never reports the end
// of its receipt does not hold the page for ever.
constexpr int kMaxKintalReceiptLines = 10000;

// The text in blocks of 245 characters, the last one shorter; a character
// outside the basic plane is never cut in two.
QStringList KintalTextBlocks(const QString& Text);

// "Запрос всего чека": ReadLastReceipt, then ReadLastReceiptLine while it
// succeeds (at most kMaxKintalReceiptLines), each LineData a line. The
// terminal's "no more data" ends the receipt (the result cleared, 0); any
// other failure is returned, the lines read so far kept.
int ReadWholeKintalReceipt(IDriver& Driver, QStringList& Lines);
// LineData of a receipt line as text (the terminal sends Windows-1251).
QString KintalLineText(const QByteArray& Data);

// "Receipt.txt" in the user's data folder ($XDG_DATA_HOME/Varkon).
QString KintalReceiptFileName();
// Appends the text (and a line break when it lacks one) to the file, made
// when missing, in UTF-8, holding an exclusive lock while writing so that
// no other writer interleaves; a write that fails leaves the file as it was.
// False and the reason (translated) on failure.
bool AppendKintalReceipt(const QString& FileName, const QString& Text, QString& Why);

// "Получить КПК" of "Подпись текста": KintalClearBuffer, every block as
// TextBlockNumber n and TextBlock, then KintalCreateMac with the number of
// blocks; KPK is KPKNumber. All checked.
int SignKintalText(IDriver& Driver, const QString& Text, int& KPK);

// The single-step buttons of "Чек": "Запрос последнего чека"
// (ReadLastReceipt), "Запрос строки" (ReadLastReceiptLine) and "Запрос кода
// чека" (ReadLastReceiptMac); after success the memo lines they show: the
// operator (" Номер оператора: %d"), the line's data (" Данные: %s") and the
// receipt's MAC (" Номер КПК: %d").
enum class TKintalStep { Receipt, Line, Mac };
int KintalReceiptStep(IDriver& Driver, TKintalStep Step, QStringList& Lines);

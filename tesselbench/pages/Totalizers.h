#pragma once
// What the register pages know about the KKT's registers, free of widgets:
// which operation registers form 32-bit counters stored in two 16-bit
// halves, how such a pair adds up, and which extended cash registers hold
// counts instead of money.

#include <QtGlobal>

#include "driver/Money.h"

// The total of a pair, low word first: (high x 65536) OR low, both halves
// taken as unsigned 16-bit values and the result unsigned, so that a high
// word of 0x8000 and above stays positive.
quint32 PairTotal(qint64 Low, qint64 High);

// The part an operation register plays in a 32-bit pair: on FN models
// (185, 186), (196, 197), (198, 199); on others (185, 186), (195, 196),
// (197, 198).
enum class TPairRole { None, Low, High };
TPairRole PairRoleOf(int Register, bool FnModel);

// Extended cash registers (4096 ... 4490) that hold counts, shown as whole
// numbers.
bool IsCountCashRegister(int Register);

// An operation register's count as the amount AmountToStr shows: the count
// taken as whole roubles ("12" or "12.00").
TMoney WholeAmount(qint64 Count);

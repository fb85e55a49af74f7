#pragma once
// The rules of the status and fiscalization pages that need no widgets: the
// taxpayer number's length, the question about the marking-code checking
// service (OSU), the reasons of a re-registration as an unsigned mask, the
// driver time-out raised for a report, the minimisation mask, and the
// answers of the key update.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <span>

#include "tesselbench/fn/FnReport.h"

class IDriver;

// The INN type list: 0 an individual entrepreneur (12 digits), 1 a legal
// entity (10 digits).
int InnLengthOfType(int InnType);
// Raises EUserError "Длина ИНН должна быть 12 символов" (or 10) when the
// text has another length.
void CheckInnLength(const QString& Inn, int InnType);

// The three check boxes that need the OSU: public catering (WorkMode bit 6),
// wholesale (WorkMode bit 7), vending machine (WorkModeEx bit 7).
bool NeedsOsu(int WorkMode, int WorkModeEx);

enum class TOsuQuestion {
  None,      // go on without a question
  Firmware,  // the firmware lacks the parameters: ask
  NoOsu,     // the FN lacks the OSU: ask
  Failed,    // the query failed: the handler ends with its code
};
// What to do after FNGetOSUSupportStatus answered Code (and, when 0, Status).
// A failure other than 51 and 55 leaves the status unread: it is a failure,
// never a status.
TOsuQuestion OsuQuestionOf(int Code, int Status);
QString OsuQuestionText(TOsuQuestion Question);  // translated

// The reasons of a re-registration typed as a decimal mask: 0..0xFFFFFFFF,
// bit 31 included; anything else raises EUserError.
std::uint32_t ParseReasonCodeEx(const QString& Text);

// Raises the driver's Timeout to at least Floor for the life of the object
// and puts the old value back when it ends, also after a failure.
class TTimeoutRaise {
 public:
  TTimeoutRaise(IDriver& Driver, int Floor);
  ~TTimeoutRaise();
  TTimeoutRaise(const TTimeoutRaise&) = delete;
  TTimeoutRaise& operator=(const TTimeoutRaise&) = delete;

 private:
  IDriver& FDriver;
  int FSaved;
};

// The minimisation mask (table 17, row 1, field 28): the check boxes of the
// page by bit and caption.
std::span<const TBitText> MinimizeBits();
// The bits the page shows.
std::uint32_t MinimizeShownMask();
// The value to write: the page's boxes for the bits it shows, the bits it
// does not show as the device holds them.
std::uint32_t MergeMask(std::uint32_t Stored, std::uint32_t Checked, std::uint32_t Shown);

// The raw command of the key update of the marking-code checking service,
// and the line for its answer payload (nothing for an empty payload).
QByteArray KeyUpdateCommand();
QString KeyUpdateResultText(const QByteArray& Payload);

// The key-update line after a shift was opened: UpdateKeysResultCode and
// UpdateKeysStatus; FNError gives the FN's description of any other code
// (GetFNErrorDescription when none is given).
QString FNUpdateKeysLine(int Code, int Status,
                         const std::function<QString(int)>& FNError = nullptr);

#pragma once
// The code lists and driver sequences of the FN receipt pages (item
// operations, the extended close, correction receipts, agent and supplier
// data) without widgets: what each combo box item passes, which property
// each tax sum goes to, and the checked call sequences the pages run.

#include <QString>
#include <QStringList>
#include <array>
#include <span>
#include <vector>

#include "driver/Money.h"

class TDriver;

// A combo box item and the code the driver receives for it.
struct TCodeItem {
  const char* Text;  // a message id
  int Code;
};

// "Приход", "Возврат прихода", "Расход", "Возврат расхода".
std::span<const TCodeItem> CheckTypeItems();
// CheckType of an item operation: the index + 1.
int OperationCheckType(int Index);
// CheckType of "Открыть чек" and "Открыть чек коррекции": the receipt types
// of the opening command, 0 income, 2 return of income, 1 expense, 3 return
// of expense; -1 for an index outside the list.
int OpenCheckType(int Index);

std::span<const TCodeItem> TaxItems();             // Tax1: "1. НДС 20%" .. "10.НДС 7/107"
std::span<const TCodeItem> PaymentTypeSignItems();  // "1. Предоплата 100%" .. 7
std::span<const TCodeItem> PaymentItemSignItems();  // 1..27 and 30..33
std::span<const TCodeItem> TaxSystemItems();        // "ОСН" 1 .. "ПСН" 32
QStringList DepartmentItems();                      // "0 отдел" .. "16 отдел"

// The ten tax-sum edits of the extended close, in the order they stand on
// the page, each with its label and the TaxValue property (1..10) it fills:
// the tax code of the same rate in TaxItems, so that "без НДС" goes to
// TaxValue4 and "20/120" to TaxValue5 as the tax list numbers them.
struct TTaxSumEdit {
  const char* Label;
  int TaxValue;
};
std::span<const TTaxSumEdit> TaxSumEdits();

// What "Закрытие чека расширенное v2" passes. Payments[0..15] are Summ1..
// Summ16 (3..13 from the additional-payment dialog); TaxSums by TaxValue
// number (index 0 is TaxValue1).
struct TCloseCheckEx {
  std::array<TMoney, 16> Payments{};
  std::array<TMoney, 10> TaxSums{};
  bool AddTaxesEnabled = false;
  int RoundingSumm = 0;
  int TaxType = 0;
  QString Text;
};
// Sets the properties and calls FNCloseCheckEx (checked); the lines to show
// on success: "Сдача: ", "№ ФД : ", "ФП   : ".
QStringList CloseCheckEx(TDriver& Driver, const TCloseCheckEx& Close);

// The parts of a comma-separated list, trimmed of blanks; empty parts are
// left out ("a,,b" gives a and b).
QStringList CommaListParts(const QString& Text);

// One agent or supplier data field: its tag, whether its box is checked, its
// value, and whether it may hold several values separated by commas.
struct TTagField {
  int Tag;
  bool Checked;
  QString Value;
  bool Multi = false;
};
// The agent's data (1223) or the supplier's (1224) of the Agent page: in
// position mode one STLV bound to the operation, its members the checked
// fields in order (multi-value fields once per value); in document mode
// each checked value sent alone with FNSendTag. Nothing is sent when no
// box is checked or no value is left. Every call is checked.
void SendAgentTags(TDriver& Driver, int StlvTag, const std::vector<TTagField>& Fields,
                   bool PositionMode);

// The item TLV data of a marking code's check (FNCheckItemBarcode): for
// item statuses 2 and 4 the measure (2108), the quantity (1023, 1 for a
// fractional one) and the fractional quantity (1291 with 1293, 1294), each
// built with GetTagAsTLV and checked, so that no stale TLVDataHex is left
// for the check; ItemStatus set. Returns the TLVDataHex it leaves in place.
struct TItemCheck {
  int ItemStatus = 1;
  int MeasureUnit = 0;
  double Quantity = 1;
  bool Fractional = false;
  qint64 Numerator = 0, Denominator = 0;
};
QString SetItemCheckTlv(TDriver& Driver, const TItemCheck& Item);

// The QR code of the scanner's key agreement, printed by the device after
// MCScannerKeyAgreement: Print2DBarcode and FeedDocument, both checked.
void PrintKeyAgreementQR(TDriver& Driver, int DotSize, int ErrorCorrection);

#pragma once
// The registration parameter pages' work with the KKT and their checks, free
// of widgets: the client type, the KKT serial number, the FFD version, the
// place of installation, INN and RNM, the tax systems and work modes. The
// pages only bind their fields to these. Each reading sequence disconnects
// the driver when it ends, also after a failure; a refusal is an
// EKestrelError with the page's text.

#include <QString>
#include <cstdint>
#include <functional>

#include "driver/IDriver.h"
#include "kestrel/framework/Controller.h"

// ---- Client type ----

// The list's rows: "Юридическое лицо", "Индивидуальный предприниматель".
inline constexpr int kClientLegal = 0;
inline constexpr int kClientIndividual = 1;
// The row an INN belongs to: 12 digits an individual entrepreneur, else a
// legal entity.
int ClientTypeOfINN(const QString& INN);
// The row proposed: for a re-registration the INN the KKT is registered with
// decides (table 18, field 2); a registration proposes a legal entity and
// asks nothing.
int ProposeClientType(IDriver& Driver, const TRegParams& Params);

// ---- KKT serial number ----

// The KKT's serial number, trimmed.
QString ReadKKTSerial(IDriver& Driver);
struct TSerialWrite {
  bool Written = false;  // false: another serial was entered meanwhile
  QString Current;       // the serial the KKT holds when not written
};
// Writes Value as the serial number only while the KKT has none (read again
// first: a serial is written once in a KKT's life).
TSerialWrite WriteKKTSerial(IDriver& Driver, const QString& Value);

// ---- FFD version ----

// The KKT's FFD version code.
int ReadFFDChoice(IDriver& Driver);
// FFD 1.2 (Code 4) on firmware that most likely lacks it: not model 152, the
// standard table layout, and the firmware version neither of the D line nor
// "C.3" or "E.3". The page then asks before going on.
bool FirmwareDoubtsFFD(IDriver& Driver, int Code);

// ---- Place of installation ----

struct TPlaceFields {
  QString User;
  QString Operator;
  QString Address;
  QString PaymentPlace;
  QString SenderEmail;
  QString CashierINN;
};
// The values proposed: those the job holds, else the KKT's table 18 (user 7,
// cashier 8, address 9, place 14 where the model has it). The e-mail is the
// job's; the cashier INN is left to the field (empty here).
TPlaceFields ReadPlaceFields(IDriver& Driver, const TRegParams& Params);
// Checks the fields in the page's order and stores them (trimmed) in Params.
// AskNoPlace answers "Не введено место расчета ... Продолжить?" (FFD above
// 1.0, an address without a place); false refuses.
void ApplyPlaceFields(const TPlaceFields& Fields, TRegParams& Params,
                      const std::function<bool()>& AskNoPlace);

// ---- INN and RNM ----

struct TINNFields {
  QString INN;
  QString RNM;
  bool Locked = false;  // re-registration without FN replacement: not to be changed
  int MaxLength = 12;   // of the INN field
};
// The page's fields on show: for a re-registration the KKT's registered INN
// and RNM (table 18, fields 2 and 3, trimmed). The INN field takes 10 digits
// for a legal entity, 12 otherwise, and never fewer than the INN read holds:
// a read value is never cut.
TINNFields ReadINNFields(IDriver& Driver, const TRegParams& Params, bool Yur);
// Checks the INN ("Введен некорректный ИНН!") and that an RNM is given
// ("Введите РНМ!"), then reads the KKT's serial: true when the RNM belongs
// to this INN and KKT (MakeRNM); false lets the page ask.
bool CheckINNFields(IDriver& Driver, const QString& INN, const QString& RNM);

// ---- Tax systems and work modes ----

struct TWorkModeProposal {
  std::uint8_t TaxSystem = 0;
  std::uint8_t WorkMode = 0;
  std::uint8_t WorkModeEx = 0;
  std::uint8_t Agent = 0;
  bool HasAutomatNumber = false;  // AutomatNumber read from the KKT
  QString AutomatNumber;
};
// The boxes proposed on show: the job's bit sets (none when unset); agents
// from table 18, field 16 while unset. For a re-registration also the
// automatic-device number (table 24) and the extended modes (table 18, field
// 21) unless the model is 19, and the registered work modes and tax systems
// (FNGetFiscalizationResult) while the job has none. Boxes that the FFD
// version does not offer are cleared.
TWorkModeProposal ReadWorkModes(IDriver& Driver, const TRegParams& Params);
// The question before storing modes that need OSU support (FFD 1.2 catering,
// wholesale, vending machine): empty when there is nothing to ask. Failures
// other than the firmware's missing command are reported.
QString OSUQuestion(IDriver& Driver);

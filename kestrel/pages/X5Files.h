#pragma once
// The X5 exchange files: the KKT parameters the wizard hands to the customer
// (type 4), the registration parameters the customer hands back, the result
// of a registration or re-registration (types 1 and 2) and of closing the FN
// archive (type 3). Files are text lines ended by CR LF in Windows-1251; each
// data line is a key, ": " and the value; flags are "1" or "0". Reading also
// takes UTF-8 (with or without a byte-order mark) and lines ended by LF alone.
//
// Everything here is free of widgets and of the driver: the pages gather the
// values and choose the file.

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <vector>

#include "kestrel/framework/Controller.h"

// Document types of the exchange files, also the two digits of their names.
inline constexpr int kX5Registration = 1;
inline constexpr int kX5Reregistration = 2;
inline constexpr int kX5CloseFN = 3;
inline constexpr int kX5KKTParams = 4;

// What the wizard proposes on the X5 registration page and writes when the
// operator keeps it.
inline constexpr const char* kX5DefaultTaxOfficeURL = "www.nalog.gov.ru";
inline constexpr const char* kX5DefaultSenderEmail = "noreply@x5.ru";

struct TX5KKTParamsRec {
  QString FactoryCode;
  QString KKTSerial;
  QString KKTModel;
  QString FNSerial;
  QString FNModel;
  QString KKTModelNumber;
  QString AutomatNumber;
};

struct TX5CloseFNRec {
  QString UserName;
  QString Address;
  QString PayPlace;
  QString INN;
  QString RNM;
  QString KKTSerial;
  int FFD = 0;
  int SessionNumber = 0;
  QString Cashier;
  QString CashierINN;
  QString FNSerial;
  QDateTime DateTime;
  int DocNumber = 0;
  QString FiscalSign;
};

// The lines of each file, without line ends.
QStringList X5KKTParamsLines(const TX5KKTParamsRec& Rec);
// Type 1 or 2 by Params.DocType; the reason code only for a re-registration.
QStringList X5RegistrationLines(const TRegParams& Params);
QStringList X5CloseFNLines(const TX5CloseFNRec& Rec);

// The lines in Windows-1251, each ended by CR LF.
QByteArray X5FileBytes(const QStringList& Lines);
// Writes the file whole or not at all; false and the reason when it fails.
bool WriteX5File(const QString& Path, const QStringList& Lines, QString& Error);

// "yyyymmdd_tt_<factory code>_<serial>.txt".
QString X5FileName(const QDate& Date, int DocType, const QString& FactoryCode,
                   const QString& KKTSerial);
// The factory code typed by the operator becomes part of a file name: a code
// with a path separator or ".." fails with an EKestrelError.
void CheckX5FactoryCode(const QString& FactoryCode);

// The text of a file: UTF-8 when it carries a byte-order mark or is valid
// UTF-8, else Windows-1251.
QString X5DecodeText(const QByteArray& Data);

// Reads the registration parameter file into Params. Every key is required;
// the first line that starts with the key (in any case) and ":" gives its
// value, the text after the colon less one leading blank. Agent, WorkMode,
// WorkModeEx and ReasonCodesEx start from 0; WorkModeEx takes the file's
// excise, gambling, lottery and printer-in-automat signs. Fails with an
// EKestrelError naming the key; fields read before it keep their new values.
void ReadX5RegParams(const QByteArray& Data, TRegParams& Params);

// The FFD versions the X5 registration page offers: those the KKT supports,
// from 1.05 (code 2) up to MaxCode, the highest FFD code the KKT's FFD field
// takes ("1.05" 2, "1.1" 3, "1.2" 4); 1.05 at least. The last is the highest.
struct TFFDChoice {
  QString Item;
  int Code;
};
std::vector<TFFDChoice> X5FFDChoices(int MaxCode);
// The items of the FN model list and the FN model name written for each.
QStringList X5FNModelItems();
QString X5FNModelName(int Index);

// The fields of the X5 registration page.
struct TX5CashierFields {
  QString Name;
  QString Position;
  QString INN;
  QString TaxOfficeURL;
  QString SenderEmail;
  int FFDCode = 2;  // of the FFD list
  int ReasonIndex = 0;  // of the reason list: "Замена ОФД" first
};
// Checks the fields (an EKestrelError with the page's text) and stores them
// in Params: Cashier is the position, a blank and the name.
void ApplyX5CashierFields(const TX5CashierFields& Fields, TRegParams& Params);


#pragma once
// The OFD settings page's work with the KKT and its checks, free of widgets:
// the fields proposed on show and the order in which "Далее" checks them.
// The page only binds its fields to these.

#include <QString>
#include <functional>

#include "driver/IDriver.h"
#include "kestrel/framework/Controller.h"
#include "kestrel/pages/OFDTemplate.h"

// The tax authority's web address proposed and compared on the page.
inline constexpr const char* kDefaultTaxOfficeURL = "www.nalog.gov.ru";

// The fields proposed: the job's values, else the KKT's (server and port of
// table 19 when the model has an OFD table, name, web address and INN of
// table 18, the KM server and port of table 19 for FFD 1.2, the sender
// e-mail of table 18 where the model has it); the tax office is the job's or
// the default address. The driver is disconnected afterwards.
TOFDTemplate ReadOFDFields(IDriver& Driver, const TRegParams& Params);

// Checks the fields in the page's order and stores them in Params. The
// question of a tax office other than the default goes to AskTaxOffice
// (false: "Исправьте URL налогового органа"). Nothing is stored unless every
// check passed; nothing is written to the KKT.
void ApplyOFDFields(const TOFDTemplate& Fields, TRegParams& Params,
                    const std::function<bool(const QString& Question)>& AskTaxOffice);
// The question about the tax office address.
QString TaxOfficeQuestion();

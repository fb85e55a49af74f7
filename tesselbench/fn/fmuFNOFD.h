#pragma once
// The page "ОФД": the exchange with the fiscal data operator (status, the
// extended status from the device tables, documents without a ticket, the
// ticket of a document), the marking notifications' exchange, and the state
// of the Kestrel service.

#include "tesselbench/shell/PageEngine.h"

TPageSpec FNOFDSpec();

// The lines of the marking notifications' exchange (FNGetKMServerExchangeStatus),
// shown by this page and by the marking page.
std::vector<TReportLine> KMServerExchangeLines();

class TfmFNOFD : public TEnginePage {
  Q_OBJECT
 public:
  explicit TfmFNOFD(QWidget* Parent = nullptr) : TEnginePage(FNOFDSpec(), Parent) {}
};

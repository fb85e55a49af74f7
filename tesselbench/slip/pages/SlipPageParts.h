#pragma once
// What the slip pages share on the page engine: the parameter grid bound to
// the page's TSlipGridModel, the first line of the operation block, the
// operation buttons with their advance, the table and default-value buttons.

#include <QString>
#include <memory>
#include <vector>

#include "tesselbench/shell/PageEngine.h"
#include "tesselbench/slip/SlipGridModel.h"
#include "tesselbench/slip/SlipOperations.h"

inline const QString kSlipGrid = QStringLiteral("vleParams");
inline const QString kSlipFirstString = QStringLiteral("edtOperationBlockFirstString");

using TSlipModel = std::shared_ptr<TSlipGridModel>;

TControlSpec SlipGridField(const TSlipModel& Model);
// "Первая строка блока операции:"; Limited: 0..32767, else any non-negative.
TControlSpec SlipFirstStringField(bool Limited);

// An operation of a document page: the grid and the first line into the
// driver, the method, the advance of the first line, the spin box again.
TButtonSpec SlipOperationButton(QString Name, const char* Caption, TSlipModel Model,
                                TSlipOperation Operation);
TButtonSpec SlipLoadTablesButton(TSlipModel Model);
TButtonSpec SlipWriteTablesButton(TSlipModel Model);
TButtonSpec SlipDefaultsButton(TSlipModel Model);

// The steps that copy the page into the driver (the grid, then for a
// document page the first line), all values converted before the first is set.
TStep SlipUpdateObject(TSlipModel Model);
// The driver's first line into the spin box (when the page has it).
void SlipUpdatePage(TEnginePage& Page);

// The page's Initialize: the grid's defaults, then the stored list; a list
// or a parameter file that was refused is shown to the user once per run,
// with its reason. Buttons that call one driver method get its name as
// their tool tip.
void InitializeSlipPage(TEnginePage& Page, TSlipGridModel& Model,
                        const std::vector<std::pair<QString, TMethodId>>& Methods);
// Tool tips only (pages without a grid).
void SetMethodToolTips(TEnginePage& Page, const std::vector<std::pair<QString, TMethodId>>& Methods);

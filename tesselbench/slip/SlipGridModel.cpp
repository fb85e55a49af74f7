/*
 * Adapts one slip page's TSlipParams to the grid model. Reads go straight to the params' grid.
 * Each accepted edit is followed by FParams.Edited on the page's list in TTestParams, so the
 * stored list tracks every change.
 */
#include "tesselbench/slip/SlipGridModel.h"

#include "common/text/Intl.h"

TSlipGridModel::TSlipGridModel(TSlipPage Page) : FParams(Page) {}

QStringList& TSlipGridModel::Stored() {
  TTestParams& P = TTestParams::Instance();
  // Configure, and any value not listed here, uses SlipConfigure.
  switch (FParams.Page()) {
    case TSlipPage::Open:
      return P.SlipOpen;
    case TSlipPage::Registration:
      return P.SlipRegistration;
    case TSlipPage::DiscountCharge:
      return P.SlipDiscountCharge;
    case TSlipPage::Close:
      return P.SlipClose;
    case TSlipPage::Configure:
      break;
  }
  return P.SlipConfigure;
}

bool TSlipGridModel::Initialize(QString* Why) {
  return FParams.Initialize(Stored(), TTestParams::Instance().ParamsLoaded, Why);
}

int TSlipGridModel::RowCount() const {
  return Grid().RowCount();
}

TGridModel::TRowKind TSlipGridModel::Kind(int Row) const {
  switch (Grid().Row(Row).Kind) {
    case TSlipRowKind::Separator:
      return TRowKind::Separator;
    case TSlipRowKind::Pick:
      return TRowKind::Pick;
    case TSlipRowKind::Plain:
      break;
  }
  return TRowKind::Plain;
}

QString TSlipGridModel::Key(int Row) const {
  return TSlipGrid::KeyText(Grid().Row(Row));
}

QString TSlipGridModel::Value(int Row) const {
  return Grid().Value(Row);
}

std::vector<TGridModel::TPick> TSlipGridModel::Picks(int Row) const {
  std::vector<TPick> Picks;
  for (const TPickItem& Item : Grid().Row(Row).Items)
    Picks.push_back({Item.Code, QString::fromUtf8(_(Item.Name))});
  return Picks;
}

int TSlipGridModel::PickCode(int Row) const {
  const auto& Code = Grid().Row(Row).Code;
  // -1 for a row with no code, plain rows included, where TSlipGrid::PickCode would give 0.
  return Code ? *Code : -1;
}

bool TSlipGridModel::EditText(int Row, const QString& Text) {
  // A rejected edit (separator or bad index) returns false without touching the stored list.
  if (!FParams.Grid().SetValue(Row, Text)) return false;
  FParams.Edited(Stored());
  return true;
}

bool TSlipGridModel::EditCode(int Row, int Code) {
  if (Row < 0 || Row >= RowCount() || Grid().Row(Row).Kind != TSlipRowKind::Pick) return false;
  // A code with no item leaves the row unchanged, yet the list is still stored and true returned.
  FParams.Grid().SetNumber(Row, Code);
  FParams.Edited(Stored());
  return true;
}

#pragma once
// A slip page's parameter grid as the page engine's grid model: the rows of
// the page's TSlipParams, every edit stored into the page's list of
// TTestParams at once (so that the parameter file keeps at exit what the grid
// shows), pick rows edited by their code.

#include <QString>
#include <QStringList>

#include "tesselbench/shell/EngineGrid.h"
#include "tesselbench/shell/TestParams.h"
#include "tesselbench/slip/SlipParams.h"

class TSlipGridModel : public TGridModel {
 public:
  explicit TSlipGridModel(TSlipPage Page);

  TSlipParams& Params() { return FParams; }
  const TSlipGrid& Grid() const { return FParams.Grid(); }
  // The page's list in TTestParams.
  QStringList& Stored();

  // The page's Initialize: the defaults, then the stored list when the file
  // was loaded. False when the list did not fit (Why says why).
  bool Initialize(QString* Why = nullptr);
  void RestoreDefaults() { FParams.RestoreDefaults(Stored()); }

  int RowCount() const override;
  TRowKind Kind(int Row) const override;
  QString Key(int Row) const override;
  QString Value(int Row) const override;
  std::vector<TPick> Picks(int Row) const override;
  int PickCode(int Row) const override;
  bool EditText(int Row, const QString& Text) override;
  bool EditCode(int Row, int Code) override;

 private:
  TSlipParams FParams;
};

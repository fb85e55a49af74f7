#pragma once
// The parameter grid kind of the page engine: a key/value grid whose rows come
// from a grid model without widgets. A row is a separator (a heading across the
// grid, no value), a plain row (free text, edited in place) or a pick row (a
// value chosen from names, each with a code; edited with a combo box). Every
// edit of a cell goes to the model as one event (the row and the text or code
// chosen); the model decides what it keeps, and the grid shows its value again.
//
//   auto Model = std::make_shared<TMyGridModel>();
//   Spec.Controls = {ParamGridField({.Name = "vleParams", .Caption = N_("Параметры:"),
//                                    .Model = Model})};
//   ...after the model changed by code: ShowGridModel(Page, "vleParams");
//
// The grid is one tab stop; arrows move among the cells, F2, Enter or typing
// edit the value under the cursor (a pick row opens its list), Escape cancels.
// Its label is its buddy and its accessible name.

#include <QString>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "tesselbench/shell/EngineControls.h"

class TEnginePage;
class QWidget;

class TGridModel {
 public:
  enum class TRowKind { Separator, Plain, Pick };
  struct TPick {
    int Code;
    QString Name;  // as shown
  };

  virtual ~TGridModel() = default;
  virtual int RowCount() const = 0;
  virtual TRowKind Kind(int Row) const = 0;
  // The key (or heading) and the value as shown, translated.
  virtual QString Key(int Row) const = 0;
  virtual QString Value(int Row) const = 0;
  // A pick row's names with their codes, and the code chosen (none: -1 and
  // the row shows its value as it stands).
  virtual std::vector<TPick> Picks(int Row) const = 0;
  virtual int PickCode(int Row) const = 0;
  // The user's edit of a plain row's text or a pick row's choice; false when
  // the model did not take it. Rows are numbered from 0.
  virtual bool EditText(int Row, const QString& Text) = 0;
  virtual bool EditCode(int Row, int Code) = 0;
};

struct TParamGridSpec {
  QString Name;  // "vleParams"
  const char* Caption = "";
  std::shared_ptr<TGridModel> Model = nullptr;
  // Column titles (message ids); none: "Параметр" and "Значение".
  const char* KeyTitle = nullptr;
  const char* ValueTitle = nullptr;
};

TControlSpec ParamGridField(const TParamGridSpec& S);

// Shows the model's rows again (after the page changed the model by code:
// defaults restored, values read from the device).
void ShowGridModel(TEnginePage& Page, const QString& Name);

// The engine's builder of the widget (EngineControls.cpp); UserChanged runs
// the page's OnUserChange after every edit the model took.
QWidget* MakeParamGrid(TEnginePage* Page, const TControlSpec& C,
                       std::function<void()> UserChanged);

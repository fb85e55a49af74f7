#pragma once
// The page engine's controls: the kinds of field a page is made of and their
// builders. docs/page-engine.md describes each kind.

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

#include "tesselbench/shell/Report.h"

enum class TControlKind {
  Edit,          // line edit; Default is its text
  ReadOnlyEdit,  // line edit the page writes (outputs); not persisted
  Memo,          // plain text edit
  Spin,          // spin box; Default, Min, Max
  Combo,         // combo box; Items (message ids), Codes, Default index
  Check,         // check box; Caption is its text, Default its state
  Date,          // date edit; Default a QDate (none: today)
  Time,          // time edit; Default a QTime (none: now)
  BitMask,       // a titled group of check boxes, one per bit (Items), and its mirror edit
  LiveLabel,     // a label the page refreshes on a timer (Refresh, IntervalMs); not persisted
  Progress,      // a progress bar (Min, Max); not persisted
  Digits,        // line edit taking digits only; Default is its text
  List,          // list view; the page fills it; not persisted
  Grid,          // key/value grid (two columns, Items are the column titles); not persisted
  Report,        // read-only report memo in a fixed-pitch font; never persisted
  StaticText,    // a note: its text (Default, a message id) set once; not persisted
  ParamGrid,     // key/value grid shown from a grid model (EngineGrid.h); not persisted
  Picture,       // a picture drawn for the box's size (EnginePicture.h); not persisted
  LoadedPicture, // a picture the page loaded from a file, shown whole (EngineLoadedPicture.h)
};

class TGridModel;

struct TControlSpec {
  QString Name;         // object name, fixed: "edtTimeout"
  const char* Caption;  // message id of the label ("Таймаут:"), or of the check box
  TControlKind Kind;
  QVariant Default = {};
  int Min = 0;
  int Max = 2147483647;
  std::vector<QString> Items = {};  // message ids, translated when shown
  std::vector<int> Codes = {};      // item codes; empty: the index is the code
  bool Persisted = true;            // false: tag 1000, never saved nor loaded
  bool TranslateItems = true;       // false for "COM1" and other literal items
  // Layout: on the row of the control before it (after that one), at the top
  // of a new column of fields, or at the top of a new titled group.
  bool Beside = false;
  bool NewColumn = false;
  const char* Group = nullptr;  // message id of the group's title
  int MaxLength = 0;            // edits: the most characters it takes; 0 no limit
  // Message id of the name assistive technology gives a control without a label.
  const char* AccessibleName = nullptr;
  TReportLayout Layout = {};    // Report: widths and separator
  // LiveLabel: the text, asked every IntervalMs while the page exists.
  std::function<QString()> Refresh = nullptr;
  int IntervalMs = 1000;
  // ParamGrid: the rows it shows and takes the user's edits (EngineGrid.h).
  std::shared_ptr<TGridModel> GridModel = nullptr;
  // Memo: text pasted, dropped or typed into it is converted before it is
  // inserted (a control character written as visible text); the clipboard
  // is left as it is. EngineConvertedMemo.h builds it.
  std::function<QString(const QString&)> InsertConvert = nullptr;

  TControlSpec& AtRight() {
    Beside = true;
    return *this;
  }
  TControlSpec& InNewColumn() {
    NewColumn = true;
    return *this;
  }
  TControlSpec& InGroup(const char* Title) {
    Group = Title;
    return *this;
  }
  TControlSpec& Limit(int Length) {
    MaxLength = Length;
    return *this;
  }
  TControlSpec& Live() {
    Persisted = false;
    return *this;
  }
  TControlSpec& Named(const char* Name) {
    AccessibleName = Name;
    return *this;
  }
  TControlSpec& WithLayout(int Width, int BoolWidth, int SeparatorWidth) {
    Layout = {Width, BoolWidth, SeparatorWidth};
    return *this;
  }
  // Combo items that are not texts ("COM1", "115200") or are translated already.
  TControlSpec& LiteralItems() {
    TranslateItems = false;
    return *this;
  }
};

// Named fields of the builders: SpinField({.Name = "edtCount", .Caption =
// N_("Количество:"), .Default = 1, .Min = 1, .Max = 255}). A field left out
// keeps its default; nothing depends on the order of arguments.
struct TEditSpec {
  QString Name;
  const char* Caption = "";
  QString Default = {};
  int MaxLength = 0;
};
struct TSpinSpec {
  QString Name;
  const char* Caption = "";
  int Default = 0;
  int Min = 0;
  int Max = 2147483647;
};
struct TComboSpec {
  QString Name;
  const char* Caption = "";
  std::vector<QString> Items = {};
  std::vector<int> Codes = {};
  int Default = 0;
  bool Literal = false;  // items shown as they stand
};
struct TCheckSpec {
  QString Name;
  const char* Caption = "";
  bool Default = false;
};
struct TNoteSpec {
  QString Name;         // "lblNote"
  const char* Text;     // message id of the note
  const char* Caption = "";  // a label before it; "" none
};

TControlSpec EditField(const TEditSpec& S);
TControlSpec SpinField(const TSpinSpec& S);
TControlSpec ComboField(const TComboSpec& S);
TControlSpec CheckField(const TCheckSpec& S);
// A note that says what a group does: its text, word-wrapped, set once; not
// persisted, takes no focus, read by assistive technology as it stands.
TControlSpec NoteField(const TNoteSpec& S);

// The positional builders of the earlier pages (the named ones above are
// for new pages).
TControlSpec EditField(QString Name, const char* Caption, QString Default = {});
TControlSpec OutputField(QString Name, const char* Caption);
TControlSpec SpinField(QString Name, const char* Caption, int Default, int Min, int Max);
TControlSpec ComboField(QString Name, const char* Caption, std::vector<QString> Items,
                        std::vector<int> Codes = {}, int Default = 0);
TControlSpec CheckField(QString Name, const char* Caption, bool Default = false);
TControlSpec MemoField(QString Name, const char* Caption, QString Default = {});
TControlSpec DateField(QString Name, const char* Caption);
TControlSpec TimeField(QString Name, const char* Caption);
// Check boxes for bits 0, 1, ... (Bits: message ids) under the title Caption,
// and the mirror edit "<Name>Value" showing the mask in decimal; each follows
// the other.
TControlSpec BitMaskField(QString Name, const char* Caption, std::vector<QString> Bits,
                          int Default = 0);
TControlSpec LiveLabelField(QString Name, const char* Caption, std::function<QString()> Refresh,
                            int IntervalMs = 1000);
TControlSpec ProgressField(QString Name, const char* Caption, int Max = 100);
TControlSpec DigitsField(QString Name, const char* Caption, QString Default = {});
TControlSpec ListField(QString Name, const char* Caption);
TControlSpec GridField(QString Name, const char* Caption, QString KeyTitle, QString ValueTitle);
// A table of rows with one column per title (a document list); a row the
// user makes current is a user change of the control (OnUserChange).
TControlSpec TableField(QString Name, const char* Caption, std::vector<QString> Titles);
// A report memo; Layout sets the widths its lines use.
TControlSpec ReportField(QString Name, TReportLayout Layout = {});

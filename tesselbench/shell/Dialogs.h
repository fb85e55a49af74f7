#pragma once
// Every message box, question, text prompt and file dialog of TesselBench goes
// through this interface, so that tests answer them and nothing modal blocks
// an offscreen run. The program uses the Qt dialogs; a test installs its own.

#include <QString>

class QFont;
class QWidget;

class IDialogs {
 public:
  virtual ~IDialogs() = default;
  virtual void ShowError(QWidget* Parent, const QString& Text) = 0;
  virtual void ShowMessage(QWidget* Parent, const QString& Title, const QString& Text) = 0;
  // The same with a warning icon (a failure met by background work).
  virtual void ShowWarning(QWidget* Parent, const QString& Title, const QString& Text) {
    ShowMessage(Parent, Title, Text);
  }
  virtual bool Ask(QWidget* Parent, const QString& Title, const QString& Text) = 0;
  // A warning with OK and Cancel, Cancel preselected (a step that cannot be
  // undone); true for OK.
  virtual bool AskOkCancel(QWidget* Parent, const QString& Title, const QString& Text) {
    return Ask(Parent, Title, Text);
  }
  // The same with a warning icon and the given title (a step with
  // consequences the user must weigh); true for OK.
  virtual bool AskWarningOkCancel(QWidget* Parent, const QString& Title, const QString& Text) {
    return AskOkCancel(Parent, Title, Text);
  }
  // False when the user cancels; Value holds the initial and the entered text.
  virtual bool InputText(QWidget* Parent, const QString& Prompt, QString& Value) = 0;
  // An empty name when the user cancels. Filter as "Текстовый файл (*.txt)".
  virtual QString OpenFileName(QWidget* Parent, const QString& Filter) = 0;
  // The open dialog titled Title.
  virtual QString OpenFileNameTitled(QWidget* Parent, const QString& Title, const QString& Filter) {
    (void)Title;
    return OpenFileName(Parent, Filter);
  }
  virtual QString SaveFileName(QWidget* Parent, const QString& Filter) = 0;
  // The save dialog with a proposed file name; filters as "Текстовые файлы
  // (*.txt);;Все файлы (*)" (patterns without brackets never match).
  virtual QString SaveFileNameAs(QWidget* Parent, const QString& Filter,
                                 const QString& ProposedName) {
    (void)ProposedName;
    return SaveFileName(Parent, Filter);
  }
  // The same, also giving the filter the user chose (one of Filter's parts,
  // as written there); the first one when the dialog has no choice.
  virtual QString SaveFileNameWithFilter(QWidget* Parent, const QString& Filter,
                                         const QString& ProposedName, QString& ChosenFilter) {
    ChosenFilter = Filter.section(QStringLiteral(";;"), 0, 0);
    return SaveFileNameAs(Parent, Filter, ProposedName);
  }
  // The font dialog starting from Font; false when the user cancels.
  virtual bool ChooseFont(QWidget* Parent, QFont& Font) {
    (void)Parent;
    (void)Font;
    return false;
  }
  // Shows a form modally (the payment amount dialogs).
  virtual void ShowModal(QWidget* Form) = 0;
};

// The installed dialogs (the Qt ones unless a test installed others).
IDialogs& Dialogs();
// Installs others; null restores the Qt ones. The caller keeps ownership.
void SetDialogs(IDialogs* Dialogs);

#pragma once
// Every message box and file dialog of Kestrel goes through this interface,
// so that tests answer them and nothing modal blocks an offscreen run.

#include <QString>

class QDialog;
class QWidget;

enum class TBoxIcon { Information, Question, Warning, Error };

// A question with OK and Cancel: its title, icon and the button that Enter
// presses (Cancel where a careless Enter must not go on).
struct TQuestion {
  QString Title;
  QString Text;
  TBoxIcon Icon = TBoxIcon::Question;
  bool CancelDefault = false;
};

// An open or save dialog: the folder it starts in, the name it proposes (save)
// and the filter ("Шаблоны (*.xml)").
struct TFileRequest {
  QString Title;
  QString Folder;
  QString ProposedName;
  QString Filter;
};

class IDialogs {
 public:
  virtual ~IDialogs() = default;
  virtual void ShowError(QWidget* Parent, const QString& Message) = 0;
  virtual void ShowMessage(QWidget* Parent, const QString& Message) = 0;
  // True for "OK"/"Yes".
  virtual bool Confirm(QWidget* Parent, const QString& Message) = 0;
  // True for "OK". Without an answerer of its own, Confirm answers.
  virtual bool Ask(QWidget* Parent, const TQuestion& Question) {
    return Confirm(Parent, Question.Text);
  }
  // A box with one "OK" button, its title and icon.
  virtual void Tell(QWidget* Parent, const QString& Title, const QString& Message, TBoxIcon Icon) {
    (void)Title;
    if (Icon == TBoxIcon::Error || Icon == TBoxIcon::Warning)
      ShowError(Parent, Message);
    else
      ShowMessage(Parent, Message);
  }
  // Shows a dialog of a page modally; its result (QDialog::Accepted or
  // Rejected). Tests answer it by working the dialog's controls.
  virtual int Exec(QDialog* Dialog);
  // The chosen file's full name; empty when the dialog was cancelled.
  virtual QString OpenFileName(QWidget* Parent, const TFileRequest& Request) {
    (void)Parent;
    (void)Request;
    return {};
  }
  // Asks before overwriting a file that exists.
  virtual QString SaveFileName(QWidget* Parent, const TFileRequest& Request) {
    (void)Parent;
    (void)Request;
    return {};
  }
};

// The dialogs in use: the message boxes of Qt unless a test set its own.
IDialogs& Dialogs();
// Replaces the dialogs (not owned); null restores the message boxes.
void SetDialogs(IDialogs* Replacement);

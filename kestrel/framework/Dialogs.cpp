/*
 * Supplies the Qt message boxes and file dialogs behind IDialogs and lets a replacement stand in
 * for them. Dialogs() uses the replacement when one is set and the built-in instance otherwise.
 */
#include "kestrel/framework/Dialogs.h"

#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>

#include "common/text/Intl.h"
#include "kestrel/framework/KestrelError.h"

namespace {

// Error maps to Qt's Critical icon, and a value outside the enum gets no icon.
QMessageBox::Icon BoxIcon(TBoxIcon Icon) {
  switch (Icon) {
    case TBoxIcon::Information:
      return QMessageBox::Information;
    case TBoxIcon::Question:
      return QMessageBox::Question;
    case TBoxIcon::Warning:
      return QMessageBox::Warning;
    case TBoxIcon::Error:
      return QMessageBox::Critical;
  }
  return QMessageBox::NoIcon;
}

class TMessageBoxes : public IDialogs {
 public:
  void ShowError(QWidget* Parent, const QString& Message) override {
    QMessageBox::critical(Parent, Text(_("Ошибка")), Message);
  }
  void ShowMessage(QWidget* Parent, const QString& Message) override {
    QMessageBox::information(Parent, QStringLiteral("Kestrel"), Message);
  }
  // Only the OK button answers true; Cancel, or closing the box with Escape, answers false.
  bool Confirm(QWidget* Parent, const QString& Message) override {
    return QMessageBox::question(Parent, QStringLiteral("Kestrel"), Message,
                                 QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
  }
  bool Ask(QWidget* Parent, const TQuestion& Q) override {
    QMessageBox Box(BoxIcon(Q.Icon), Q.Title, Q.Text, QMessageBox::Ok | QMessageBox::Cancel, Parent);
    // Enter presses the default button, so with CancelDefault a careless Enter answers false;
    // Escape always answers false.
    Box.setDefaultButton(Q.CancelDefault ? QMessageBox::Cancel : QMessageBox::Ok);
    Box.setEscapeButton(QMessageBox::Cancel);
    return Box.exec() == QMessageBox::Ok;
  }
  void Tell(QWidget* Parent, const QString& Title, const QString& Message, TBoxIcon Icon) override {
    QMessageBox Box(BoxIcon(Icon), Title, Message, QMessageBox::Ok, Parent);
    Box.exec();
  }
  QString OpenFileName(QWidget* Parent, const TFileRequest& R) override {
    return QFileDialog::getOpenFileName(Parent, R.Title, R.Folder, R.Filter);
  }
  QString SaveFileName(QWidget* Parent, const TFileRequest& R) override {
    // With a proposed name the dialog starts on that file inside Folder, for example Folder "/tmp"
    // and name "a.xml" give "/tmp/a.xml".
    const QString Start = R.ProposedName.isEmpty() ? R.Folder : QDir(R.Folder).filePath(R.ProposedName);
    return QFileDialog::getSaveFileName(Parent, R.Title, Start, R.Filter);
  }
};

TMessageBoxes MessageBoxes;
// The replacement set by SetDialogs, which is not owned; null means the message boxes above are
// used.
IDialogs* Current = nullptr;

}  // namespace

int IDialogs::Exec(QDialog* Dialog) {
  return Dialog->exec();
}

IDialogs& Dialogs() {
  return Current ? *Current : MessageBoxes;
}

void SetDialogs(IDialogs* Replacement) {
  Current = Replacement;
}

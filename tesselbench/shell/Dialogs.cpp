/*
 * Supplies the Qt implementation of IDialogs, used unless another is installed. Each method maps
 * onto a static QMessageBox, QFileDialog, QInputDialog or QFontDialog call, or onto a QMessageBox
 * built and run in place. Dialogs() returns the object set by SetDialogs when there is one, else a
 * function-local TQtDialogs created on first use. SetDialogs stores only the pointer, so the
 * installed object must stay alive while it is installed.
 */
#include "tesselbench/shell/Dialogs.h"

#include <QDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QMessageBox>

#include "common/text/Intl.h"

namespace {

class TQtDialogs : public IDialogs {
 public:
  void ShowError(QWidget* Parent, const QString& Text) override {
    QMessageBox::critical(Parent, QString::fromUtf8(_("Ошибка")), Text);
  }
  void ShowMessage(QWidget* Parent, const QString& Title, const QString& Text) override {
    QMessageBox::information(Parent, Title, Text);
  }
  void ShowWarning(QWidget* Parent, const QString& Title, const QString& Text) override {
    QMessageBox::warning(Parent, Title, Text);
  }
  bool Ask(QWidget* Parent, const QString& Title, const QString& Text) override {
    // Only an explicit Yes returns true; No or any other answer returns false.
    return QMessageBox::question(Parent, Title, Text) == QMessageBox::Yes;
  }
  bool AskOkCancel(QWidget* Parent, const QString& Title, const QString& Text) override {
    QMessageBox Box(QMessageBox::Warning, Title, Text, QMessageBox::Ok | QMessageBox::Cancel,
                    Parent);
    // Cancel is both the default and the escape button, so Enter or Esc without choosing OK
    // returns false.
    Box.setDefaultButton(QMessageBox::Cancel);
    Box.setEscapeButton(QMessageBox::Cancel);
    return Box.exec() == QMessageBox::Ok;
  }
  bool AskWarningOkCancel(QWidget* Parent, const QString& Title, const QString& Text) override {
    QMessageBox Box(QMessageBox::Warning, Title, Text, QMessageBox::Ok | QMessageBox::Cancel,
                    Parent);
    Box.setDefaultButton(QMessageBox::Cancel);
    Box.setEscapeButton(QMessageBox::Cancel);
    return Box.exec() == QMessageBox::Ok;
  }
  QString SaveFileNameAs(QWidget* Parent, const QString& Filter,
                         const QString& ProposedName) override {
    // The caption is passed empty, so the dialog shows no title of its own.
    return QFileDialog::getSaveFileName(Parent, QString(), ProposedName, Filter);
  }
  QString SaveFileNameWithFilter(QWidget* Parent, const QString& Filter,
                                 const QString& ProposedName, QString& ChosenFilter) override {
    // ChosenFilter starts as the first ";;"-separated part, e.g. "Текстовые файлы (*.txt)" from
    // "Текстовые файлы (*.txt);;Все файлы (*)", and the dialog overwrites it with the user's
    // choice.
    ChosenFilter = Filter.section(QStringLiteral(";;"), 0, 0);
    return QFileDialog::getSaveFileName(Parent, QString(), ProposedName, Filter, &ChosenFilter);
  }
  bool InputText(QWidget* Parent, const QString& Prompt, QString& Value) override {
    bool Ok = false;
    // The prompt serves as both window title and label; Value changes only when the user confirms.
    const QString Text =
        QInputDialog::getText(Parent, Prompt, Prompt, QLineEdit::Normal, Value, &Ok);
    if (Ok) Value = Text;
    return Ok;
  }
  QString OpenFileName(QWidget* Parent, const QString& Filter) override {
    return QFileDialog::getOpenFileName(Parent, QString(), QString(), Filter);
  }
  QString OpenFileNameTitled(QWidget* Parent, const QString& Title,
                             const QString& Filter) override {
    return QFileDialog::getOpenFileName(Parent, Title, QString(), Filter);
  }
  QString SaveFileName(QWidget* Parent, const QString& Filter) override {
    return QFileDialog::getSaveFileName(Parent, QString(), QString(), Filter);
  }
  bool ChooseFont(QWidget* Parent, QFont& Font) override {
    bool Ok = false;
    const QFont Chosen = QFontDialog::getFont(&Ok, Font, Parent);
    if (Ok) Font = Chosen;
    return Ok;
  }
  void ShowModal(QWidget* Form) override {
    // Only QDialog forms are run modally; any other widget is not shown at all.
    if (auto* Dialog = qobject_cast<QDialog*>(Form)) Dialog->exec();
  }
};

// Not owned here; null means the Qt dialogs are used.
IDialogs* Installed = nullptr;

}  // namespace

IDialogs& Dialogs() {
  static TQtDialogs QtDialogs;
  return Installed ? *Installed : QtDialogs;
}

void SetDialogs(IDialogs* Dialogs) {
  Installed = Dialogs;
}

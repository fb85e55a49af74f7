#pragma once
// Fixtures of TesselBench's tests: a temporary settings and data folder, a
// recording driver installed as the shared one, and dialogs that record what
// they were asked and answer from a script.

#include <gtest/gtest.h>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

#include "support/RecordingDriver.h"
#include "support/TempDir.h"
#include "tesselbench/shell/Dialogs.h"

class TRecordingDialogs : public IDialogs {
 public:
  QStringList Errors;
  QStringList Messages;  // "title|text"
  QStringList Prompts;
  bool InputAnswer = true;
  QString InputValue;
  QString FileName;

  void ShowError(QWidget*, const QString& Text) override { Errors << Text; }
  void ShowMessage(QWidget*, const QString& Title, const QString& Text) override {
    Messages << Title + QStringLiteral("|") + Text;
  }
  QStringList Warnings;  // "title|text", shown with a warning icon
  void ShowWarning(QWidget*, const QString& Title, const QString& Text) override {
    Warnings << Title + QStringLiteral("|") + Text;
  }
  // Questions asked ("title|text"), and the answer they get (false: No or
  // Cancel).
  QStringList Questions;
  bool AskAnswer = true;
  bool Ask(QWidget*, const QString& Title, const QString& Text) override {
    Questions << Title + QStringLiteral("|") + Text;
    return AskAnswer;
  }
  bool AskOkCancel(QWidget* Parent, const QString& Title, const QString& Text) override {
    ++OkCancelQuestions;
    return Ask(Parent, Title, Text);
  }
  int OkCancelQuestions = 0;  // of the questions, those asked with OK and Cancel
  bool InputText(QWidget*, const QString& Prompt, QString& Value) override {
    Prompts << Prompt;
    if (InputAnswer) Value = InputValue;
    return InputAnswer;
  }
  QString OpenFileName(QWidget*, const QString&) override { return FileName; }
  QStringList OpenTitles;  // the titles of the open dialogs that have one
  QString OpenFileNameTitled(QWidget* Parent, const QString& Title, const QString& Filter) override {
    OpenTitles << Title;
    return OpenFileName(Parent, Filter);
  }
  QString SaveFileName(QWidget*, const QString& Filter) override {
    Filters << Filter;
    return FileName;
  }
  QStringList Filters;        // the filters of the save dialogs asked
  QStringList ProposedNames;  // the names they proposed
  QString SaveFileNameAs(QWidget* Parent, const QString& Filter, const QString& Proposed) override {
    ProposedNames << Proposed;
    return SaveFileName(Parent, Filter);
  }
  // The filter the user picks in a save dialog that reports it (empty: the
  // first one offered).
  QString ChosenFilter;
  QString SaveFileNameWithFilter(QWidget* Parent, const QString& Filter, const QString& Proposed,
                                 QString& Chosen) override {
    Chosen = ChosenFilter.isEmpty() ? Filter.section(QStringLiteral(";;"), 0, 0) : ChosenFilter;
    return SaveFileNameAs(Parent, Filter, Proposed);
  }
  QStringList Modals;  // object names of the forms shown
  // What the user does in a form shown modally (checks boxes, accepts it).
  std::function<void(QWidget*)> OnModal;
  void ShowModal(QWidget* Form) override {
    Modals << Form->objectName();
    if (OnModal) OnModal(Form);
  }
};

// XDG_CONFIG_HOME and XDG_DATA_HOME in a temporary folder, the recording
// driver as the shared driver, recording dialogs; the payment dialogs and the
// generator's random source are the program's own again afterwards.
class TBenchTest : public ::testing::Test {
 protected:
  TBenchTest();
  ~TBenchTest() override;

  // The recording driver (installs a fresh one when the shared one was freed).
  TRecordingDriver& Recorder();
  void InstallRecorder();
  QString ConfigDir() const;

  TempDir FTemp;
  TRecordingDialogs FDialogs;

 private:
  TRecordingDriver* FRecorder = nullptr;
};

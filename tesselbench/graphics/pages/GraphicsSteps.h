#pragma once
// What the barcode and image printing pages share: the paper cut and the
// full-width tests as engine steps, picture and data files chosen through the
// program's dialogs, and the loads' Yes/No question.

#include <QImage>
#include <QString>
#include <optional>
#include <vector>

#include "tesselbench/graphics/PictureLoad.h"
#include "tesselbench/shell/PageEngine.h"

namespace graphics_pages {

QString Tr(const char* Id);
// The title of the program's message boxes (the main window's).
QString AppTitle(const QWidget& Page);

// The paper cut when the check box Box is checked ("Выполнять отрезку");
// unconditional without a box.
TStep CutStep(const char* Box = nullptr);
// The full-width line and graphics tests when Box is checked.
TStep FullWidthLineStep(const char* Box);
TStep FullWidthGraphicsStep(const char* Box);

// Asks for a file with the filter; empty when the user cancels.
QString ChooseFile(TEnginePage& Page, const char* Filter);

// "Открыть": a picture file chosen with Filter and read through the graphics
// logic. Shown in "imgPicture" with its size in "edtPictureSize" only when it
// could be read (a file that cannot raises the reason); none when the user
// cancelled. FileName is the file chosen.
std::optional<QImage> OpenPictureFile(TEnginePage& Page, const char* Filter, QString& FileName);

// The line range of a picture print ("seFirstLineNumber", "seLastLineNumber")
// and the ribbons of an extended print: their fields and the steps that set
// the driver's properties from them.
std::vector<TControlSpec> LineRangeFields();
// Joins field lists in order, as Steps joins steps.
std::vector<TControlSpec> JoinFields(std::initializer_list<std::vector<TControlSpec>> Parts);
std::vector<TStep> LineRangeSteps();
std::vector<TControlSpec> RibbonFields();
std::vector<TStep> RibbonSteps();

// The loads' callbacks: a failed call asks "Error %d: %s\nContinue?" with Yes
// and No; the progress bar Progress shows the rows done and the window
// repaints between calls.
TLoadCallbacks LoadCallbacks(TEnginePage& Page, const QString& Progress);
// A load that could not start is an error the user sees; a load the user
// ended after a failure leaves its code in the result panel.
void FinishLoad(const TLoadResult& Result);

}  // namespace graphics_pages

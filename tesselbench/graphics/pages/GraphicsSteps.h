#pragma once
// What the barcode and image printing pages share: the paper cut and the
// full-width tests as engine steps, picture and data files chosen through the
// program's dialogs, and the loads' Yes/No question.

#include <QString>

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

// The loads' callbacks: a failed call asks "Error %d: %s\nContinue?" with Yes
// and No; the progress bar Progress shows the rows done and the window
// repaints between calls.
TLoadCallbacks LoadCallbacks(TEnginePage& Page, const QString& Progress);
// A load that could not start is an error the user sees; a load the user
// ended after a failure leaves its code in the result panel.
void FinishLoad(const TLoadResult& Result);

}  // namespace graphics_pages

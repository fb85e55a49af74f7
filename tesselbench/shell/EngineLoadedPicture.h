#pragma once
// The page engine's picture kind: a picture the page loaded from a file (the
// image printing pages), shown whole at its own size in a scrolled view that
// Tab reaches and the arrow keys scroll. The view keeps the picture itself,
// so that a page's buttons read back exactly what the user sees. Never
// persisted: a picture comes from its file each time.

#include <QImage>
#include <QString>

#include "tesselbench/shell/EngineControls.h"

class QWidget;
class TEnginePage;

// A picture view under the label Caption (its buddy and its accessible name).
TControlSpec LoadedPictureField(QString Name, const char* Caption);

// Shows the picture in the page's view Name (a null picture empties it); its
// size ("320x200") is the view's accessible description.
void ShowLoadedPicture(TEnginePage& Page, const QString& Name, const QImage& Picture);
// The picture the view shows; a null picture when none was loaded.
QImage LoadedPicture(const TEnginePage& Page, const QString& Name);

// The engine's part: the widget of the kind.
QWidget* MakeLoadedPictureView(QWidget* Parent);

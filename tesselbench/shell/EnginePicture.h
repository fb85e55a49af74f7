#pragma once
// The page engine's picture field: a box that shows a picture drawn for its
// own size (the payment page's QR code). The page hands it a source, a
// function of the box's size, so that the picture follows the box when the
// window is resized; no source shows the box white.
//
//   Spec.Controls = {PictureField({.Name = "pbQr", .AccessibleName = N_("QR-код")})};
//   ... Do([](TEnginePage& P) { SetPicture(P, "pbQr", [](QSize Box) { return ...; }); })

#include <QImage>
#include <QSize>
#include <QString>
#include <functional>

#include "tesselbench/shell/EngineControls.h"
#include "tesselbench/shell/EngineSteps.h"

class QWidget;
class TEnginePage;

// What the box shows at a size: an image of that size (a smaller one is
// drawn from the top left corner on white).
using TPictureSource = std::function<QImage(QSize Box)>;

struct TPictureSpec {
  QString Name;                        // "pbQr"
  const char* Caption = "";            // a label before it; "" none
  const char* AccessibleName = nullptr;  // what a screen reader calls it without a label
  int MinimumSide = 160;               // the box's least width and height, in pixels
};

// A picture box: takes no focus, never persisted, grows with its column.
TControlSpec PictureField(const TPictureSpec& S);

// The box's source; an empty one shows the box white.
void SetPicture(TEnginePage& Page, const QString& Name, TPictureSource Source);
// The picture the box shows now, at its present size (white without a source).
QImage ShownPicture(const TEnginePage& Page, const QString& Name);
// A step that sets the box's source from the page at its place.
TStep ShowPicture(const QString& Name, std::function<TPictureSource(TEnginePage&)> Source);

// The engine's widget of the kind.
QWidget* MakePictureBox(QWidget* Parent, const TControlSpec& C);

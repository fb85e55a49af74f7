/*
 * Implements the picture field kind: a box that asks its source for an image at its present size
 * each time it paints, so the picture follows the box when it is resized. PictureField builds the
 * spec and MakePictureBox the widget, sized by the spec's minimum side. SetPicture, ShowPicture
 * and ShownPicture find the box by name through Box, which throws std::logic_error when the name
 * is not a picture box.
 */
#include "tesselbench/shell/EnginePicture.h"

#include <QPainter>
#include <QWidget>

#include "tesselbench/shell/PageEngine.h"

namespace {

// Paints its source's picture for its present size; white without one.
class TPictureBox : public QWidget {
 public:
  explicit TPictureBox(QWidget* Parent) : QWidget(Parent) {
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  }
  void SetSource(TPictureSource Source) {
    FSource = std::move(Source);
    update();
  }
  QImage Picture() const {
    // expandedTo keeps the image at least 1x1, so a box with no size yet still yields a non-null
    // white picture; a drawn image larger than the box is clipped to Out.
    QImage Out(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    Out.fill(Qt::white);
    if (!FSource) return Out;
    const QImage Drawn = FSource(size());
    if (Drawn.isNull()) return Out;
    QPainter Painter(&Out);
    Painter.drawImage(0, 0, Drawn);
    return Out;
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter Painter(this);
    Painter.drawImage(0, 0, Picture());
  }

 private:
  TPictureSource FSource;
};

TPictureBox* Box(const TEnginePage& Page, const QString& Name) {
  auto* B = dynamic_cast<TPictureBox*>(Page.Control(Name));
  if (!B) throw std::logic_error("no picture box " + Name.toStdString());
  return B;
}

}  // namespace

TControlSpec PictureField(const TPictureSpec& S) {
  TControlSpec C{S.Name, S.Caption, TControlKind::Picture, QVariant()};
  C.Min = S.MinimumSide;
  C.Persisted = false;
  C.AccessibleName = S.AccessibleName;
  return C;
}

void SetPicture(TEnginePage& Page, const QString& Name, TPictureSource Source) {
  Box(Page, Name)->SetSource(std::move(Source));
}

QImage ShownPicture(const TEnginePage& Page, const QString& Name) {
  return Box(Page, Name)->Picture();
}

TStep ShowPicture(const QString& Name, std::function<TPictureSource(TEnginePage&)> Source) {
  return Do([Name, Source = std::move(Source)](TEnginePage& Page) {
    SetPicture(Page, Name, Source(Page));
  });
}

QWidget* MakePictureBox(QWidget* Parent, const TControlSpec& C) {
  auto* B = new TPictureBox(Parent);
  // A spec with MinimumSide 0 or below still gets a 16x16 box.
  const int Side = std::max(16, C.Min);
  B->setMinimumSize(Side, Side);
  return B;
}

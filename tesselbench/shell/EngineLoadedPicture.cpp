#include "tesselbench/shell/EngineLoadedPicture.h"

#include <QLabel>
#include <QPixmap>
#include <QScrollArea>

#include "tesselbench/shell/PageEngine.h"

namespace {

// The scrolled view and the picture it shows, kept whole (the label shows a
// pixmap, which loses the picture's format).
class TLoadedPictureView : public QScrollArea {
 public:
  explicit TLoadedPictureView(QWidget* Parent) : QScrollArea(Parent), FShown(new QLabel) {
    FShown->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    FShown->setBackgroundRole(QPalette::Base);
    setBackgroundRole(QPalette::Dark);
    setWidget(FShown);
    setWidgetResizable(false);
    setFocusPolicy(Qt::StrongFocus);  // the arrow keys scroll a large picture
    // A whole row of the extended graphics buffer (320 dots) in view.
    setMinimumSize(340, 120);
  }

  void Show(const QImage& Picture) {
    FPicture = Picture;
    FShown->setPixmap(Picture.isNull() ? QPixmap() : QPixmap::fromImage(Picture));
    FShown->adjustSize();
    setAccessibleDescription(Picture.isNull() ? QString()
                                              : QStringLiteral("%1x%2").arg(Picture.width()).arg(
                                                    Picture.height()));
  }
  const QImage& Picture() const { return FPicture; }

 private:
  QLabel* FShown;
  QImage FPicture;
};

TLoadedPictureView* View(const TEnginePage& Page, const QString& Name) {
  return dynamic_cast<TLoadedPictureView*>(Page.Control(Name));
}

}  // namespace

TControlSpec LoadedPictureField(QString Name, const char* Caption) {
  TControlSpec C{std::move(Name), Caption, TControlKind::LoadedPicture, QVariant()};
  C.Persisted = false;
  // A scroll area takes no name from its buddy label: the label's text is its name.
  C.AccessibleName = Caption;
  return C;
}

void ShowLoadedPicture(TEnginePage& Page, const QString& Name, const QImage& Picture) {
  if (TLoadedPictureView* V = View(Page, Name)) V->Show(Picture);
}

QImage LoadedPicture(const TEnginePage& Page, const QString& Name) {
  if (const TLoadedPictureView* V = View(Page, Name)) return V->Picture();
  return {};
}

QWidget* MakeLoadedPictureView(QWidget* Parent) {
  return new TLoadedPictureView(Parent);
}

// The page engine's picture kind: a loaded picture shown whole and read back
// unchanged, named after its label for assistive technology, reached by Tab,
// and never saved with the page's values.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QLabel>
#include <QScrollArea>
#include <QSettings>

#include "BenchFixture.h"
#include "TestPage.h"
#include "tesselbench/shell/EngineLoadedPicture.h"
#include "tesselbench/shell/Persistence.h"

namespace {

class EngineLoadedPicture : public TBenchTest {};

TEST_F(EngineLoadedPicture, ShowsThePictureWholeAndGivesItBack) {
  TEnginePage Page(TestPageSpec({EditField({.Name = "edtFile", .Caption = "Файл:"}),
                                 LoadedPictureField("imgPicture", "Изображение:")},
                                {}));
  const QString Name = QStringLiteral("imgPicture");
  auto* View = qobject_cast<QScrollArea*>(Page.Control(Name));
  ASSERT_NE(View, nullptr);
  EXPECT_TRUE(LoadedPicture(Page, Name).isNull());
  EXPECT_EQ(Page.Label(Name)->buddy(), View);
  EXPECT_TRUE(View->focusPolicy() & Qt::TabFocus);

  // A picture of a format the view does not show as such comes back as it was.
  QImage Picture(300, 2, QImage::Format_Mono);
  Picture.fill(0);
  Picture.setPixel(299, 1, 1);
  ShowLoadedPicture(Page, Name, Picture);
  EXPECT_EQ(LoadedPicture(Page, Name), Picture);
  auto* Shown = qobject_cast<QLabel*>(View->widget());
  ASSERT_NE(Shown, nullptr);
  EXPECT_EQ(Shown->pixmap().size(), QSize(300, 2));
  QAccessibleInterface* A = QAccessible::queryAccessibleInterface(View);
  ASSERT_NE(A, nullptr);
  EXPECT_EQ(A->text(QAccessible::Name), QString::fromUtf8("Изображение:"));
  EXPECT_EQ(A->text(QAccessible::Description), QStringLiteral("300x2"));

  // Saved values hold the page's fields, never the picture.
  QSettings Settings(ConfigDir() + QStringLiteral("/picture.ini"), QSettings::IniFormat);
  SaveControls(&Page, Settings);
  for (const QString& Key : Settings.allKeys())
    EXPECT_FALSE(Key.contains(Name)) << Key.toStdString();
  EXPECT_FALSE(Settings.allKeys().isEmpty());

  ShowLoadedPicture(Page, Name, QImage());
  EXPECT_TRUE(LoadedPicture(Page, Name).isNull());
  EXPECT_TRUE(Shown->pixmap().isNull());
}

}  // namespace

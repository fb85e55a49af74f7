// The page engine's picture field on a small page of its own: white without
// a source, the source's picture drawn for the box's own size (set by a step
// at its place, after the call before it succeeded), and a box that takes no
// focus and carries its name for assistive technology.
#include <gtest/gtest.h>

#include <QImage>
#include <QPushButton>

#include "BenchFixture.h"
#include "TestPage.h"
#include "driver/ByName.h"
#include "tesselbench/shell/EnginePicture.h"
#include "tesselbench/shell/PageEngine.h"

namespace {

using EnginePicture = TBenchTest;

// A picture as large as the box: black on its left half.
QImage HalfBlack(QSize Box) {
  QImage Image(Box, QImage::Format_RGB32);
  Image.fill(Qt::white);
  for (int Y = 0; Y < Box.height(); ++Y)
    for (int X = 0; X < Box.width() / 2; ++X) Image.setPixel(X, Y, qRgb(0, 0, 0));
  return Image;
}

}  // namespace

TEST_F(EnginePicture, ShowsItsSourceDrawnForTheBoxSizeAfterTheCallSucceeded) {
  std::vector<QSize> Asked;
  TEnginePage Page(TestPageSpec(
      {PictureField({.Name = "pbPicture", .AccessibleName = "Картинка", .MinimumSide = 40})},
      {Button("btnDraw", "Нарисовать")
           .Does({Call(DRIVER_NAME("Beep")),
                  ShowPicture(QStringLiteral("pbPicture"), [&Asked](TEnginePage&) {
                    return [&Asked](QSize Box) {
                      Asked.push_back(Box);
                      return HalfBlack(Box);
                    };
                  })}),
       Button("btnClear", "Стереть")
           .Does({Do([](TEnginePage& P) { SetPicture(P, QStringLiteral("pbPicture"), {}); })})
           .WithoutProtocol()}));
  Page.resize(400, 300);
  Page.show();
  QWidget* Box = Page.Control(QStringLiteral("pbPicture"));
  ASSERT_NE(Box, nullptr);
  EXPECT_EQ(Box->focusPolicy(), Qt::NoFocus);
  EXPECT_EQ(Box->accessibleName(), QStringLiteral("Картинка"));
  EXPECT_GE(Box->width(), 40);

  const auto Pixel = [&](int X, int Y) { return ShownPicture(Page, QStringLiteral("pbPicture")).pixel(X, Y); };
  EXPECT_EQ(Pixel(0, 0), qRgb(255, 255, 255));  // white without a source

  // The call before it fails: the picture is not set.
  Recorder().Script(TMethodId::Beep, 1);
  Page.Press(QStringLiteral("btnDraw"));
  EXPECT_EQ(Pixel(0, 0), qRgb(255, 255, 255));
  EXPECT_TRUE(Asked.empty());

  Page.Press(QStringLiteral("btnDraw"));
  const QImage Shown = ShownPicture(Page, QStringLiteral("pbPicture"));
  EXPECT_EQ(Shown.size(), Box->size());
  ASSERT_FALSE(Asked.empty());
  EXPECT_EQ(Asked.back(), Box->size());
  EXPECT_EQ(Shown.pixel(0, 0), qRgb(0, 0, 0));
  EXPECT_EQ(Shown.pixel(Shown.width() - 1, 0), qRgb(255, 255, 255));

  Page.Press(QStringLiteral("btnClear"));
  EXPECT_EQ(Pixel(0, 0), qRgb(255, 255, 255));
}

#pragma once
// How the image page loads a picture into the device's graphics memory, free
// of widgets: the line-by-line load, the extended load (in blocks where the
// device takes them), the load in one command and the "graphics 512" block
// load. Every load reports a failed call through Ask ("Error %d: %s\nContinue?")
// and goes on only when it answers yes; Progress sees the rows done; a load
// stops between calls when Stop is set.

#include <QImage>
#include <QString>
#include <atomic>
#include <functional>

#include "driver/IDriver.h"
#include "tesselbench/graphics/Picture.h"

// Rows the line-by-line load takes at most.
constexpr int kMaxLoadLineRows = 200;

struct TLoadCallbacks {
  // A failed call: its code and description; true continues.
  std::function<bool(int Code, const QString& Description)> Ask;
  std::function<void(int Done, int Total)> Progress;
  const std::atomic_bool* Stop = nullptr;
};

struct TLoadResult {
  bool Completed = false;  // every row loaded (failures the user let pass included)
  int Calls = 0;           // load calls made
  int LastCode = 0;        // the code of the last failure, 0 without one
  QString Error;           // a load that could not start, translated; empty otherwise
};

// The question shown on a failed call: "Error %d: %s\nContinue?" (translated).
QString LoadErrorQuestion(int Code, const QString& Description);

// "Загрузка изображения": rows 0 .. min(height, 200) − 1 as LineNumber = row + 1
// with the unclipped row of the buffer; a failure the user lets pass repeats
// the row.
TLoadResult LoadLineByLine(IDriver& Driver, const QImage& Picture, TGraphBuffer Buffer,
                           const TLoadCallbacks& Callbacks);

// The device's facts the extended load needs.
struct TExtendedLoadParams {
  bool BlockGraphics = false;  // CapLoadBlockGraphics
  int MaxCmdLength = 0;
  int FirstDrawLine = 0;
  int FirstLine = 1;  // "№ первой строки:"
};
// Rows per LoadLineDataEx call in block mode: (MaxCmdLength − 10) div 40, at
// least 1.
int ExtendedGroupRows(int MaxCmdLength);
// "Расширенная загрузка": in groups of ExtendedGroupRows rows from
// FirstDrawLine (a failure let pass goes on with the next group), or row by
// row from the first line (a failure let pass repeats the row).
TLoadResult LoadExtended(IDriver& Driver, const QImage& Picture, const TExtendedLoadParams& Params,
                         const TLoadCallbacks& Callbacks);

// "Загрузка одной командой": every row's 40 bytes in one WideLoadLineData
// from the first line; its result is not checked, as the page shows it.
TLoadResult LoadWide(IDriver& Driver, const QImage& Picture, int FirstLine);

// Rows per LoadGraphics512 call: (MaxCmdLength − 12) div RowLength, at least 1.
int Graphics512GroupRows(int MaxCmdLength, int RowLength);
// "Загрузка графики 512": groups of clipped rows from the first line; a
// failure let pass repeats the group. A picture whose clipped row is empty
// (no width) loads nothing and says so in Error.
TLoadResult LoadGraphics512(IDriver& Driver, const QImage& Picture, TGraphBuffer Buffer,
                            int FirstLine, int MaxCmdLength, const TLoadCallbacks& Callbacks);

// "Открыть файл": the line range a picture of Height rows takes from the
// device's first graphics line (model parameter 27): false when the device
// does not tell it (the page keeps its values).
bool PictureLineRange(IDriver& Driver, int Height, int& First, int& Last);

// The print buttons: "Печать изображения" (Draw, its result shown, not
// checked), "Расширенная печать" (DrawEx), "Печать с масштабир." (DrawScale),
// "Печать графики 512" (PrintGraphics512).
enum class TPictureDraw { Draw, DrawEx, DrawScale, Graphics512 };
struct TPictureDrawParams {
  int FirstLine = 1, LastLine = 200;
  bool Receipt = true, Journal = false, Slip = false, Delayed = false, SlipCheck = false;
  int VertScale = 1, HorizScale = 1;
};
int DrawPicture(IDriver& Driver, TPictureDraw Kind, const TPictureDrawParams& Params);

/*
 * Feeds a picture's dot rows to the driver, whose calls use properties set just before them: each
 * load sets the line number and row bytes, then calls the load command. The looping loads check
 * Stop before each call, count every call and pass each nonzero code to GoOn, which records it and
 * asks whether to go on; they differ in what a passed failure does next. PictureLineRange reads
 * the device's first graphics line, and DrawPicture sets print options and makes one print call.
 */
#include "tesselbench/graphics/PictureLoad.h"

#include <algorithm>

#include "common/text/Intl.h"

namespace {

bool Stopped(const TLoadCallbacks& C) {
  // Without a Stop flag the load never stops early.
  return C.Stop && C.Stop->load();
}

void Progress(const TLoadCallbacks& C, int Done, int Total) {
  if (C.Progress) C.Progress(Done, Total);
}

// After a failed call: true when the user lets the load go on.
bool GoOn(IDriver& Driver, int Code, const TLoadCallbacks& C, TLoadResult& Result) {
  // Kept even when the user continues, so a completed load may still report a nonzero LastCode.
  Result.LastCode = Code;
  // Without Ask any failure ends the load. The description is fetched right after the failed call,
  // before any other driver call.
  if (!C.Ask) return false;
  return C.Ask(Code, Driver.ResultCodeDescription());
}

QByteArray Rows(const QImage& Picture, int First, int Count, TGraphBuffer Buffer, bool Clip) {
  QByteArray Data;
  for (int Row = First; Row < First + Count; ++Row)
    Data += GetLineData(Picture, Row, Buffer, Clip);
  return Data;
}

}  // namespace

QString LoadErrorQuestion(int Code, const QString& Description) {
  // The message's "\n\r" of old is a plain line break here.
  return QString::asprintf(_("Error %d: %s\nContinue?"), Code, Description.toUtf8().constData());
}

TLoadResult LoadLineByLine(IDriver& Driver, const QImage& Picture, TGraphBuffer Buffer,
                           const TLoadCallbacks& Callbacks) {
  TLoadResult Result;
  if (Picture.isNull()) return Result;
  // A picture of 350 rows loads rows 0..199 as LineNumber 1..200.
  const int Total = std::min(Picture.height(), kMaxLoadLineRows);
  for (int Row = 0; Row < Total;) {
    if (Stopped(Callbacks)) return Result;
    Driver.SetLineNumber(Row + 1);
    Driver.SetLineData(GetLineData(Picture, Row, Buffer, false));
    ++Result.Calls;
    if (const int Code = Driver.LoadLineData(); Code != 0) {
      if (!GoOn(Driver, Code, Callbacks, Result)) return Result;
      // Row is not advanced, so a device that keeps failing is asked again until the answer is no
      // or Stop is set.
      continue;  // the same row again
    }
    ++Row;
    Progress(Callbacks, Row, Total);
  }
  Result.Completed = true;
  return Result;
}

int ExtendedGroupRows(int MaxCmdLength) {
  // Example: 250 gives 240 / 40 = 6 rows per call; anything below 90 gives 1.
  return std::max(1, (MaxCmdLength - 10) / kExtendedRowBytes);
}

TLoadResult LoadExtended(IDriver& Driver, const QImage& Picture, const TExtendedLoadParams& Params,
                         const TLoadCallbacks& Callbacks) {
  TLoadResult Result;
  if (Picture.isNull()) return Result;
  const int Total = Picture.height();
  if (Params.BlockGraphics) {
    const int K = ExtendedGroupRows(Params.MaxCmdLength);
    for (int First = 0; First < Total; First += K) {
      if (Stopped(Callbacks)) return Result;
      const int Count = std::min(K, Total - First);
      Driver.SetLineNumber(Params.FirstDrawLine + First);
      Driver.SetLineData(Rows(Picture, First, Count, TGraphBuffer::Extended, false));
      ++Result.Calls;
      if (const int Code = Driver.LoadLineDataEx(); Code != 0) {
        // No retry here: the failed group is skipped and its Progress still reported.
        if (!GoOn(Driver, Code, Callbacks, Result)) return Result;
      }
      Progress(Callbacks, First + Count, Total);
    }
  } else {
    for (int Row = 0; Row < Total;) {
      if (Stopped(Callbacks)) return Result;
      Driver.SetLineNumber(Params.FirstLine + Row);
      Driver.SetLineData(GetLineData(Picture, Row, TGraphBuffer::Extended, false));
      ++Result.Calls;
      if (const int Code = Driver.LoadLineDataEx(); Code != 0) {
        if (!GoOn(Driver, Code, Callbacks, Result)) return Result;
        continue;
      }
      ++Row;
      Progress(Callbacks, Row, Total);
    }
  }
  Result.Completed = true;
  return Result;
}

TLoadResult LoadWide(IDriver& Driver, const QImage& Picture, int FirstLine) {
  TLoadResult Result;
  if (Picture.isNull()) return Result;
  Driver.SetLineNumber(FirstLine);
  // Every row at 40 bytes in one buffer, so 100 rows make 4000 bytes; no Stop, Ask or Progress
  // applies.
  Driver.SetLineData(Rows(Picture, 0, Picture.height(), TGraphBuffer::Extended, false));
  ++Result.Calls;
  Result.LastCode = Driver.WideLoadLineData();
  Result.Completed = Result.LastCode == 0;
  return Result;
}

int Graphics512GroupRows(int MaxCmdLength, int RowLength) {
  if (RowLength <= 0) return 1;
  // Example: 250 and a clipped row of 13 bytes give 238 / 13 = 18 rows per call.
  return std::max(1, (MaxCmdLength - 12) / RowLength);
}

TLoadResult LoadGraphics512(IDriver& Driver, const QImage& Picture, TGraphBuffer Buffer,
                            int FirstLine, int MaxCmdLength, const TLoadCallbacks& Callbacks) {
  TLoadResult Result;
  if (Picture.isNull()) return Result;
  // The clipped length depends only on the width, so row 0 gives it for every row.
  const int Length = GetLineData(Picture, 0, Buffer, true).size();
  const int Total = Picture.height();
  if (Length == 0 || Total == 0) {
    Result.Error = QString::fromUtf8(_("В изображении нет строк для загрузки"));
    return Result;
  }
  const int K = Graphics512GroupRows(MaxCmdLength, Length);
  for (int R = 1; R <= Total;) {
    if (Stopped(Callbacks)) return Result;
    // Example with Total 50 and K 18: groups start at 1, 19 and 37 and take 18, 18 and 14 rows.
    const int Count = std::min(R + K - 1, Total) - R + 1;
    Driver.SetFirstLineNumber(FirstLine + R - 1);
    Driver.SetLineLength(Length);
    Driver.SetLineData(Rows(Picture, R - 1, Count, Buffer, true));
    // Here LineNumber carries the group's row count, not a row number.
    Driver.SetLineNumber(Count);
    Driver.SetGraphBufferType(static_cast<int>(Buffer));
    ++Result.Calls;
    if (const int Code = Driver.LoadGraphics512(); Code != 0) {
      if (!GoOn(Driver, Code, Callbacks, Result)) return Result;
      continue;  // the same group again
    }
    R += Count;
    Progress(Callbacks, R - 1, Total);
  }
  Result.Completed = true;
  return Result;
}

bool PictureLineRange(IDriver& Driver, int Height, int& First, int& Last) {
  constexpr int kFirstDrawLineParam = 27;
  Driver.SetModelParamNumber(kFirstDrawLineParam);
  if (Driver.ReadModelParamValue() != 0) return false;
  bool Ok = false;
  const int Value = Driver.ModelParamValue().toInt(&Ok);
  if (!Ok) return false;
  First = Value;
  Last = Height + Value - 1;
  return true;
}

int DrawPicture(IDriver& Driver, TPictureDraw Kind, const TPictureDrawParams& Params) {
  // Draw alone sets none of the ribbon, slip or delayed options.
  if (Kind != TPictureDraw::Draw) {
    Driver.SetUseReceiptRibbon(Params.Receipt);
    Driver.SetUseJournalRibbon(Params.Journal);
    Driver.SetUseSlipDocument(Params.Slip);
    Driver.SetDelayedPrint(Params.Delayed);
    Driver.SetUseSlipCheck(Params.SlipCheck);
  }
  Driver.SetFirstLineNumber(Params.FirstLine);
  Driver.SetLastLineNumber(Params.LastLine);
  if (Kind == TPictureDraw::DrawScale || Kind == TPictureDraw::Graphics512) {
    Driver.SetVertScale(Params.VertScale);
    Driver.SetHorizScale(Params.HorizScale);
  }
  switch (Kind) {
    case TPictureDraw::Draw:
      return Driver.Draw();
    case TPictureDraw::DrawEx:
      return Driver.DrawEx();
    case TPictureDraw::DrawScale:
      return Driver.DrawScale();
    case TPictureDraw::Graphics512:
      return Driver.PrintGraphics512();
  }
  return 0;
}

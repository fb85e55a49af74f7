// The graphics and barcode methods that the driver composes itself: a
// barcode's data block from its hexadecimal text, a 2D barcode loaded in
// 64-byte blocks and printed, all the lines of a picture loaded in commands
// of as many 40-byte rows as a block carries, and a picture file loaded the
// same way (LoadImage; ShowProgress has nothing to show here).

#include <QRegularExpression>

#include "common/text/Hex.h"
#include "driver/ResultCodes.h"
#include "tessel/GraphicsCommandCodes.h"
#include "tessel/ImageFile.h"
#include "tessel/Tessel.h"

using namespace tessel;
using P = TPropertyId;

namespace {

constexpr int kBlockBytes = 64;
constexpr int kMaxBlocks = 256;
constexpr int kRowBytes = 40;
// Rows of 40 bytes one LoadLineDataEx block carries (255 bytes less code,
// password and line number).
constexpr int kRowsPerBlock = (kMaxBlockLength - 2 - 4 - 2) / kRowBytes;

// "01 AB ff" as bytes: pairs of digits, blanks between them ignored; none
// for anything else.
std::optional<QByteArray> HexBytes(const QString& Text) {
  QString Digits = Text;
  Digits.remove(QRegularExpression(QStringLiteral("\\s")));
  if (Digits.size() % 2) return std::nullopt;
  const auto Bytes = varkon::HexDecodePairs(Digits.toStdString());
  if (!Bytes) return std::nullopt;
  return QByteArray(Bytes->data(), static_cast<qsizetype>(Bytes->size()));
}

}  // namespace

int TTessel::SendFields(std::uint16_t Code, const QByteArray& Data, int LineNumber) {
  const TCommandDef& Command = *FindCommand(Code);
  TFieldValues Request(Command.Request);
  try {
    ReadBindings(Request, [this](TPropertyId Id) { return Stored(Id); });
    if (Request.Has("Data")) Request.Set("Data", Data);
    if (LineNumber >= 0) Request.Set("Line", LineNumber);
  } catch (const ECodecError&) {
    return FinishCode(kResultBadValue);
  }
  TAnswer Answer;
  return Exchange(Command, Stored(P::Password).toInt(), Request, Answer);
}

bool TTessel::RunGraphicsMethod(TMethodId Id, int& Code) {
  switch (Id) {
    case TMethodId::LoadBlockData: {
      const auto Bytes = HexBytes(Stored(P::BlockDataHex).toString());
      if (!Bytes || Bytes->isEmpty() || Bytes->size() > kBlockBytes) {
        Code = FinishCode(kResultBadValue);
        return true;
      }
      Code = SendFields(cmd::kLoadBlockData, *Bytes);
      if (!Code) Code = FinishCode(kResultOk);
      return true;
    }
    case TMethodId::LoadAndPrint2DBarcode: {
      // BarCode's text as UTF-8, or without one the bytes of BlockDataHex.
      QByteArray Data = Stored(P::BarCode).toString().toUtf8();
      if (Data.isEmpty()) {
        const auto Bytes = HexBytes(Stored(P::BlockDataHex).toString());
        if (!Bytes) {
          Code = FinishCode(kResultBadValue);
          return true;
        }
        Data = *Bytes;
      }
      if (Data.isEmpty() || Data.size() > kBlockBytes * kMaxBlocks) {
        Code = FinishCode(kResultBadValue);
        return true;
      }
      const int Type0 = Stored(P::BlockType).toInt(), Number0 = Stored(P::BlockNumber).toInt();
      const int Start0 = Stored(P::BarcodeStartBlockNumber).toInt();
      const int Length0 = Stored(P::BarcodeDataLength).toInt();
      Store(P::BlockType, 0);
      for (int N = 0; N * kBlockBytes < Data.size() && !Code; ++N) {
        Store(P::BlockNumber, N);
        Code = SendFields(cmd::kLoadBlockData, Data.mid(N * kBlockBytes, kBlockBytes));
      }
      if (!Code) {
        Store(P::BarcodeStartBlockNumber, 0);
        Store(P::BarcodeDataLength, static_cast<int>(Data.size()));
        Code = SendFields(cmd::kPrint2DBarcode, {});
      }
      // The page's own block settings stay as they were.
      Store(P::BlockType, Type0);
      Store(P::BlockNumber, Number0);
      Store(P::BarcodeStartBlockNumber, Start0);
      Store(P::BarcodeDataLength, Length0);
      if (!Code) Code = FinishCode(kResultOk);
      return true;
    }
    case TMethodId::WideLoadLineData: {
      const QByteArray Data = Stored(P::LineData).toByteArray();
      if (Data.isEmpty() || Data.size() % kRowBytes) {
        Code = FinishCode(kResultBadValue);
        return true;
      }
      const int First = Stored(P::LineNumber).toInt();
      const int Chunk = kRowsPerBlock * kRowBytes;
      for (int Offset = 0; Offset < Data.size() && !Code; Offset += Chunk)
        Code = SendFields(cmd::kLoadLineDataEx, Data.mid(Offset, Chunk), First + Offset / kRowBytes);
      if (!Code) Code = FinishCode(kResultOk);
      return true;
    }
    case TMethodId::LoadImage: {
      std::vector<QByteArray> Rows;
      QString Why;
      if (!ReadImageRows(Stored(P::FileName).toString(), Stored(P::CenterImage).toBool(), Rows,
                         Why)) {
        Code = Finish(kResultFileNotRead, Why);
        return true;
      }
      const int First = Stored(P::LineNumber).toInt();
      const int Count = static_cast<int>(Rows.size());
      if (First < 0 || First + Count > kMaxImageLines) {
        Code = FinishCode(kResultBadValue);
        return true;
      }
      for (int Row = 0; Row < Count && !Code; Row += kRowsPerBlock) {
        QByteArray Data;
        for (int I = Row; I < std::min(Count, Row + kRowsPerBlock); ++I) Data += Rows[I];
        Code = SendFields(cmd::kLoadLineDataEx, Data, First + Row);
      }
      if (!Code) {
        Store(P::FirstLineNumber, First);
        Store(P::LastLineNumber, First + Count - 1);
        Code = FinishCode(kResultOk);
      }
      return true;
    }
    default:
      return false;
  }
}

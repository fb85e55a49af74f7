// The picture of the printed paper: every line of text and row of dots in
// the order printed, cut into pieces at each document's end and at each
// cut, for kktsim's tape images.

#include "tessel/vkkt/Device.h"
#include "tessel/vkkt/DeviceErrors.h"

namespace vkkt {

namespace {

// At most this many finished pieces wait for a reader; older ones go.
constexpr std::size_t kMaxWaitingPieces = 256;
// Dot rows one piece holds at most (a very long run of graphics stays bounded).
constexpr std::size_t kMaxPieceLines = 100000;  // as Print bounds its text lines

}  // namespace

std::uint8_t TDevice::AcceptOperator(std::uint32_t Password) {
  if (std::uint8_t E = Authenticate(Password)) return E;
  NoteOperator(Password);
  return kOk;
}

void TDevice::PrintTapeLine(const QString& Line) {
  Print(Line);
}

void TDevice::PrintDots(const QByteArray& Row, const QString& TapeText) {
  if (FKeepPaper && FPaperPiece.size() < kMaxPieceLines)
    FPaperPiece.push_back({{}, Row.leftJustified(72, '\0', true).toStdString()});
  if (TapeText.isNull()) return;
  // The text tape and the print buffer, without a second row of dots.
  const bool Keep = FKeepPaper;
  FKeepPaper = false;
  Print(TapeText);
  FKeepPaper = Keep;
}

void TDevice::KeepPaper(bool On) {
  TLock L(FMutex);
  FKeepPaper = On;
  if (!On) {
    FPaperPiece.clear();
    FPaperDone.clear();
  }
}

std::vector<tessel::TPrintedDocument> TDevice::TakePaper() {
  TLock L(FMutex);
  std::vector<tessel::TPrintedDocument> Out;
  Out.swap(FPaperDone);
  return Out;
}

void TDevice::EndPaperPiece(bool Document) {
  if (Document) {
    FCutsAfterDocument = 0;
  } else {
    ++FCutsAfterDocument;
  }
  if (!FKeepPaper) return;
  std::vector<tessel::TPrintedLine> Piece;
  Piece.swap(FPaperPiece);
  const bool Printed = std::any_of(Piece.begin(), Piece.end(), [](const tessel::TPrintedLine& L) {
    return !L.Dots.empty() || QString::fromStdString(L.Text).trimmed().remove('~').size() > 0;
  });
  if (!Printed) return;
  std::string Name = std::to_string(FDocuments);
  if (!Document) Name += "-" + std::to_string(FCutsAfterDocument);
  FPaperDone.push_back({std::move(Name), std::move(Piece)});
  if (FPaperDone.size() > kMaxWaitingPieces) FPaperDone.erase(FPaperDone.begin());
}

}  // namespace vkkt

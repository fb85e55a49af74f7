/*
 * Turns driver answers into TDocumentRec records and list rows, and runs TDocumentReader, which
 * walks document numbers on its own std::thread (Start) or on the caller's (Read). The worker
 * appends records under FMutex while others copy them through Documents, and it publishes each
 * number on the event bus. Stop flags are checked before each document.
 */
#include "tesselbench/fn/FnDocuments.h"

#include "common/text/Intl.h"
#include "driver/IDriver.h"
#include "tesselbench/fn/EventBus.h"

namespace {

QString Tr(const char* Text) {
  return QString::fromUtf8(_(Text));
}

}  // namespace

bool DocumentHasSum(int DocType) {
  return DocType == 3 || DocType == 4 || DocType == 31 || DocType == 41;
}

QString FNDocumentTypeToStr(const TDocumentRec& Doc) {
  QString Name;
  switch (Doc.DocType) {
    case 1: Name = Tr(N_("регистрация ФН")); break;
    case 2: Name = Tr(N_("откр. смены")); break;
    case 3: Name = Tr(N_("чек")); break;
    case 4: Name = Tr(N_("БСО")); break;
    case 5: Name = Tr(N_("закр. смены")); break;
    case 6: Name = Tr(N_("закр. фн")); break;
    case 7: Name = Tr(N_("подтв. оператора")); break;
    case 11: Name = Tr(N_("изм. парам. регистрации")); break;
    case 21: Name = Tr(N_("отч. о тек. сост. расч.")); break;
    case 31: Name = Tr(N_("чек корр.")); break;
    case 41: Name = Tr(N_("БСО корр.")); break;
    default: Name = Tr(N_("неизв."));
  }
  // Sum types get the check type's suffix (31 with CheckType 1 gives "чек корр. прихода"); an
  // unknown check type adds nothing. Shift opening and closing get the session number.
  if (DocumentHasSum(Doc.DocType)) {
    switch (Doc.CheckType) {
      case 1: Name += Tr(N_(" прихода")); break;
      case 2: Name += Tr(N_(" возвр. прихода")); break;
      case 3: Name += Tr(N_(" расхода")); break;
      case 4: Name += Tr(N_(" возвр. расхода")); break;
      default: break;
    }
  } else if (Doc.DocType == 2 || Doc.DocType == 5) {
    Name += Tr(N_(" №")) + QString::number(Doc.SessionNumber);
  }
  return Name;
}

QStringList DocumentRow(const TDocumentRec& Doc) {
  const QString Sum =
      DocumentHasSum(Doc.DocType)
          ? QString::number(static_cast<double>(Doc.DocSum.Units()) / TMoney::kScale, 'f', 2)
          : QStringLiteral("-");
  return {QString::number(Doc.DocNumber),
          Doc.DocDate.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")), FNDocumentTypeToStr(Doc),
          Sum, Doc.DocFS};
}

TDocumentRec DocumentOfDriver(IDriver& Driver, std::uint32_t Number) {
  TDocumentRec Doc;
  Doc.DocNumber = Number;
  Doc.DocDate = QDateTime(Driver.Date(), Driver.Time());
  Doc.DocType = Driver.DocumentType();
  Doc.CheckType = Driver.OperationType();
  // Non-sum documents keep the default DocSum, and Summ1 is not read for them.
  if (DocumentHasSum(Doc.DocType)) Doc.DocSum = Driver.Summ1();
  Doc.SessionNumber = Driver.SessionNumber();
  Doc.DocFS = Driver.FiscalSignAsString();
  Doc.HasOFDTicket = Driver.OFDTicketReceived();
  return Doc;
}

TDocumentReader::TDocumentReader(IDriver& Driver, std::uint32_t First, std::uint32_t Last)
    : FDriver(Driver), FFirst(First), FLast(Last) {}

TDocumentReader::~TDocumentReader() {
  // Stop comes before Join, so a running worker leaves its loop at the next document instead of
  // reading on to FLast.
  Stop();
  Join();
}

void TDocumentReader::Start(std::function<void()> OnEnd) {
  // A finished thread is joined before FThread is assigned again, so a reader can be started anew
  // after it ended.
  Join();
  FOnEnd = std::move(OnEnd);
  FRunning = true;
  FThread = std::thread([this] { Run(); });
}

void TDocumentReader::Read(const std::atomic<bool>& AlsoStop) {
  FAlsoStop = &AlsoStop;
  FRunning = true;
  Run();
}

void TDocumentReader::Join() {
  if (FThread.joinable()) FThread.join();
}

std::vector<TDocumentRec> TDocumentReader::Documents() const {
  // A copy taken under FMutex, so the list so far can be read while the worker still appends.
  std::lock_guard Lock(FMutex);
  return FDocuments;
}

QString TDocumentReader::FailureText() const {
  std::lock_guard Lock(FMutex);
  if (FResultCode == 0) return {};
  return QString::fromUtf8(_("Чтение списка документов прервано: документ %1, (%2) %3"))
      .arg(FFailedNumber)
      .arg(FResultCode.load())
      .arg(FResultDescription);
}

void TDocumentReader::Run() {
  // 64-bit, so that a range ending at the largest number ends.
  const auto Stopping = [this] { return FStop || (FAlsoStop && *FAlsoStop); };
  // With First and Last both 4294967295, the loop reads one document, and then N becomes
  // 4294967296, past FLast.
  for (std::uint64_t N = FFirst; N <= FLast && !Stopping(); ++N) {
    const auto Number = static_cast<std::uint32_t>(N);
    TDocumentRec Doc;
    {
      // The driver stays locked from setting the number through reading the record, so no other
      // caller changes the found document in between.
      const auto Hold = FDriver.Lock();
      FDriver.SetDocumentNumber(static_cast<int>(Number));
      if (const int Code = FDriver.FNFindDocument()) {
        std::lock_guard Lock(FMutex);
        FFailedNumber = Number;
        FResultDescription = FDriver.ResultCodeDescription();
        FResultCode = Code;
        break;
      }
      Doc = DocumentOfDriver(FDriver, Number);
    }
    {
      std::lock_guard Lock(FMutex);
      FDocuments.push_back(Doc);
    }
    TEventBus::Instance().Publish(kReadEventChannel, QString::number(Number));
  }
  // Cleared before OnEnd, so the callback already sees Running() false.
  FRunning = false;
  if (FOnEnd) FOnEnd();
}

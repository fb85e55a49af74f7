/*
 * Runs the receipt database loops on top of the driver's document queries. Both loops begin with
 * DBQueryDocumentsInSession and then fetch one document at a time until a code ends them or
 * Stopped says so. The result goes into a TDatabaseRun, and End records the code that stopped the
 * loop. Afterwards a shared rule decides the message: the end-of-documents code is not an error,
 * and an empty run that was not ended by an error reports that nothing was found.
 */
#include "tesselbench/pages/ReceiptDatabase.h"

#include <QDateTime>
#include <QLocale>

#include "common/text/Intl.h"
#include "driver/IDriver.h"
#include "driver/ResultCodes.h"

namespace {

QString Tr(const char* Id) {
  return QString::fromUtf8(_(Id));
}

// The number of lines fed after each printed document.
constexpr int kFeedLines = 2;

QString NoneFound() {
  return Tr("Нет найденных документов");
}

QString ErrorMessage(const TDatabaseRun& Run) {
  // Reads as "Ошибка: " followed by the code, a comma and the description.
  return Tr("Ошибка: ") + QString::number(Run.EndCode) + QStringLiteral(", ") + Run.EndDescription;
}

const char* TypeWord(int Type) {
  // The four receipt types; any other document type gives nullptr and adds no lines.
  switch (Type) {
    case 1:
      return N_("ПРИХОД");
    case 2:
      return N_("РАСХОД");
    case 3:
      return N_("ВОЗВРАТ ПРИХОДА");
    case 4:
      return N_("ВОЗВРАТ РАСХОДА");
    default:
      return nullptr;
  }
}

// Ends the run on a code: the end of the documents is cleared.
void End(IDriver& Driver, TDatabaseRun& Run, int Code) {
  Run.EndCode = Code;
  // The description is read before ClearResult, so it still belongs to the ending code.
  Run.EndDescription = Driver.ResultCodeDescription();
  if (Code == kResultNoMoreDocuments) Driver.ClearResult();
}

}  // namespace

TDatabaseRun PrintControlTape(IDriver& Driver, const std::function<bool()>& Stopped) {
  TDatabaseRun Run;
  // When the query fails, the run ends with no message and nothing to finish.
  if (const int Code = Driver.DBQueryDocumentsInSession()) {
    Run.EndCode = Code;
    Run.EndDescription = Driver.ResultCodeDescription();
    return Run;
  }
  for (;;) {
    if (Stopped && Stopped()) {
      Run.Stopped = true;
      break;
    }
    int Code = Driver.DBPrintNextDocument();
    // The feed is tried only after a successful print, and its code then becomes the one that can
    // end the loop.
    if (Code == 0) {
      Driver.SetStringQuantity(kFeedLines);
      Code = Driver.FeedDocument();
      if (Code == 0) {
        ++Run.Documents;
        continue;
      }
      ++Run.Documents;  // printed; only the feed failed
    }
    End(Driver, Run, Code);
    break;
  }
  // The end of the documents and a stop (EndCode 0) are not errors.
  const bool RealError = Run.EndCode != 0 && Run.EndCode != kResultNoMoreDocuments;
  if (Run.Documents > 0) {
    // FinishDocument's own result is not looked at; any error shown is the one that ended
    // printing.
    Driver.FinishDocument();
    if (RealError) Run.Message = ErrorMessage(Run);
  } else if (!RealError) {
    Run.Message = NoneFound();
  }
  return Run;
}

TDatabaseRun ReadSessionSums(IDriver& Driver, const std::function<void(const QString&)>& AddLine,
                             const std::function<bool()>& Stopped) {
  TDatabaseRun Run;
  if (const int Code = Driver.DBQueryDocumentsInSession()) {
    Run.EndCode = Code;
    Run.EndDescription = Driver.ResultCodeDescription();
    return Run;
  }
  const QLocale Locale = QLocale::system();
  for (;;) {
    if (Stopped && Stopped()) {
      Run.Stopped = true;
      break;
    }
    // Any non-zero code, including the end of the documents, goes through End and leaves the loop.
    if (const int Code = Driver.DBGetNextDocument()) {
      End(Driver, Run, Code);
      break;
    }
    // Documents are counted before the type test, so those of other types also count.
    ++Run.Documents;
    const char* Word = TypeWord(Driver.DBDocType());
    if (!Word) continue;
    const QDateTime When(Driver.Date(), Driver.Time());
    QString Head = Tr("СМЕНА %d/ФД %d");
    // Each "%d" is replaced in turn, first with the session number and then with the document
    // number, e.g. "СМЕНА 5/ФД 123"; a translation with fewer placeholders just leaves the rest
    // unused.
    for (int Number : {Driver.SessionNumber(), Driver.DocumentNumber()}) {
      const qsizetype At = Head.indexOf(QLatin1String("%d"));
      if (At >= 0) Head.replace(At, 2, QString::number(Number));
    }
    AddLine(Head);
    AddLine(Locale.toString(When, QLocale::ShortFormat) + Tr("  КАССОВЫЙ ЧЕК/") + Tr(Word));
    QString Total = Tr("ИТОГ =%.2f");
    // Summ1 is shown with two decimals, whatever the printf-style placeholder in the text.
    Total.replace(QLatin1String("%.2f"), QString::number(Driver.Summ1().ToDouble(), 'f', 2));
    AddLine(Total);
    // An empty line separates one receipt's lines from the next.
    AddLine(QString());
  }
  const bool RealError = Run.EndCode != 0 && Run.EndCode != kResultNoMoreDocuments;
  // Here too, a run ended by a real error leaves the message empty.
  if (Run.Documents == 0 && !RealError) Run.Message = NoneFound();
  return Run;
}

#pragma once
// The receipt database pages' loops, without widgets. They run on the UI
// thread: Stopped is asked between documents (and processes pending events,
// so that "Прервать" is heard).

#include <QString>
#include <QStringList>
#include <functional>

class IDriver;

struct TDatabaseRun {
  int Documents = 0;  // documents printed, or read
  int EndCode = 0;    // the code that ended the loop (-41: no more documents)
  QString EndDescription;
  bool Stopped = false;
  // What the page shows in a message box afterwards, or nothing. A real
  // error stays the error: it is never told as "Нет найденных документов".
  QString Message;
};

// "Распечатать контрольную ленту": the session's documents printed one by
// one with two lines fed after each. The end of the documents (-41) is
// cleared; printed documents are finished with FinishDocument. When an error
// ended the printing after some documents, FinishDocument still finishes
// them and the message names the error, which FinishDocument's own result
// would otherwise hide. Nothing is printed when the query fails.
TDatabaseRun PrintControlTape(IDriver& Driver, const std::function<bool()>& Stopped = {});

// "Суммы чеков за смену": four lines per receipt of the session (types 1..4)
// added through AddLine; every document read counts.
TDatabaseRun ReadSessionSums(IDriver& Driver, const std::function<void(const QString&)>& AddLine,
                             const std::function<bool()>& Stopped = {});

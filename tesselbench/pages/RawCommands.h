#pragma once
// The command page's logic without widgets: the raw command typed as
// hexadecimal text, the scan for commands the device does not support, and
// the modem's parameter list with its "Прочитать все".

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class IDriver;

// The command typed in "Команда, HEX:": every group of hexadecimal digits
// read whole; a bad group or an empty text raises EUserError with a message
// and nothing is sent (never a command cut short at the bad group).
QByteArray ParseRawCommand(const QString& Text);

// The scan "Список неподдерживаемых команд": every command code 0..255 but
// 22 sent alone. The UI thread calls Step until it returns false, processing
// events between steps; a stop request ends it before the next code.
class TCommandScan {
 public:
  static constexpr int kSkippedCode = 0x16;

  // The question asked before a scan starts (it sends 255 commands).
  static QString ConfirmationText();

  // Sends the next code; false when the scan has ended (all codes sent, a
  // negative code met, or Stop).
  bool Step(IDriver& Driver);
  void Stop() { FStopped = true; }
  bool Finished() const { return FFinished; }
  // "Неподдерживаемые команды", then one line per unsupported code ("%.2x")
  // and, for a link failure, "Error: <signed code>".
  const QStringList& Lines() const { return FLines; }
  // The codes sent so far.
  const std::vector<int>& Sent() const { return FSent; }

 private:
  int FNext = 0;
  bool FStopped = false;
  bool FFinished = false;
  QStringList FLines;
  std::vector<int> FSent;
};

// One known parameter of the modem.
struct TModemParam {
  int Number;
  const char* Access;  // "R", "W" or "RW"
  const char* Name;    // message id
  bool Readable() const;
  // "<number> [<access>] <name>", as the list shows it.
  QString ItemText() const;
};

const std::vector<TModemParam>& ModemParams();

// "Прочитать все": each readable parameter read in turn and added as a line
// "<item text>: <value>"; the first failing read ends it with its code (the
// lines read stay). Stopped is asked before each read (and may process
// events).
int ReadAllModemParameters(IDriver& Driver, const std::function<void(const QString&)>& AddLine,
                           const std::function<bool()>& Stopped = {});

// The value text's limit once "Прочитать все" is over: 200 characters, or
// the length of what is shown, so that bringing the limit back never cuts the
// text that was read.
int ModemValueLimit(int ShownLength);

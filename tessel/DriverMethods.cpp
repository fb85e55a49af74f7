// The methods the stand-in driver carries out itself, without a command of
// their own: the logical devices, waiting for the connection and for the
// receipt to close. (The port lock belongs to the transports: Tessel.cpp.)

#include <QDeadlineTimer>
#include <QThread>

#include "driver/ResultCodes.h"
#include "tessel/DeviceErrors.h"
#include "tessel/LogicalDevices.h"
#include "tessel/Tessel.h"

using namespace tessel;
using P = TPropertyId;

namespace {

// The ECRMode value that short status leaves in the properties while a receipt is open.
constexpr int kModeReceiptOpen = 8;
constexpr int kWaitStepMs = 20;

}  // namespace

// Each call reads the list from its file again and, when the list changes, writes it back through
// Saved, so the driver keeps nothing of the list between calls. The LD* properties carry a device
// in and out.
int TTessel::RunLogicalDevice(TMethodId Id) {
  const QString FileName = TLogicalDevices::DefaultFileName();
  TLogicalDevices List = TLogicalDevices::Load(FileName);
  // Builds a device from the LD* properties. The caller supplies Number because AddLD lets the
  // list choose it.
  const auto Params = [this](int Number) {
    TLogicalDevice D;
    D.Number = Number;
    D.Name = Stored(P::LDName).toString();
    D.ComNumber = Stored(P::LDComNumber).toInt();
    D.BaudRate = Stored(P::LDBaudrate).toInt();
    D.ComputerName = Stored(P::LDComputerName).toString();
    D.Timeout = Stored(P::LDTimeout).toInt();
    return D;
  };
  const auto Show = [this, &List](const TLogicalDevice& D) {
    Store(P::LDNumber, D.Number);
    Store(P::LDName, D.Name);
    Store(P::LDComNumber, D.ComNumber);
    Store(P::LDBaudrate, D.BaudRate);
    Store(P::LDComputerName, D.ComputerName);
    Store(P::LDTimeout, D.Timeout);
    Store(P::LDCount, static_cast<int>(List.Items().size()));
  };
  // Refreshes LDCount after a change, then reports a failed file write as kResultSettingsNotSaved,
  // although the list in memory has already changed.
  const auto Saved = [this, &List, &FileName]() {
    Store(P::LDCount, static_cast<int>(List.Items().size()));
    return FinishCode(List.Save(FileName) ? kResultOk : kResultSettingsNotSaved);
  };
  // BaudRate is the driver's speed index 0..9, not bauds. A name made only of spaces is refused.
  const auto Valid = [](const TLogicalDevice& D) {
    return !D.Name.trimmed().isEmpty() && D.BaudRate >= 0 && D.BaudRate <= 9 && D.ComNumber >= 1;
  };
  // LDNumber is read once for DeleteLD, SetParamLD, GetParamLD and SetActiveLD; AddLD ignores it.
  const int Number = Stored(P::LDNumber).toInt();
  switch (Id) {
    case TMethodId::AddLD: {
      TLogicalDevice D = Params(0);
      if (!Valid(D)) return FinishCode(kResultBadValue);
      // The number the list assigns replaces 0 before Show, so the caller reads the new device's
      // number back from LDNumber.
      D.Number = List.Add(D);
      Show(D);
      return Saved();
    }
    case TMethodId::DeleteLD:
      if (!List.Remove(Number)) return FinishCode(kResultNoLogicalDevice);
      return Saved();
    case TMethodId::GetCountLD:
      Store(P::LDCount, static_cast<int>(List.Items().size()));
      return FinishCode(kResultOk);
    case TMethodId::EnumLD: {
      const int Index = Stored(P::LDIndex).toInt();
      // LDIndex counts from 0 in the list's order; with 3 devices, index 3 gives
      // kResultNoLogicalDevice.
      if (Index < 0 || Index >= static_cast<int>(List.Items().size())) {
        return FinishCode(kResultNoLogicalDevice);
      }
      Show(List.Items()[static_cast<std::size_t>(Index)]);
      return FinishCode(kResultOk);
    }
    case TMethodId::SetParamLD: {
      const TLogicalDevice D = Params(Number);
      if (!Valid(D)) return FinishCode(kResultBadValue);
      if (!List.Update(D)) return FinishCode(kResultNoLogicalDevice);
      return Saved();
    }
    case TMethodId::GetParamLD:
    case TMethodId::SetActiveLD: {
      const TLogicalDevice* D = List.Find(Number);
      if (!D) return FinishCode(kResultNoLogicalDevice);
      Show(*D);
      // GetParamLD stops after showing the device. SetActiveLD goes on to copy it into the
      // connection properties and save the list.
      if (Id == TMethodId::GetParamLD) return FinishCode(kResultOk);
      // The active device's settings become the driver's connection.
      Store(P::ComNumber, D->ComNumber);
      Store(P::BaudRate, D->BaudRate);
      Store(P::ComputerName, D->ComputerName);
      Store(P::Timeout, D->Timeout);
      // The active choice is stored with the list, so the next call's Load sees it.
      List.SetActive(D->Number);
      return Saved();
    }
    case TMethodId::GetActiveLD: {
      const TLogicalDevice* D = List.Find(List.Active());
      if (!D) return FinishCode(kResultNoLogicalDevice);
      Show(*D);
      return FinishCode(kResultOk);
    }
    default:
      return NotSupported();
  }
}

int TTessel::RunWaitConnection() {
  // A negative ConnectionTimeout counts as 0, which expires at once and leaves a single RunConnect
  // attempt.
  QDeadlineTimer Deadline(std::max(Stored(P::ConnectionTimeout).toInt(), 0));
  for (;;) {
    // Negative codes are link failures and are worth retrying. A code of 0 or above means the
    // device was reached.
    const int Code = RunConnect();
    // Only a link that does not answer is worth waiting for; a device that
    // answers with an error has been reached.
    if (Code >= 0 || Deadline.hasExpired()) return Code;
    // Retries every 100 ms (five steps of 20). A ConnectionTimeout of 1000 gives about ten
    // attempts, plus the time each attempt takes.
    QThread::msleep(kWaitStepMs * 5);
  }
}

int TTessel::RunWaitForCheckClose() {
  // kShortStatus must be in the command table, because the result is dereferenced at once.
  const TCommandDef& Status = *FindCommand(cmd::kShortStatus);
  const int Password = Stored(P::Password).toInt();
  QDeadlineTimer Deadline(std::max(Stored(P::ConnectionTimeout).toInt(), 0));
  for (;;) {
    const int Code = RunCommand(Status, Password);
    // Each short status refreshes ECRMode. Any error, or any mode other than 8, ends the wait with
    // that command's code, which is 0 once the receipt has closed.
    if (Code != 0 || Stored(P::ECRMode).toInt() != kModeReceiptOpen) return Code;
    // The status is queried before the deadline is checked, so even a timeout of 0 gets one
    // answer. Only a receipt still open at the deadline reports err::kReceiptOpen.
    if (Deadline.hasExpired()) return FinishCode(err::kReceiptOpen);
    QThread::msleep(kWaitStepMs);
  }
}

/*
 * Implements the controller's lazy creation and passes the navigation and button-state calls to
 * the main window when one is set. It also holds small helpers for the job run, resetting
 * registration data, the window title and X5 detection.
 */
#include "kestrel/framework/Controller.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>

#include "Version.h"

namespace {
// The single controller: Controller() fills this on first use, and ResetController() replaces it,
// which destroys the old controller together with its driver.
std::unique_ptr<TController> Instance;
}

TController& Controller() {
  if (!Instance) Instance = std::make_unique<TController>();
  return *Instance;
}

void ResetController() {
  Instance = std::make_unique<TController>();
}

// Next and Prev check the window first, so a press while that button is disabled does nothing;
// Home and the Enable calls are passed on unchecked.
void TController::Next() {
  if (Window && Window->NextEnabled()) Window->Next();
}

void TController::Prev() {
  if (Window && Window->PrevEnabled()) Window->Prev();
}

void TController::Home() {
  if (Window) Window->Home();
}

void TController::EnableNext(bool Value) {
  if (Window) Window->EnableNext(Value);
}

void TController::EnablePrev(bool Value) {
  if (Window) Window->EnablePrev(Value);
}

void TController::EnableHome(bool Value) {
  if (Window) Window->EnableHome(Value);
}

void TController::EnableSettings(bool Value) {
  if (Window) Window->EnableSettings(Value);
}

// Each run gets a higher counter and a fresh random identifier, written without the surrounding
// braces.
void TController::BeginJobRun() {
  ++JobRun;
  JobRunId = QUuid::createUuid().toString(QUuid::WithoutBraces);
}

TParamPage* TController::FindPageByClass(const QString& ClassName) const {
  return Window ? Window->FindPageByClass(ClassName) : nullptr;
}

void TController::ClearRegParams() {
  TRegParams& R = RegParams;
  for (QString* S :
       {&R.INN, &R.RNM, &R.User, &R.Cashier, &R.Address, &R.AutomatNumber, &R.TaxOfficeURL,
        &R.SenderEmail, &R.PayPlace, &R.OFDName, &R.OFDUrl, &R.OFDINN, &R.OFDServer, &R.CashierINN,
        &R.ServerKM})
    S->clear();
  // 255 fits in uint8_t, so the chained assignment leaves each field exactly kUnset. The flags,
  // X5FactoryCode, the serials and the last document's data keep their values.
  R.TaxSystem = R.Agent = R.WorkMode = R.WorkModeEx = kUnset;
  R.ReasonCode = kUnset;
  R.FFD = kUnset;
  R.OFDPort = 0;
  // The KM server belongs to the registration data as the OFD server does; a
  // previous KKT's must not be proposed for the next.
  R.PortKM = 0;
}

QString MainWindowTitle(bool X5Mode) {
  QString Title = QStringLiteral("Kestrel %1 (%2-bit)")
                      .arg(QStringLiteral(VARKON_FILE_VERSION))
                      .arg(sizeof(void*) * 8);
  if (X5Mode) Title += QStringLiteral(" [X5]");
  return Title;
}

bool X5FilePresent(const QString& ProgramDir) {
  return QFileInfo::exists(QDir(ProgramDir).filePath(QStringLiteral("X5.ini")));
}

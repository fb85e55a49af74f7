// The device core's settings: the device tables, the model's parameters
// and the exchange parameters of its ports.
#include "tessel/vkkt/Device.h"

#include "tessel/vkkt/DeviceErrors.h"
#include "tessel/vkkt/DeviceLimits.h"

namespace vkkt {

// ---- Tables -----------------------------------------------------------------

std::uint8_t TDevice::GetTableStruct(std::uint32_t Password, int Table,
                                     TTableStruct& Struct) const {
  // Takes the device lock, then checks the password, before reading the tables; an error from the
  // table store is returned as it is, and Struct is written only when both checks pass.
  TLock L(FMutex);
  if (std::uint8_t E = Authenticate(Password)) return E;
  const TTableStruct* T = nullptr;
  if (std::uint8_t E = FTables.GetTableStruct(Table, &T)) return E;
  Struct = *T;
  return kOk;
}

std::uint8_t TDevice::GetFieldStruct(std::uint32_t Password, int Table, int Field,
                                     TFieldStruct& Struct) const {
  TLock L(FMutex);
  if (std::uint8_t E = Authenticate(Password)) return E;
  const TFieldStruct* F = nullptr;
  if (std::uint8_t E = FTables.GetFieldStruct(Table, Field, &F)) return E;
  Struct = *F;
  return kOk;
}

std::uint8_t TDevice::ReadTable(std::uint32_t Password, int Table, int Row, int Field,
                                TFieldValue& Value) const {
  TLock L(FMutex);
  if (std::uint8_t E = Authenticate(Password)) return E;
  if (std::uint8_t E = FTables.Read(Table, Row, Field, Value)) return E;
  // ReportNetworkState gets Value only after a successful read; a failed read returns before it.
  ReportNetworkState(Table, Row, Field, Value);
  return kOk;
}

std::uint8_t TDevice::WriteTable(std::uint32_t Password, int Table, int Row, int Field,
                                 const TFieldValue& Value) {
  TLock L(FMutex);
  // A write to the service table with password 0 needs no authentication and notes no operator.
  // Any other table, or a nonzero password on that table, needs the administrator.
  if (!(Table == kTableService && Password == 0)) {
    if (std::uint8_t E = AuthenticateAdministrator(Password)) return E;
    NoteOperator(Password);
  }
  // Locked registration fields are refused before the table store sees the value, so nothing
  // changes.
  if (RegistrationFieldLocked(Table, Field)) return kFNRegistrationData;
  if (std::uint8_t E = FTables.Write(Table, Row, Field, Value)) return E;
  NoteNetworkWrite(Table, Row, Field);
  return kOk;
}

// The administrator is noted as operator before the receipt and shift checks, so a refused call
// still records who made it.
std::uint8_t TDevice::InitTables(std::uint32_t Password) {
  TLock L(FMutex);
  if (std::uint8_t E = AuthenticateAdministrator(Password)) return E;
  NoteOperator(Password);
  if (FReceipt) return kReceiptOpen;
  if (FShiftOpen) return kShiftOpen;
  // The registration data stay: they are the FN's, not settings.
  std::vector<TFieldValue> Registration;
  // Row 1 of the registration table is copied field by field (Registration[Field - 1] holds field
  // Field) before Init(0) resets every table, and is then put back. With 5 fields, for example, 5
  // values are saved and fields 1..5 are restored.
  const TTableStruct* FN = nullptr;
  FTables.GetTableStruct(kTableRegistration, &FN);
  for (int Field = 1; Field <= static_cast<int>(FN->Fields.size()); ++Field) {
    Registration.emplace_back();
    FTables.Read(kTableRegistration, 1, Field, Registration.back());
  }
  FTables.Init(0);
  for (int Field = 1; Field <= static_cast<int>(Registration.size()); ++Field)
    FTables.Set(kTableRegistration, 1, Field, Registration[Field - 1]);
  return kOk;
}

// Takes no lock and needs no password: the parameters depend only on FModel. An unknown number
// gives kNoSuchField.
std::uint8_t TDevice::ReadModelParam(int Number, TModelParam& Param) const {
  const TModelParam* P = FindModelParam(Number, FModel);
  if (!P) return kNoSuchField;
  Param = *P;
  return kOk;
}

// Index is 0-based into the model's parameter list; anything outside it gives kNoSuchField.
std::uint8_t TDevice::ReadModelParamByIndex(int Index, TModelParam& Param) const {
  if (Index < 0 || Index >= static_cast<int>(ModelParams(FModel).size())) return kNoSuchField;
  Param = ModelParams(FModel)[Index];
  return kOk;
}

// Maps a port code to its slot in FExchange. Codes 0, 1, 2 and 3 give slots 0..3, and 128 gives
// slot 4; any other code, such as 5, gives -1.
int TDevice::InterfaceIndex(int Code) {
  static constexpr int kCodes[kInterfaceCount] = {0, 1, 2, 3, 128};
  for (int I = 0; I < kInterfaceCount; ++I)
    if (kCodes[I] == Code) return I;
  return -1;
}

std::uint8_t TDevice::GetExchangeParams(std::uint32_t Password, int Port,
                                        TExchangeParams& Params) const {
  TLock L(FMutex);
  if (std::uint8_t E = Authenticate(Password)) return E;
  const int Index = InterfaceIndex(Port);
  if (Index < 0) return kBadParameter;
  Params = FExchange[Index];
  return kOk;
}

std::uint8_t TDevice::SetExchangeParams(std::uint32_t Password, int Port,
                                        const TExchangeParams& Params) {
  TLock L(FMutex);
  if (std::uint8_t E = AuthenticateAdministrator(Password)) return E;
  NoteOperator(Password);
  const int Index = InterfaceIndex(Port);
  // The baud rate code must be 0..9, and the timeout and TCP port at least 1. The whole record is
  // replaced only when every check passes.
  if (Index < 0 || Params.BaudRate < 0 || Params.BaudRate > 9 || Params.Timeout < 1 ||
      Params.TCPPort < 1)
    return kBadParameter;
  FExchange[Index] = Params;
  return kOk;
}

int TDevice::PreviousECRMode() const {
  TLock L(FMutex);
  return FPreviousMode;
}

}  // namespace vkkt

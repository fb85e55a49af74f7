// The virtual KKT's state as JSON and in a file.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>

#include "common/text/Intl.h"
#include "tessel/vkkt/BenchDevices.h"
#include "tessel/vkkt/ServiceMemory.h"
#include "tessel/vkkt/StateFile.h"
#include "tessel/vkkt/StateJson.h"

namespace vkkt {

namespace {

// Every state file must carry this text under "format"; LoadState refuses any other value. Only
// files whose "version" equals kVersion load, and any other number is named in the reason.
constexpr auto kFormat = "varkon-virtual-kkt";
constexpr int kVersion = 1;

// Every reason shown to the user passes through the `_` lookup from Intl.h and is turned from
// UTF-8 into a QString.
QString Tr(const char* Text) {
  return QString::fromUtf8(_(Text));
}

// Reads the values of one JSON object, each checked; the first value that
// does not fit stops the reading with its name as the reason.
class TReader {
 public:
  // The reader keeps references to Object and to the caller's Why, so both must outlive it. Where
  // prefixes each key in the reason, and several readers may write into one Why.
  TReader(const QJsonObject& Object, QString Where, QString& Why)
      : FObject(Object), FWhere(std::move(Where)), FWhy(Why) {}

  bool Ok() const { return FOk; }

  // The value must be a JSON number that is exactly an integer within [Min, Max]. For 2.5, N is 2
  // and 2.5 != 2.0, so it fails. A missing key is undefined, not a double, and also fails. On
  // failure it returns 0, so callers must check Ok() before trusting the value.
  qint64 Int(const char* Key, qint64 Min, qint64 Max) {
    const QJsonValue V = FObject.value(QLatin1String(Key));
    const qint64 N = V.toInteger();
    if (!V.isDouble() || V.toDouble() != static_cast<double>(N) || N < Min || N > Max)
      return Fail(Key), 0;
    return N;
  }
  // Only a real JSON true or false passes; 0, 1 and "true" fail.
  bool Bool(const char* Key) {
    const QJsonValue V = FObject.value(QLatin1String(Key));
    if (!V.isBool()) return Fail(Key), false;
    return V.toBool();
  }
  // MaxLength counts QString's UTF-16 units. The default 1 << 20 is 1048576. A missing key or a
  // non-string fails and gives an empty text.
  QString Text(const char* Key, int MaxLength = 1 << 20) {
    const QJsonValue V = FObject.value(QLatin1String(Key));
    if (!V.isString() || V.toString().size() > MaxLength) return Fail(Key), QString();
    return V.toString();
  }
  QByteArray Bytes(const char* Key) {
    QByteArray Out;
    if (!state::BytesOf(FObject.value(QLatin1String(Key)), Out)) Fail(Key);
    return Out;
  }
  // An empty text is no time.
  QDateTime Time(const char* Key) {
    // TimeOk starts as whether the value is a string at all, so a missing or non-string key fails
    // whatever TimeOf makes of it.
    bool TimeOk = FObject.value(QLatin1String(Key)).isString();
    const QDateTime T = state::TimeOf(FObject.value(QLatin1String(Key)), TimeOk);
    if (!TimeOk) Fail(Key);
    return T;
  }
  // The array must have exactly N items. A 3-item array read into an array of 4 fails before
  // anything is written. On a bad item, Out keeps the items already written before it.
  template <std::size_t N>
  void Ints(const char* Key, std::array<qint64, N>& Out, qint64 Min, qint64 Max) {
    const QJsonArray A = FObject.value(QLatin1String(Key)).toArray();
    if (A.size() != static_cast<qsizetype>(N)) return Fail(Key);
    for (std::size_t I = 0; I < N; ++I) {
      const QJsonValue Item = A[static_cast<qsizetype>(I)];
      const qint64 V = Item.toInteger();
      // A number beyond qint64 reads as 0: it must be the number written.
      if (!Item.isDouble() || Item.toDouble() != static_cast<double>(V) || V < Min || V > Max)
        return Fail(Key);
      Out[I] = V;
    }
  }
  // A missing or non-object value gives an empty object. Any reader built over that object then
  // fails on its first key.
  QJsonObject Object(const char* Key) {
    const QJsonValue V = FObject.value(QLatin1String(Key));
    if (!V.isObject()) return Fail(Key), QJsonObject();
    return V.toObject();
  }
  // MaxSize bounds the decoded bytes; the decoding and the size check are left to
  // state::BytesOfBase64.
  QByteArray Base64(const char* Key, qsizetype MaxSize) {
    QByteArray Out;
    if (!state::BytesOfBase64(FObject.value(QLatin1String(Key)), MaxSize, Out)) Fail(Key);
    return Out;
  }
  // A missing key counts as a failure, not as an empty array.
  QJsonArray Array(const char* Key) {
    const QJsonValue V = FObject.value(QLatin1String(Key));
    if (!V.isArray()) return Fail(Key), QJsonArray();
    return V.toArray();
  }
  // The array's items, each an object: none, and a failure, when one is not.
  QList<QJsonObject> Objects(const char* Key) {
    QList<QJsonObject> Out;
    for (const QJsonValue& V : Array(Key)) {
      if (!V.isObject()) return Fail(Key), QList<QJsonObject>();
      Out.append(V.toObject());
    }
    return Out;
  }
  // Only the first failure of this reader is recorded. For a reader with Where "wares" failing on
  // "code", the reason names «wares.code»; with no Where it names just the key.
  void Fail(const char* Key) {
    if (!FOk) return;
    FOk = false;
    FWhy =
        Tr("неверное значение «%1»")
            .arg(FWhere.isEmpty() ? QString::fromLatin1(Key) : FWhere + '.' + QLatin1String(Key));
  }

 private:
  // This is a reference, not a copy: LoadState builds readers over local objects such as Clock and
  // Receipt, which live as long as the readers do.
  const QJsonObject& FObject;
  QString FWhere;
  QString& FWhy;
  bool FOk = true;
};

// JSON numbers are doubles. The counts and sums written here are kept within kMaxSum by the
// loader, and kMaxSum is well under 2^53, so they come back exactly.
template <std::size_t N>
QJsonArray ArrayOf(const std::array<qint64, N>& Values) {
  QJsonArray Out;
  for (qint64 V : Values) Out.append(V);
  return Out;
}

// Widen and Narrow move register arrays to and from the qint64 form that Ints and ArrayOf use.
// Narrow casts without checking, so the bounds come from the Ints call made just before it.
template <typename T, std::size_t N>
std::array<qint64, N> Widen(const std::array<T, N>& Values) {
  std::array<qint64, N> Out{};
  for (std::size_t I = 0; I < N; ++I) Out[I] = static_cast<qint64>(Values[I]);
  return Out;
}

template <typename T, std::size_t N>
void Narrow(const std::array<qint64, N>& Values, std::array<T, N>& Out) {
  for (std::size_t I = 0; I < N; ++I) Out[I] = static_cast<T>(Values[I]);
}

// 2^50 is 1125899906842624, above kMaxAmount's 10^14 and below 2^53, where doubles stop holding
// every integer. kMaxCount, 2^40, is 1099511627776.
constexpr qint64 kMaxSum = qint64{1} << 50;
constexpr qint64 kMaxCount = qint64{1} << 40;

// The non-volatile part of the service memory (ServiceMemory.h): the ware
// base, the installed firmware image and its status, the SD card's complete
// files and its format counter. An SD file still being written is left out:
// a device switched off in the middle of it has no such file. The dump being
// read and an unfinished upload are not kept either.
void SaveServiceMemory(const TServiceMemory& M, bool BlobHashes, QJsonObject& State) {
  // With BlobHashes, each blob is written as its size and qHash, for example "3:<hash>" for a
  // 3-byte image, instead of its full base64 text.
  const auto Blob = [BlobHashes](const QByteArray& Bytes) {
    return BlobHashes ? QStringLiteral("%1:%2").arg(Bytes.size()).arg(qHash(Bytes))
                      : state::Base64Of(Bytes);
  };
  QJsonArray Wares;
  for (const auto& [Code, W] : M.Wares)
    Wares.append(QJsonObject{{"code", Code},
                             {"department", W.Department},
                             {"price", qint64{W.Price}},
                             {"taxes", ArrayOf(Widen(W.Taxes))},
                             {"text", W.Text}});
  QJsonArray Files;
  for (const auto& [Type, Bytes] : M.SDFiles)
    Files.append(QJsonObject{{"type", Type}, {"data", Blob(Bytes)}});
  State.insert("wares", Wares);
  // The status is written as it stands; LoadServiceMemory turns a loading status into a failed
  // one.
  State.insert("firmware", QJsonObject{{"image", Blob(M.Firmware)},
                                       {"status", M.FirmwareStatus}});
  State.insert("sdCard", QJsonObject{{"files", Files}, {"formats", M.SDFormats}});
}

// Files written before these keys load as a device with an empty ware base,
// the factory firmware and an empty SD card. An update that was loading when
// the state was saved did not finish: its image never arrived, so it comes
// back as failed, as an upload that ends short does.
bool LoadServiceMemory(const QJsonObject& State, TServiceMemory& M, QString& Why) {
  // R reads only the top-level keys. Each ware and each sub-object gets its own reader, with its
  // path as the prefix of the reason.
  TReader R(State, {}, Why);
  if (State.contains("wares")) {
    for (const QJsonObject& O : R.Objects("wares")) {
      TReader W(O, QStringLiteral("wares"), Why);
      // Codes run from 1 to kMaxWareCode. Departments here may be 0, while an open receipt's items
      // need at least 1.
      const int Code = static_cast<int>(W.Int("code", 1, kMaxWareCode));
      TWare Ware;
      Ware.Department = static_cast<int>(W.Int("department", 0, kDepartmentCount));
      Ware.Price = W.Int("price", 0, kMaxSum);
      std::array<qint64, 4> Taxes{};
      W.Ints("taxes", Taxes, 0, kTaxGroupCount);
      Narrow(Taxes, Ware.Taxes);
      Ware.Text = W.Text("text", kMaxWareText);
      // The duplicate check runs only when every field passed, so the reason names the first bad
      // field. A second ware with code 5 fails as «wares.code».
      if (W.Ok() && M.Wares.count(Code)) W.Fail("code");  // a code twice
      // Returning here leaves M partly filled. LoadState attaches M to the device only when the
      // whole load succeeds.
      if (!W.Ok()) return false;
      M.Wares[Code] = std::move(Ware);
    }
  }
  if (R.Ok() && State.contains("firmware")) {
    const QJsonObject Firmware = R.Object("firmware");
    TReader F(Firmware, QStringLiteral("firmware"), Why);
    // A "firmware" that is not an object has already failed R. Skipping F keeps Why naming
    // «firmware» instead of letting F overwrite it with «firmware.image».
    if (R.Ok()) {
      M.Firmware = F.Base64("image", kMaxFirmwareSize);
      // The accepted statuses are those from kFirmwareIdle to kFirmwareCancelled. Loading is then
      // mapped to failed, as the function's comment explains.
      M.FirmwareStatus = static_cast<int>(F.Int("status", kFirmwareIdle, kFirmwareCancelled));
      if (M.FirmwareStatus == kFirmwareLoading) M.FirmwareStatus = kFirmwareFailed;
      if (!F.Ok()) return false;
    }
  }
  if (R.Ok() && State.contains("sdCard")) {
    const QJsonObject Card = R.Object("sdCard");
    TReader C(Card, QStringLiteral("sdCard"), Why);
    if (R.Ok()) {
      // The format counter may reach 0x7FFFFFFF, the largest int.
      M.SDFormats = static_cast<int>(C.Int("formats", 0, 0x7FFFFFFF));
      for (const QJsonObject& O : C.Objects("files")) {
        TReader File(O, QStringLiteral("sdCard.files"), Why);
        // The type is limited to 0 or 1, and with the duplicate check this allows at most two
        // files.
        const int Type = static_cast<int>(File.Int("type", 0, 1));
        const QByteArray Data = File.Base64("data", kMaxSDFileSize);
        // Every file has its first block; a type twice is no card's.
        if (File.Ok() && Data.isEmpty()) File.Fail("data");
        if (File.Ok() && M.SDFiles.count(Type)) File.Fail("type");
        if (!File.Ok()) return false;
        M.SDFiles[Type] = Data;
      }
      // C also covers a bad "formats" value and a non-array "files".
      if (!C.Ok()) return false;
    }
  }
  // R is false here when "wares", "firmware" or "sdCard" was of the wrong JSON type.
  return R.Ok();
}

}  // namespace

// Files of the slip model written while it had the general tables 10-15
// hold a service table of another shape at 10: those six tables start from
// their slip factory values, every other table keeps what it held.
namespace {
// Table 10's shape is judged by the field count of its first stored row, compared with the tenth
// entry of SlipModelTableStructures(). No table 10, or one with no rows, gives 0 and is left
// untouched. A matching count also leaves the tables alone. Any other count replaces "10" through
// "15" with the factory values from TDeviceTables(true). LoadState calls this only for
// TModel::Journal.
void UpgradeSlipTables(QJsonObject& Tables) {
  const QJsonArray Rows = Tables.value(QStringLiteral("10")).toArray();
  const qsizetype Fields = Rows.isEmpty() ? 0 : Rows[0].toArray().size();
  const TTableStruct& Slip = SlipModelTableStructures()[9];
  if (Fields == static_cast<qsizetype>(Slip.Fields.size()) || Fields == 0) return;
  const QJsonObject Factory = TDeviceTables(true).ToJson();
  for (int Table = 10; Table <= 15; ++Table)
    Tables.insert(QString::number(Table), Factory.value(QString::number(Table)));
}
}  // namespace

// FMutex is held for the whole build, so every value in the snapshot comes from the same moment of
// the device.
QJsonObject TDevice::SaveState(bool BlobHashes) const {
  TLock L(FMutex);
  QJsonObject Receipt;
  // With no open receipt, "receipt" stays an empty object, which LoadState reads as no receipt.
  if (FReceipt) {
    const TReceipt& R = *FReceipt;
    QJsonArray Items;
    for (const TFNItem& I : R.Items) {
      // A missing VatSum is written as -1. LoadState accepts -1 and sets VatSum only for values of
      // 0 or more.
      Items.append(QJsonObject{{"name", I.Name},
                               {"price", qint64{I.Price}},
                               {"quantity", qint64{I.Quantity}},
                               {"amount", qint64{I.Amount}},
                               {"vatRate", I.VatRate},
                               {"vatSum", qint64{I.VatSum ? *I.VatSum : -1}},
                               {"paymentTypeSign", I.PaymentTypeSign},
                               {"paymentItemSign", I.PaymentItemSign},
                               {"measureUnit", I.MeasureUnit},
                               {"department", I.Department},
                               {"numerator", qint64{I.Numerator}},
                               {"denominator", qint64{I.Denominator}},
                               {"tags", state::HexOf(I.Tags)}});
    }
    Receipt = QJsonObject{{"type", static_cast<int>(R.Type)},
                          {"correction", R.Correction},
                          {"correctionType", R.CorrectionType},
                          {"items", Items},
                          {"operator", R.Operator},
                          {"total", qint64{R.Total}},
                          {"departments", ArrayOf(Widen(R.Departments))},
                          {"departmentCounts", ArrayOf(Widen(R.DepartmentCounts))},
                          {"taxTurnover", ArrayOf(Widen(R.TaxTurnover))},
                          {"discounts", qint64{R.Discounts}},
                          {"charges", qint64{R.Charges}},
                          {"stornos", qint64{R.Stornos}},
                          {"discountCount", R.DiscountCount},
                          {"chargeCount", R.ChargeCount},
                          {"stornoCount", R.StornoCount},
                          {"operations", R.Operations}};
  }
  QJsonArray Exchange;
  for (const TExchangeParams& P : FExchange)
    Exchange.append(
        QJsonObject{{"baudRate", P.BaudRate}, {"timeout", P.Timeout}, {"tcpPort", P.TCPPort}});
  // The marking notifications the FN keeps until the marking system took them.
  QJsonArray Notifications;
  for (const TMarkingNotification& N : FNotifications)
    Notifications.append(QJsonObject{{"number", qint64{N.Number}},
                                     {"time", state::TimeText(N.Time)},
                                     {"data", state::HexOf(N.Data)}});
  // The INN is written as decimal text, and LoadState parses at most 12 characters of it.
  // "pendingDate" is an empty string when no date awaits confirmation.
  QJsonObject State{
      {"format", kFormat},
      {"version", kVersion},
      {"serialNumber", FIdentity.SerialNumber},
      {"inn", QString::number(FIdentity.INN)},
      {"clock", QJsonObject{{"time", state::TimeText(FClock.Now())},
                            {"followsSystemClock", FClock.FollowsSystemClock()},
                            {"offsetMs", FClock.OffsetMs()}}},
      {"pendingDate", FPendingDate ? FPendingDate->toString(Qt::ISODate) : QString()},
      {"tables", FTables.ToJson()},
      {"tape", QJsonArray::fromStringList(FTape)},
      {"cashRegisters", ArrayOf(Widen(FCash))},
      {"operationRegisters", ArrayOf(Widen(FOperations))},
      {"documents", static_cast<qint64>(FDocuments)},
      {"receiptsEver", static_cast<qint64>(FReceiptsEver)},
      {"shiftReports", static_cast<qint64>(FShiftReports)},
      {"shiftOpen", FShiftOpen},
      {"shiftNumber", FShiftNumber},
      {"shiftStart", state::TimeText(FShiftStart)},
      {"receipt", Receipt},
      {"lastOperator", FLastOperator},
      {"previousMode", FPreviousMode},
      {"exchange", Exchange},
      {"receiptsInShift", FReceiptsInShift},
      {"documentsInShift", FDocumentsInShift},
      {"fn", FFN.ToJson()},
      {"model", QString::fromLatin1(ModelName(FModel))},
      {"journal", FJournal.ToJson()},
      {"markingNotifications", Notifications},
      {"lastNotification", qint64{FLastNotification}}};
  // A device without service memory or bench devices still writes their keys, filled with
  // default-constructed values.
  SaveServiceMemory(FServiceMemory ? *FServiceMemory : TServiceMemory(), BlobHashes, State);
  SaveBenchDevices(FBenchDevices ? *FBenchDevices : TBenchDevices(), State);
  return State;
}

// The model is read first because it decides how the device is constructed. The journal comes
// next, then the format and version checks, then the fields. On any failure the device is dropped
// and Why holds the reason.
std::unique_ptr<TDevice> TDevice::LoadState(const QJsonObject& State, QString& Why) {
  // Files written before the journal model are of the FN model.
  const QString ModelText = State.value("model").toString(QString::fromLatin1(ModelName(TModel::FN)));
  const std::optional<TModel> Model = ModelOfName(ModelText);
  if (!Model) {
    Why = Tr("неизвестная модель ККТ «%1»").arg(ModelText);
    return nullptr;
  }
  auto D = std::make_unique<TDevice>(*Model);
  // The journal loads only when its key is present; otherwise the device keeps the journal its
  // constructor made.
  if (State.contains("journal") && !D->FJournal.FromJson(State.value("journal").toObject(), Why))
    return nullptr;
  TReader R(State, {}, Why);
  if (State.value("format").toString() != QLatin1String(kFormat)) {
    Why = Tr("это не файл состояния виртуальной ККТ");
    return nullptr;
  }
  if (State.value("version").toInt() != kVersion) {
    Why = Tr("версия файла %1 не поддерживается").arg(State.value("version").toInt());
    return nullptr;
  }
  // A serial number longer than 20 characters fails.
  D->FIdentity.SerialNumber = R.Text("serialNumber", 20);
  bool InnOk = false;
  // If the text read failed, the empty result fails to parse too. That second Fail does nothing,
  // since only the first failure is recorded.
  D->FIdentity.INN = R.Text("inn", 12).toULongLong(&InnOk);
  if (!InnOk) R.Fail("inn");

  // C's failures are checked together with R's before the tables load and again before returning.
  const QJsonObject Clock = R.Object("clock");
  TReader C(Clock, QStringLiteral("clock"), Why);
  const QDateTime Time = C.Time("time");
  const bool Follows = C.Bool("followsSystemClock");
  // The offset is limited to ±2^50 milliseconds.
  const qint64 Offset = C.Int("offsetMs", -(qint64{1} << 50), qint64{1} << 50);
  // An empty or unparsable time string fails here. Restore is still called, but a failed load
  // discards the device.
  if (!Time.isValid()) C.Fail("time");
  D->FClock.Restore(Time, Follows, Offset);

  // Ten characters hold "YYYY-MM-DD". An empty text means no date awaits confirmation.
  const QString Pending = R.Text("pendingDate", 10);
  if (!Pending.isEmpty()) {
    const QDate Date = QDate::fromString(Pending, Qt::ISODate);
    if (!Date.isValid()) R.Fail("pendingDate");
    D->FPendingDate = Date;
  }
  QJsonObject Tables = R.Object("tables");
  if (*Model == TModel::Journal) UpgradeSlipTables(Tables);
  // The tables load only when everything so far passed, so an earlier reason in Why is not
  // replaced by one from the tables.
  if (R.Ok() && C.Ok() && !D->FTables.FromJson(Tables, Why)) return nullptr;

  // A non-string line fails the load; its empty text is appended, but the device is discarded at
  // the end.
  for (const QJsonValue& Line : R.Array("tape")) {
    if (!Line.isString()) R.Fail("tape");
    D->FTape.append(Line.toString());
  }
  // Cash registers may be negative down to -2^50. Operation counts run from 0 to 2^40.
  std::array<qint64, kRegisterCount> Cash{}, Operations{};
  R.Ints("cashRegisters", Cash, -kMaxSum, kMaxSum);
  R.Ints("operationRegisters", Operations, 0, kMaxCount);
  Narrow(Cash, D->FCash);
  Narrow(Operations, D->FOperations);
  // 0xFFFFFFFF is 4294967295, the largest value a std::uint32_t holds.
  D->FDocuments = static_cast<std::uint32_t>(R.Int("documents", 0, 0xFFFFFFFF));
  D->FReceiptsEver = static_cast<std::uint32_t>(R.Int("receiptsEver", 0, 0xFFFFFFFF));
  D->FShiftReports = static_cast<std::uint32_t>(R.Int("shiftReports", 0, 0xFFFFFFFF));
  D->FShiftOpen = R.Bool("shiftOpen");
  // 0xFFFFFF is 16777215.
  D->FShiftNumber = static_cast<int>(R.Int("shiftNumber", 0, 0xFFFFFF));
  D->FShiftStart = R.Time("shiftStart");
  D->FLastOperator = static_cast<int>(R.Int("lastOperator", 0, kOperatorCount));
  D->FPreviousMode = static_cast<int>(R.Int("previousMode", 0, 15));
  D->FReceiptsInShift = static_cast<int>(R.Int("receiptsInShift", 0, 0xFFFFFF));
  D->FDocumentsInShift = static_cast<int>(R.Int("documentsInShift", 0, 0xFFFFFF));

  const QJsonArray Exchange = R.Array("exchange");
  // The array must have exactly kInterfaceCount entries. The loop stops as soon as R has failed.
  if (Exchange.size() != kInterfaceCount) R.Fail("exchange");
  for (int I = 0; I < kInterfaceCount && R.Ok(); ++I) {
    // A non-object entry gives an empty object, so E fails on «exchange.baudRate».
    const QJsonObject O = Exchange[I].toObject();
    TReader E(O, QStringLiteral("exchange"), Why);
    D->FExchange[I].BaudRate = static_cast<int>(E.Int("baudRate", 0, 9));
    D->FExchange[I].Timeout = static_cast<int>(E.Int("timeout", 1, 65535));
    D->FExchange[I].TCPPort = static_cast<int>(E.Int("tcpPort", 1, 65535));
    if (!E.Ok()) return nullptr;
  }

  const QJsonObject Receipt = R.Object("receipt");
  // An empty "receipt" object means no open receipt, matching what SaveState writes.
  if (R.Ok() && !Receipt.isEmpty()) {
    TReader Q(Receipt, QStringLiteral("receipt"), Why);
    TReceipt Open;
    // The type's range 0..3 is checked before the cast to TReceiptType.
    Open.Type = static_cast<TReceiptType>(Q.Int("type", 0, 3));
    Open.Correction = Q.Bool("correction");
    Open.CorrectionType = static_cast<int>(Q.Int("correctionType", 0, 1));
    Open.Operator = static_cast<int>(Q.Int("operator", 1, kOperatorCount));
    Open.Total = Q.Int("total", 0, kMaxSum);
    std::array<qint64, kDepartmentCount> Departments{}, DepartmentCounts{};
    std::array<qint64, kTaxGroupCount> TaxTurnover{};
    Q.Ints("departments", Departments, 0, kMaxSum);
    Q.Ints("departmentCounts", DepartmentCounts, 0, kMaxCount);
    Q.Ints("taxTurnover", TaxTurnover, 0, kMaxSum);
    Narrow(Departments, Open.Departments);
    Narrow(DepartmentCounts, Open.DepartmentCounts);
    Narrow(TaxTurnover, Open.TaxTurnover);
    Open.Discounts = Q.Int("discounts", 0, kMaxSum);
    Open.Charges = Q.Int("charges", 0, kMaxSum);
    Open.Stornos = Q.Int("stornos", 0, kMaxSum);
    Open.DiscountCount = static_cast<int>(Q.Int("discountCount", 0, 0xFFFFFF));
    Open.ChargeCount = static_cast<int>(Q.Int("chargeCount", 0, 0xFFFFFF));
    Open.StornoCount = static_cast<int>(Q.Int("stornoCount", 0, 0xFFFFFF));
    Open.Operations = static_cast<int>(Q.Int("operations", 0, 0xFFFFFF));
    for (const QJsonObject& O : Q.Objects("items")) {
      TReader I(O, QStringLiteral("receipt.items"), Why);
      TFNItem Item;
      Item.Name = I.Text("name", 128);
      Item.Price = I.Int("price", 0, kMaxSum);
      Item.Quantity = I.Int("quantity", 0, kMaxSum);
      Item.Amount = I.Int("amount", 0, kMaxSum);
      Item.VatRate = static_cast<int>(I.Int("vatRate", 0, kVatRateCount));
      // A value of -1 means no VAT sum was given, as SaveState writes it.
      const qint64 Vat = I.Int("vatSum", -1, kMaxSum);
      if (Vat >= 0) Item.VatSum = Vat;
      Item.PaymentTypeSign = static_cast<int>(I.Int("paymentTypeSign", 1, 7));
      Item.PaymentItemSign = static_cast<int>(I.Int("paymentItemSign", 1, 33));
      // The measure unit may be -1 as well as 0..255.
      Item.MeasureUnit = static_cast<int>(I.Int("measureUnit", -1, 255));
      Item.Department = static_cast<int>(I.Int("department", 1, kDepartmentCount));
      Item.Numerator = I.Int("numerator", 0, 0xFFFFFFFF);
      Item.Denominator = I.Int("denominator", 0, 0xFFFFFFFF);
      Item.Tags = I.Bytes("tags");
      if (!I.Ok()) return nullptr;
      Open.Items.push_back(std::move(Item));
    }
    if (!Q.Ok()) return nullptr;
    // The receipt is attached only after every item and field passed.
    D->FReceipt = std::move(Open);
  }
  // Files written before the notifications were kept have none.
  if (State.contains("markingNotifications")) {
    // lastNotification is read first because it bounds each kept number. With 7, numbers run from
    // 1 to 7; with 0, every kept notification fails.
    D->FLastNotification = static_cast<std::uint32_t>(R.Int("lastNotification", 0, 0xFFFFFFFF));
    const QList<QJsonObject> Kept = R.Objects("markingNotifications");
    // Keeping more than kNotificationCapacity notifications fails the whole list.
    if (Kept.size() > kNotificationCapacity) R.Fail("markingNotifications");
    for (const QJsonObject& O : Kept) {
      if (!R.Ok()) break;
      TReader N(O, QStringLiteral("markingNotifications"), Why);
      TMarkingNotification Item;
      Item.Number = static_cast<std::uint32_t>(N.Int("number", 1, D->FLastNotification));
      Item.Time = N.Time("time");
      Item.Data = N.Bytes("data");
      Item.Size = static_cast<int>(Item.Data.size());
      // A notification carries its header and CRC, and its size fits two bytes.
      if (Item.Data.size() < 4 || Item.Data.size() > 0xFFFF) N.Fail("data");
      if (!Item.Time.isValid()) N.Fail("time");
      if (!N.Ok()) return nullptr;
      D->FNotifications.push_back(std::move(Item));
    }
  }
  // This catches failures from fields that did not return early, such as the tape, the registers
  // and the pending date.
  if (!R.Ok() || !C.Ok()) return nullptr;
  // The FN's object goes to its own loader, which writes its reason into the same Why.
  if (!D->FFN.FromJson(R.Object("fn"), Why)) return nullptr;
  // Service memory and bench devices load into fresh objects and are attached only on success.
  auto Memory = std::make_shared<TServiceMemory>();
  if (!LoadServiceMemory(State, *Memory, Why)) return nullptr;
  D->FServiceMemory = std::move(Memory);
  auto Bench = std::make_shared<TBenchDevices>();
  if (!LoadBenchDevices(State, *Bench, Why)) return nullptr;
  D->FBenchDevices = std::move(Bench);
  return D;
}

// The indented text is what SaveStateFile writes to disk.
QByteArray StateFileText(const TDevice& Device) {
  return QJsonDocument(Device.SaveState()).toJson(QJsonDocument::Indented);
}

// The compact text carries blobs only as size and qHash, for telling two states apart without
// writing out images.
QByteArray StateFingerprint(const TDevice& Device) {
  return QJsonDocument(Device.SaveState(true)).toJson(QJsonDocument::Compact);
}

// QSaveFile writes to a temporary file, and commit() puts it in place, so an existing file is
// replaced only when the whole text was written. Each failure throws EStateFile naming the path
// and the reason.
void WriteStateFile(const QString& Path, const QByteArray& Text) {
  const auto Fail = [&Path](const QString& Reason) {
    throw EStateFile(Tr("Не удалось записать файл состояния виртуальной ККТ «%1»: %2")
                         .arg(Path, Reason)
                         .toStdString());
  };
  const QString Folder = QFileInfo(Path).absolutePath();
  if (!QDir().mkpath(Folder)) Fail(Tr("не удалось создать папку"));
  QSaveFile File(Path);
  if (!File.open(QIODevice::WriteOnly)) Fail(File.errorString());
  // A short write counts as a failure, even when write() returned no error.
  if (File.write(Text) != Text.size()) Fail(File.errorString());
  if (!File.commit()) Fail(File.errorString());
}

void SaveStateFile(const TDevice& Device, const QString& Path) {
  WriteStateFile(Path, StateFileText(Device));
}

// Every failure throws EStateFile with the path and the reason, so this never returns nullptr.
std::unique_ptr<TDevice> LoadStateFile(const QString& Path) {
  const auto Fail = [&Path](const QString& Reason) {
    throw EStateFile(
        Tr("Файл состояния виртуальной ККТ «%1» не принят: %2").arg(Path, Reason).toStdString());
  };
  QFile File(Path);
  if (!File.open(QIODevice::ReadOnly)) Fail(File.errorString());
  QJsonParseError Error;
  const QJsonDocument Doc = QJsonDocument::fromJson(File.readAll(), &Error);
  // readAll() gives no error of its own, so the file's error state is checked after reading,
  // before the parse result is judged.
  if (File.error() != QFileDevice::NoError) Fail(File.errorString());
  if (Doc.isNull()) {
    Fail(Tr("файл повреждён или обрезан (%1 в позиции %2)")
             .arg(Error.errorString())
             .arg(Error.offset));
  }
  if (!Doc.isObject()) Fail(Tr("это не файл состояния виртуальной ККТ"));
  QString Why;
  std::unique_ptr<TDevice> Device = TDevice::LoadState(Doc.object(), Why);
  if (!Device) Fail(Why);
  return Device;
}

}  // namespace vkkt

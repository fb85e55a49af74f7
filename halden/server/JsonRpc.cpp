#include "halden/server/JsonRpc.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <exception>
#include <stdexcept>

#include "common/text/Intl.h"
#include "halden/server/Access.h"
#include "halden/server/Halden.h"
#include "halden/server/HaldenLib.h"

namespace {

// A request that is answered with a JSON-RPC error.
struct ERpcError {
  int Code;
  std::string Message;
};

constexpr const char* S_UNKNOWNERROR = N_("Неизвестная ошибка");

std::string Compact(const QJsonValue& Value) {
  // Request identifiers are nearly always small whole numbers: written
  // directly, without a document for each answer.
  constexpr qint64 exact = qint64(1) << 53;
  if (Value.isDouble()) {
    const qint64 whole = Value.toInteger(exact);
    if (whole > -exact && whole < exact) return std::to_string(whole);
  }
  if (Value.isNull()) return "null";
  // A document holds only an object or an array: a scalar goes through a
  // one-element array.
  if (Value.isObject())
    return QJsonDocument(Value.toObject()).toJson(QJsonDocument::Compact).toStdString();
  const std::string text =
      QJsonDocument(QJsonArray{Value}).toJson(QJsonDocument::Compact).toStdString();
  return text.substr(1, text.size() - 2);
}

std::string ResultResponse(const QJsonValue& Id, const QJsonObject& Result) {
  return "{\"jsonrpc\":\"2.0\",\"id\":" + Compact(Id) + ",\"result\":" + Compact(Result) + "}";
}

// IdText: the id as it stands in the answer (already JSON).
std::string ErrorResponse(const std::string& IdText, int Code, const std::string& Message) {
  QJsonObject error{{"code", Code}, {"message", QString::fromStdString(Message)}};
  return "{\"jsonrpc\":\"2.0\",\"id\":" + IdText + ",\"error\":" + Compact(error) + "}";
}

std::string ErrorResponse(const QJsonValue& Id, int Code, const std::string& Message) {
  return ErrorResponse(Compact(Id), Code, Message);
}

// A text of printable ASCII without quote and backslash: JSON writes it as
// it stands.
bool PlainText(std::string_view Text) {
  return std::all_of(Text.begin(), Text.end(), [](char C) {
    return C >= 0x20 && C <= 0x7e && C != '"' && C != '\\';
  });
}

// A text as a JSON string, written exactly as QJsonDocument writes it.
std::string JsonText(const std::string& Text) {
  if (PlainText(Text)) return '"' + Text + '"';
  return Compact(QJsonValue(QString::fromStdString(Text)));
}

// A member's value: a whole number, a plain text or null.
struct TPlainValue {
  enum { Number, Text, Null } Kind = Null;
  std::string_view Raw;  // the value as written (a text without its quotes)
  long long Integer = 0;
};
// The members of one object, in their order.
struct TPlainObject {
  static constexpr int MaxMembers = 4;
  std::array<std::pair<std::string_view, TPlainValue>, MaxMembers> Members;
  int Count = 0;
  const TPlainValue* Find(std::string_view Name) const {
    for (int i = 0; i < Count; ++i)
      if (Members[i].first == Name) return &Members[i].second;
    return nullptr;
  }
};

// The common request lines read without Qt's JSON: a strict reader that
// accepts only one object of plain members, and refuses (so the line goes
// to the full JSON path) anything else: escapes and non-ASCII in texts,
// numbers with a fraction, an exponent or more digits than the reader
// takes, nested values other than "params", duplicate or unknown members.
class TPlainLine {
 public:
  // The request: its id (as it is echoed), method and parameters.
  struct TRequest {
    std::string IdText;
    std::string_view Method;
    TPlainObject Params;
  };

  static std::optional<TRequest> Read(std::string_view Line) {
    TPlainLine reader(Line);
    TRequest request;
    bool hasId = false, hasMethod = false, hasParams = false, hasVersion = false;
    if (!reader.Char('{')) return std::nullopt;
    if (!reader.Char('}')) {
      do {
        std::string_view name;
        if (!reader.Text(name) || !reader.Char(':')) return std::nullopt;
        if (name == "params") {
          if (hasParams || !reader.Object(request.Params)) return std::nullopt;
          hasParams = true;
          continue;
        }
        TPlainValue value;
        // Ids of 15 digits and less are exact in a double, as the full path keeps them.
        if (!reader.Value(value, 15)) return std::nullopt;
        if (name == "id" && !hasId) {
          hasId = true;
          request.IdText = value.Kind == TPlainValue::Text ? '"' + std::string(value.Raw) + '"'
                                                      : std::string(value.Raw);
        } else if (name == "method" && !hasMethod && value.Kind == TPlainValue::Text) {
          hasMethod = true;
          request.Method = value.Raw;
        } else if (name == "jsonrpc" && !hasVersion && value.Kind == TPlainValue::Text &&
                   value.Raw == "2.0") {
          hasVersion = true;
        } else {
          return std::nullopt;
        }
      } while (reader.Char(','));
      if (!reader.Char('}')) return std::nullopt;
    }
    // A notification is answered differently: the full path serves it.
    if (!reader.End() || !hasId || !hasMethod) return std::nullopt;
    return request;
  }

 private:
  explicit TPlainLine(std::string_view Line) : FAt(Line.begin()), FEnd(Line.end()) {}

  void Space() {
    while (FAt != FEnd && (*FAt == ' ' || *FAt == '\t' || *FAt == '\n' || *FAt == '\r')) ++FAt;
  }
  bool Char(char C) {
    Space();
    if (FAt == FEnd || *FAt != C) return false;
    ++FAt;
    return true;
  }
  bool End() {
    Space();
    return FAt == FEnd;
  }
  bool Text(std::string_view& Out) {
    if (!Char('"')) return false;
    const auto start = FAt;
    while (FAt != FEnd && *FAt != '"') {
      const char c = *FAt;
      if (c < 0x20 || c > 0x7e || c == '\\') return false;
      ++FAt;
    }
    if (FAt == FEnd) return false;
    Out = std::string_view(&*start, static_cast<std::size_t>(FAt - start));
    ++FAt;
    return true;
  }
  // A whole number in its shortest form ("0", "-12"; not "-0", "012", "1.0", "1e3").
  bool Number(TPlainValue& Out, int MaxDigits) {
    Space();
    const auto start = FAt;
    const bool negative = FAt != FEnd && *FAt == '-';
    if (negative) ++FAt;
    const auto digits = FAt;
    long long value = 0;
    while (FAt != FEnd && *FAt >= '0' && *FAt <= '9') value = value * 10 + (*FAt++ - '0');
    const auto count = FAt - digits;
    if (count == 0 || count > MaxDigits || (*digits == '0' && (count > 1 || negative)))
      return false;
    if (FAt != FEnd && (*FAt == '.' || *FAt == 'e' || *FAt == 'E')) return false;
    Out.Kind = TPlainValue::Number;
    Out.Raw = std::string_view(&*start, static_cast<std::size_t>(FAt - start));
    Out.Integer = negative ? -value : value;
    return true;
  }
  bool Value(TPlainValue& Out, int MaxDigits) {
    Space();
    if (FAt == FEnd) return false;
    if (*FAt == '"') {
      Out.Kind = TPlainValue::Text;
      return Text(Out.Raw);
    }
    if (FEnd - FAt >= 4 && std::string_view(&*FAt, 4) == "null") {
      FAt += 4;
      Out.Kind = TPlainValue::Null;
      Out.Raw = "null";
      return true;
    }
    return Number(Out, MaxDigits);
  }
  // An object of plain members with distinct names.
  bool Object(TPlainObject& Out) {
    if (!Char('{')) return false;
    if (Char('}')) return true;
    do {
      std::string_view name;
      TPlainValue value;
      // 32-bit parameters have at most 10 digits.
      if (Out.Count == TPlainObject::MaxMembers || !Text(name) || !Char(':') || !Value(value, 10) ||
          Out.Find(name))
        return false;
      Out.Members[Out.Count++] = {name, value};
    } while (Char(','));
    return Char('}');
  }

  std::string_view::const_iterator FAt, FEnd;
};

// A parameter that the full path would take as a 32-bit integer.
std::optional<int> PlainInt(const TPlainObject& Params, std::string_view Name) {
  const TPlainValue* v = Params.Find(Name);
  if (!v || v->Kind != TPlainValue::Number || v->Integer < INT32_MIN ||
      v->Integer > INT32_MAX)
    return std::nullopt;
  return static_cast<int>(v->Integer);
}

[[noreturn]] void InvalidParams(const std::string& Detail) {
  throw ERpcError{JsonRpc::InvalidParams, "Invalid params: " + Detail};
}

// A class name of Create: the programmatic identifier or the class GUID,
// in either case, the GUID with or without its braces.
bool KnownClass(const QString& Name) {
  const QString guid = QString(HaldenLib::CLASS_Halden);
  return Name.compare(HaldenLib::ProgID, Qt::CaseInsensitive) == 0 ||
         Name.compare(guid, Qt::CaseInsensitive) == 0 ||
         Name.compare(guid.mid(1, guid.size() - 2), Qt::CaseInsensitive) == 0;
}

}  // namespace

std::string JsonRpc::LineTooLongResponse() {
  return ErrorResponse(QJsonValue::Null, InvalidRequest, "Invalid Request: line longer than 1 MiB");
}

std::string JsonRpc::LineTooLongResponse(std::size_t Limit) {
  if (Limit == MaxLineLength) return LineTooLongResponse();
  return ErrorResponse(QJsonValue::Null, InvalidRequest,
                       "Invalid Request: line longer than " + std::to_string(Limit) + " bytes");
}

std::string JsonRpc::ErrorWithoutId(int Code, const std::string& Message) {
  return ErrorResponse(QJsonValue::Null, Code, Message);
}

std::optional<std::string> TJsonRpcLines::Next() {
  if (FTooLong) return std::nullopt;
  const std::size_t end = FPending.find('\n', FScanned);
  if (end == std::string::npos) {
    FScanned = FPending.size();
    FTooLong = FPending.size() > FMaxLine;
    return std::nullopt;
  }
  if (end > FMaxLine) {
    FTooLong = true;
    return std::nullopt;
  }
  std::string line = FPending.substr(0, end);
  FPending.erase(0, end + 1);
  FScanned = 0;
  return line;
}

// One request: its parameters and its result, as the members read and fill them.
class TJsonRpcSession::TRequest {
 public:
  QString Method;
  QJsonObject Params;
  QJsonObject Result;

  bool Has(const char* Name) const { return Params.contains(QLatin1String(Name)); }

  // An I4: a whole number within the signed 32-bit range.
  int Int(const char* Name) const {
    const QJsonValue v = Params.value(QLatin1String(Name));
    if (v.isUndefined()) InvalidParams(std::string("missing ") + Name);
    const double d = v.toDouble(NAN);
    if (!v.isDouble() || !std::isfinite(d) || d != std::trunc(d) || d < INT32_MIN || d > INT32_MAX)
      InvalidParams(std::string(Name) + " must be a 32-bit integer");
    return static_cast<int>(d);
  }

  std::string Text(const char* Name) const {
    const QJsonValue v = Params.value(QLatin1String(Name));
    if (v.isUndefined()) InvalidParams(std::string("missing ") + Name);
    if (!v.isString()) InvalidParams(std::string(Name) + " must be a string");
    return v.toString().toStdString();
  }

  void Value(int V) { Result.insert("Value", V); }
  void Value(const std::string& V) { Result.insert("Value", QString::fromStdString(V)); }
};

TJsonRpcSession::TFactory TJsonRpcSession::DefaultFactory() {
  return [] { return std::make_unique<THalden>(); };
}

TJsonRpcSession::TJsonRpcSession(TFactory Factory, TInvoker Invoker, TPolicy Policy)
    : FFactory(std::move(Factory)), FInvoker(std::move(Invoker)), FPolicy(std::move(Policy)) {}

TJsonRpcSession::~TJsonRpcSession() {
  try {
    ReleaseAll();
  } catch (...) {
    // The invoker could not reach the main thread any more; the objects
    // then end here.
  }
  FObjects.clear();
}

namespace {

// Halden's own server objects talk to their device on the caller's thread
// (under the port's critical section), so that a slow device holds back only
// its own port's clients; any other object is called through the invoker.
THalden* OwnObject(IHalden& Object) {
  return dynamic_cast<THalden*>(&Object);
}

// The device work of an object's end, on this thread, before the end itself
// goes to the invoker.
void LeaveHere(IHalden& Object) {
  if (THalden* own = OwnObject(Object)) own->Leave();
}

}  // namespace

void TJsonRpcSession::ReleaseAll() {
  if (FObjects.empty()) return;
  auto objects = std::move(FObjects);
  FObjects.clear();
  for (auto& [handle, object] : objects) LeaveHere(*object);
  FInvoker([&] { objects.clear(); });
}

IHalden& TJsonRpcSession::Object(TRequest& Request) {
  const int handle = Request.Int("object");
  auto found = FObjects.find(handle);
  if (found == FObjects.end()) InvalidParams("unknown object " + std::to_string(handle));
  return *found->second;
}

void TJsonRpcSession::Dispatch(TRequest& R) {
  const QString& m = R.Method;
  if (m == "Create") {
    if (R.Has("class")) {
      const QJsonValue name = R.Params.value("class");
      if (!name.isString()) InvalidParams("class must be a string");
      if (!KnownClass(name.toString()))
        InvalidParams("unknown class " + name.toString().toStdString());
    }
    if (!FPolicy.Secret.empty()) {
      const QJsonValue secret = R.Params.value("secret");
      if (!secret.isString() || !SecretMatches(FPolicy.Secret, secret.toString().toStdString()))
        throw ERpcError{JsonRpc::AccessDenied, "Access denied: Create needs Halden's secret"};
      FSecretGiven = true;
    }
    if (FPolicy.MaxObjects > 0 && static_cast<int>(FObjects.size()) >= FPolicy.MaxObjects)
      throw ERpcError{JsonRpc::LimitReached, "Limit reached: at most " +
                                                 std::to_string(FPolicy.MaxObjects) +
                                                 " objects on one connection"};
    if (FNextHandle == INT_MAX) throw ERpcError{JsonRpc::ServerError, "no more handles"};
    std::unique_ptr<IHalden> object;
    FInvoker([&] { object = FFactory(); });
    const int handle = FNextHandle++;
    FObjects.emplace(handle, std::move(object));
    R.Result.insert("object", handle);
    return;
  }
  if (m == "Release") {
    const int handle = R.Int("object");
    auto found = FObjects.find(handle);
    if (found == FObjects.end()) InvalidParams("unknown object " + std::to_string(handle));
    std::unique_ptr<IHalden> object = std::move(found->second);
    FObjects.erase(found);
    LeaveHere(*object);
    FInvoker([&] { object.reset(); });
    return;
  }

  if ((m == "AdminUnlockPort" || m == "AdminUnlockPorts") && !FPolicy.Trusted && !FSecretGiven)
    throw ERpcError{JsonRpc::AccessDenied,
                    "Access denied: " + m.toStdString() +
                        " is served only on this computer or after Create with the secret"};

  // The members of IHalden. Parameters are read here, on the caller's
  // thread; only the call goes through the invoker.
  if (m == "OpenPort") {
    IHalden& o = Object(R);
    const int port = R.Int("PortNumber"), baud = R.Int("BaudRate"), timeout = R.Int("Timeout");
    int v = 0;
    FInvoker([&] { v = o.OpenPort(port, baud, timeout); });
    R.Value(v);
  } else if (m == "ClosePort" || m == "UnlockPort" || m == "AdminUnlockPorts" ||
             m == "ResultCode") {
    IHalden& o = Object(R);
    if (m == "ResultCode" && R.Has("Value")) InvalidParams("ResultCode is read-only");
    int v = 0;
    if (m == "ClosePort" && OwnObject(o)) {
      v = o.ClosePort();
    } else if (m == "ResultCode" && OwnObject(o)) {
      v = o.ResultCode();
    } else {
      FInvoker([&] {
        v = m == "ClosePort"    ? o.ClosePort()
            : m == "UnlockPort" ? o.UnlockPort()
            : m == "ResultCode" ? o.ResultCode()
                                : o.AdminUnlockPorts();
      });
    }
    R.Value(v);
  } else if (m == "SendData") {
    IHalden& o = Object(R);
    const int cmdTimeout = R.Int("CmdTimeout");
    const std::string txData = R.Text("TxData");
    int code = 0;
    std::string rx;
    if (OwnObject(o))
      rx = o.SendData(cmdTimeout, txData, code);
    else
      FInvoker([&] { rx = o.SendData(cmdTimeout, txData, code); });
    R.Value(rx);
    R.Result.insert("ResultCode", code);
  } else if (m == "FileVersion" || m == "ResultDescription" || m == "GetComputerName" ||
             m == "RawAnswer" || m == "RawTxData") {
    IHalden& o = Object(R);
    if (m != "GetComputerName" && R.Has("Value")) InvalidParams(m.toStdString() + " is read-only");
    std::string v;
    FInvoker([&] {
      v = m == "FileVersion"         ? o.FileVersion()
          : m == "ResultDescription" ? o.ResultDescription()
          : m == "GetComputerName"   ? o.GetComputerName()
          : m == "RawAnswer"         ? o.RawAnswer()
                                     : o.RawTxData();
    });
    R.Value(v);
  } else if (m == "OpenCheck") {
    IHalden& o = Object(R);
    const int port = R.Int("PortNumber"), password = R.Int("Password");
    int v = 0;
    FInvoker([&] { v = o.OpenCheck(port, password); });
    R.Value(v);
  } else if (m == "CloseCheck" || m == "LockPort" || m == "AdminUnlockPort") {
    IHalden& o = Object(R);
    const int port = R.Int("PortNumber");
    int v = 0;
    FInvoker([&] {
      v = m == "CloseCheck" ? o.CloseCheck(port)
          : m == "LockPort" ? o.LockPort(port)
                            : o.AdminUnlockPort(port);
    });
    R.Value(v);
  } else if (m == "Connect") {
    IHalden& o = Object(R);
    const int pid = R.Int("AAppPID");
    const std::string app = R.Text("AAppName"), comp = R.Text("ACompName");
    int v = 0;
    FInvoker([&] { v = o.Connect(pid, app, comp); });
    R.Value(v);
  } else if (m == "ProtocolType") {
    IHalden& o = Object(R);
    if (R.Has("Value")) {
      const int value = R.Int("Value");
      // 0 the standard protocol, 1 protocol 2; nothing else is served.
      if (value != 0 && value != 1) InvalidParams("ProtocolType must be 0 or 1");
      FInvoker([&] { o.SetProtocolType(value); });
    } else {
      int v = 0;
      FInvoker([&] { v = o.ProtocolType(); });
      R.Value(v);
    }
  } else {
    throw ERpcError{JsonRpc::MethodNotFound, "Method not found: " + m.toStdString()};
  }
}

bool TJsonRpcSession::HandlePlain(std::string_view Line, std::string& Answer) {
  if (!FPolicy.PlainRequests) return false;
  const auto request = TPlainLine::Read(Line);
  if (!request) return false;
  const TPlainObject& params = request->Params;
  const std::optional<int> handle = PlainInt(params, "object");
  if (!handle) return false;
  const auto found = FObjects.find(*handle);
  if (found == FObjects.end()) return false;
  IHalden& o = *found->second;

  // Everything is checked before the call: a line refused after it would be
  // served twice.
  std::optional<int> cmdTimeout;
  const TPlainValue* txData = nullptr;
  if (request->Method == "SendData") {
    cmdTimeout = PlainInt(params, "CmdTimeout");
    txData = params.Find("TxData");
    if (params.Count != 3 || !cmdTimeout || !txData || txData->Kind != TPlainValue::Text)
      return false;
  } else if (request->Method != "ResultCode" || params.Count != 1) {
    return false;
  }

  const std::string head = "{\"jsonrpc\":\"2.0\",\"id\":" + request->IdText;
  try {
    if (txData) {
      const std::string tx(txData->Raw);
      int code = 0;
      std::string rx;
      if (OwnObject(o))
        rx = o.SendData(*cmdTimeout, tx, code);
      else
        FInvoker([&] { rx = o.SendData(*cmdTimeout, tx, code); });
      // The result's members in the order QJsonDocument writes them (by name).
      Answer = head + ",\"result\":{\"ResultCode\":" + std::to_string(code) +
               ",\"Value\":" + JsonText(rx) + "}}";
    } else {
      int v = 0;
      if (OwnObject(o))
        v = o.ResultCode();
      else
        FInvoker([&] { v = o.ResultCode(); });
      Answer = head + ",\"result\":{\"Value\":" + std::to_string(v) + "}}";
    }
  } catch (const ERpcError& e) {
    Answer = ErrorResponse(request->IdText, e.Code, e.Message);
  } catch (const std::exception& e) {
    Answer = ErrorResponse(request->IdText, JsonRpc::ServerError, e.what());
  } catch (...) {
    Answer = ErrorResponse(request->IdText, JsonRpc::ServerError, _(S_UNKNOWNERROR));
  }
  ++FPlainAnswers;
  return true;
}

std::optional<std::string> TJsonRpcSession::Handle(std::string_view Line) {
  if (!Line.empty() && Line.back() == '\r') Line.remove_suffix(1);
  if (Line.find_first_not_of(" \t\r") == std::string_view::npos) return std::nullopt;
  if (std::string answer; HandlePlain(Line, answer)) return answer;

  const QByteArray bytes(Line.data(), static_cast<qsizetype>(Line.size()));
  QJsonParseError parseError{};
  const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parseError);
  if (parseError.error != QJsonParseError::NoError) {
    // Valid JSON that is neither an object nor an array (a number, a text)
    // is not a request; anything else is not JSON.
    const QJsonDocument wrapped = QJsonDocument::fromJson("[" + bytes + "]");
    if (wrapped.isArray() && wrapped.array().size() == 1)
      return ErrorResponse(QJsonValue::Null, JsonRpc::InvalidRequest,
                           "Invalid Request: not an object");
    return ErrorResponse(QJsonValue::Null, JsonRpc::ParseError,
                         "Parse error: " + parseError.errorString().toStdString());
  }
  if (doc.isArray())
    return ErrorResponse(QJsonValue::Null, JsonRpc::InvalidRequest,
                         "Invalid Request: batches are not served");

  const QJsonObject request = doc.object();
  const bool notification = !request.contains("id");
  const QJsonValue id = request.value("id");
  if (!notification && !id.isString() && !id.isDouble() && !id.isNull())
    return ErrorResponse(QJsonValue::Null, JsonRpc::InvalidRequest,
                         "Invalid Request: id must be a string, a number or null");
  const QJsonValue answerId = notification ? QJsonValue(QJsonValue::Null) : id;
  if (request.contains("jsonrpc") && request.value("jsonrpc") != QJsonValue("2.0"))
    return ErrorResponse(answerId, JsonRpc::InvalidRequest,
                         "Invalid Request: jsonrpc must be \"2.0\"");
  if (!request.value("method").isString())
    return ErrorResponse(answerId, JsonRpc::InvalidRequest,
                         "Invalid Request: method must be a string");

  TRequest r;
  r.Method = request.value("method").toString();
  try {
    const QJsonValue params = request.value("params");
    if (params.isArray()) InvalidParams("params must be named (an object)");
    if (!params.isUndefined() && !params.isObject())
      throw ERpcError{JsonRpc::InvalidRequest, "Invalid Request: params must be an object"};
    r.Params = params.toObject();
    Dispatch(r);
  } catch (const ERpcError& e) {
    // A notification gets no response, not even an error, unless the
    // request itself is malformed.
    if (notification && e.Code != JsonRpc::InvalidRequest) return std::nullopt;
    return ErrorResponse(answerId, e.Code, e.Message);
  } catch (const std::exception& e) {
    if (notification) return std::nullopt;
    return ErrorResponse(answerId, JsonRpc::ServerError, e.what());
  } catch (...) {
    if (notification) return std::nullopt;
    return ErrorResponse(answerId, JsonRpc::ServerError, _(S_UNKNOWNERROR));
  }
  if (notification) return std::nullopt;
  return ResultResponse(answerId, r.Result);
}

// The request checks and the dispatch of one connection, without sockets,
// against server objects that record their calls.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "halden/server/HaldenLib.h"
#include "halden/server/JsonRpc.h"

namespace {

// Calls into the objects, in order; and whether each ran inside the invoker.
struct TCallLog {
  // Every call text in order, each prefixed with "#N" for the object's factory number.
  std::vector<std::string> Calls;
  // Set by the test invokers around each call; OutsideInvoker counts calls logged while it was
  // false. The tests expect 0, meaning every object call, including construction and destruction,
  // ran inside the invoker.
  bool InInvoker = false;
  int OutsideInvoker = 0;
  // Objects constructed minus objects destroyed, so it drops back to 0 once the session has
  // released everything.
  int Live = 0;

  void Add(const std::string& Call) {
    Calls.push_back(Call);
    if (!InInvoker) ++OutsideInvoker;
  }
};

// Logs each IHalden call as "#N Name(args)" and returns fixed results chosen by the inputs.
// OpenPort on port 13 gives -2, and LockPort on 4 gives -18 while on 66 it throws an int. SendData
// with "throw" throws std::runtime_error, and with "odd" it returns a text mixing quotes, a
// backslash, control characters and non-ASCII with ResultCode -1. Any other SendData gives "4105"
// with ResultCode 5.
class TRecordingHalden : public IHalden {
 public:
  // Construction counts as a logged call, so a creation made outside the invoker would raise
  // OutsideInvoker.
  TRecordingHalden(TCallLog& Log, int Number) : FLog(Log), FNumber(Number) {
    ++FLog.Live;
    Add("new");
  }
  // Logging "delete" lets the tests see that releases also run inside the invoker.
  ~TRecordingHalden() override {
    --FLog.Live;
    Add("delete");
  }

  int OpenPort(int P, int B, int T) override {
    return Add("OpenPort(" + Ints({P, B, T}) + ")", P == 13 ? -2 : 0);
  }
  int ClosePort() override { return Add("ClosePort()"); }
  std::string SendData(int CmdTimeout, const std::string& TxData, int& ResultCode) override {
    Add("SendData(" + std::to_string(CmdTimeout) + "," + TxData + ")");
    if (TxData == "throw") throw std::runtime_error("Сбой");
    if (TxData == "odd") {
      ResultCode = -1;
      // This answer holds every kind of character that needs escaping or is beyond ASCII, so the
      // plain and full paths must write it identically.
      return "q\"b\\s/\n\t\x01\x7f é€😀";
    }
    ResultCode = 5;
    return "4105";
  }
  std::string FileVersion() override { return Text("FileVersion()", "1.0.0.1"); }
  std::string ResultDescription() override { return Text("ResultDescription()", "Ошибок нет"); }
  int OpenCheck(int P, int Pw) override { return Add("OpenCheck(" + Ints({P, Pw}) + ")"); }
  int CloseCheck(int P) override { return Add("CloseCheck(" + Ints({P}) + ")"); }
  int Connect(int Pid, const std::string& App, const std::string& Comp) override {
    return Add("Connect(" + Ints({Pid}) + "," + App + "," + Comp + ")");
  }
  std::string GetComputerName() override { return Text("GetComputerName()", "POS1"); }
  int ResultCode() override { return Add("ResultCode()", -3); }
  int LockPort(int P) override {
    if (P == 66) throw 42;  // not even a std::exception
    return Add("LockPort(" + Ints({P}) + ")", P == 4 ? -18 : 0);
  }
  int UnlockPort() override { return Add("UnlockPort()"); }
  int AdminUnlockPort(int P) override { return Add("AdminUnlockPort(" + Ints({P}) + ")"); }
  int AdminUnlockPorts() override { return Add("AdminUnlockPorts()"); }
  // ProtocolType returns the last value set, starting at 0, so the set-then-get cases read back 1.
  int ProtocolType() override { return Add("ProtocolType()", FProtocolType); }
  void SetProtocolType(int V) override {
    Add("SetProtocolType(" + Ints({V}) + ")");
    FProtocolType = V;
  }
  std::string RawAnswer() override { return Text("RawAnswer()", "06020241054"); }
  std::string RawTxData() override { return Text("RawTxData()", "0203414243"); }

 private:
  // Ints joins with commas without a leading one: {3,6,1000} gives "3,6,1000", and {} gives "".
  static std::string Ints(std::initializer_list<int> Values) {
    std::string out;
    for (int v : Values) out += (out.empty() ? "" : ",") + std::to_string(v);
    return out;
  }
  // Add prefixes "#N " and returns Result, so an int member can log and return in one expression.
  int Add(const std::string& Call, int Result = 0) {
    FLog.Add("#" + std::to_string(FNumber) + " " + Call);
    return Result;
  }
  std::string Text(const std::string& Call, const std::string& Result) {
    Add(Call);
    return Result;
  }

  TCallLog& FLog;
  const int FNumber;
  int FProtocolType = 0;
};

class JsonRpcSession : public ::testing::Test {
 protected:
  // The factory numbers objects 1, 2, 3… through ++FCreated, independently of the session's
  // handles. The invoker sets InInvoker around Call and clears it even when Call throws, then
  // rethrows so the session itself sees and reports the exception.
  JsonRpcSession()
      : FSession([this] { return std::make_unique<TRecordingHalden>(FLog, ++FCreated); },
                 [this](const std::function<void()>& Call) {
                   ++FInvocations;
                   FLog.InInvoker = true;
                   try {
                     Call();
                   } catch (...) {
                     FLog.InInvoker = false;
                     throw;
                   }
                   FLog.InInvoker = false;
                 }) {}

  // The response to a line, which must come.
  std::string Call(const std::string& Line) {
    // An empty optional means no response, as for a notification or a blank line. Here a response
    // is required, and value_or("") turns a missing one into an empty string so later comparisons
    // fail rather than throw.
    auto response = FSession.Handle(Line);
    EXPECT_TRUE(response.has_value()) << Line;
    return response.value_or("");
  }
  // The handle of a new object.
  int Create() {
    // Sends a Create with the ProgId and reads result.object; toInt(-1) makes a failed creation
    // show as -1.
    const auto doc = QJsonDocument::fromJson(QByteArray::fromStdString(Call(
        R"({"jsonrpc":"2.0","id":0,"method":"Create","params":{"class":"HaldenLib.Halden"}})")));
    return doc.object().value("result").toObject().value("object").toInt(-1);
  }

  TCallLog FLog;
  int FCreated = 0;
  int FInvocations = 0;
  // FSession is declared after FLog and FCreated, so it is destroyed before them. Objects it still
  // holds can therefore log their destruction into a live FLog.
  TJsonRpcSession FSession;
};

// Params is spliced in as raw JSON text and Method is not escaped, so callers must pass valid,
// escape-free pieces.
std::string Request(int Id, const std::string& Method, const std::string& Params) {
  return R"({"jsonrpc":"2.0","id":)" + std::to_string(Id) + R"(,"method":")" + Method +
         R"(","params":)" + Params + "}";
}

// Each case checks the exact response, and that exactly one call with exactly these arguments
// reached object #1. The ProtocolType case with Value sets and answers {}; the one without reads.
// Their order matters, since the read must return 1.
TEST_F(JsonRpcSession, EveryMemberIsCalledByItsNameWithItsParameterNames) {
  ASSERT_EQ(Create(), 1);
  struct TCase {
    std::string Method, Params, Call, Result;
  };
  const std::vector<TCase> cases = {
      {"OpenPort", R"({"object":1,"PortNumber":3,"BaudRate":6,"Timeout":1000})",
       "OpenPort(3,6,1000)", R"({"Value":0})"},
      {"OpenPort", R"({"object":1,"PortNumber":13,"BaudRate":6,"Timeout":1000})",
       "OpenPort(13,6,1000)", R"({"Value":-2})"},
      {"ClosePort", R"({"object":1})", "ClosePort()", R"({"Value":0})"},
      {"SendData", R"({"object":1,"CmdTimeout":10000,"TxData":"414243"})", "SendData(10000,414243)",
       R"({"ResultCode":5,"Value":"4105"})"},
      {"FileVersion", R"({"object":1})", "FileVersion()", R"({"Value":"1.0.0.1"})"},
      {"ResultDescription", R"({"object":1})", "ResultDescription()", R"({"Value":"Ошибок нет"})"},
      {"OpenCheck", R"({"object":1,"PortNumber":3,"Password":30})", "OpenCheck(3,30)",
       R"({"Value":0})"},
      {"CloseCheck", R"({"object":1,"PortNumber":3})", "CloseCheck(3)", R"({"Value":0})"},
      {"Connect", R"({"object":1,"AAppPID":4120,"AAppName":"cash.exe","ACompName":"POS1"})",
       "Connect(4120,cash.exe,POS1)", R"({"Value":0})"},
      {"GetComputerName", R"({"object":1})", "GetComputerName()", R"({"Value":"POS1"})"},
      {"ResultCode", R"({"object":1})", "ResultCode()", R"({"Value":-3})"},
      {"LockPort", R"({"object":1,"PortNumber":4})", "LockPort(4)", R"({"Value":-18})"},
      {"UnlockPort", R"({"object":1})", "UnlockPort()", R"({"Value":0})"},
      {"AdminUnlockPort", R"({"object":1,"PortNumber":9})", "AdminUnlockPort(9)", R"({"Value":0})"},
      {"AdminUnlockPorts", R"({"object":1})", "AdminUnlockPorts()", R"({"Value":0})"},
      {"ProtocolType", R"({"object":1,"Value":1})", "SetProtocolType(1)", R"({})"},
      {"ProtocolType", R"({"object":1})", "ProtocolType()", R"({"Value":1})"},
      {"RawAnswer", R"({"object":1})", "RawAnswer()", R"({"Value":"06020241054"})"},
      {"RawTxData", R"({"object":1})", "RawTxData()", R"({"Value":"0203414243"})"},
  };
  // Starts at 10 so the first request carries id 11; each case's expected response is built from
  // the same incremented id.
  int id = 10;
  for (const auto& c : cases) {
    FLog.Calls.clear();
    const std::string response = Call(Request(++id, c.Method, c.Params));
    EXPECT_EQ(response,
              R"({"jsonrpc":"2.0","id":)" + std::to_string(id) + R"(,"result":)" + c.Result + "}")
        << c.Method;
    EXPECT_EQ(FLog.Calls, std::vector<std::string>{"#1 " + c.Call}) << c.Method;
  }
  // Every member call of the loop, not just some, ran inside the invoker.
  EXPECT_EQ(FLog.OutsideInvoker, 0);
}

// Handles are given out 1, 2, 3 in order. Releasing 2 destroys that object, and a later call on 2
// gets -32602. The next Create gets 4, so released handles are not reused. Here the factory
// numbers coincide with the handles because each Create made exactly one object.
TEST_F(JsonRpcSession, ObjectsLiveUnderTheirHandlesUntilReleasedOrTheSessionEnds) {
  const int a = Create();
  const int b = Create();
  const int c = Create();
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  EXPECT_EQ(c, 3);
  EXPECT_EQ(FLog.Live, 3);
  EXPECT_EQ(Call(Request(7, "Release", R"({"object":2})")),
            R"({"jsonrpc":"2.0","id":7,"result":{}})");
  EXPECT_EQ(FLog.Live, 2);
  // A released handle is unknown from now on, and is not given out again.
  EXPECT_NE(Call(Request(8, "ClosePort", R"({"object":2})")).find("\"code\":-32602"),
            std::string::npos);
  EXPECT_EQ(Create(), 4);
  // The calls reach the object of their handle.
  FLog.Calls.clear();
  Call(Request(9, "ClosePort", R"({"object":3})"));
  EXPECT_EQ(FLog.Calls, std::vector<std::string>{"#3 ClosePort()"});

  // ReleaseAll destroys every held object and empties the table, and these destructions also
  // happen inside the invoker.
  FSession.ReleaseAll();
  EXPECT_EQ(FLog.Live, 0);
  EXPECT_EQ(FSession.ObjectCount(), 0);
  EXPECT_EQ(FLog.OutsideInvoker, 0);
}

// bare is the class GUID without its first and last characters. The ProgId is accepted in any
// letter case, as is the GUID in both forms, or no class at all. These five creations plus the
// params-less Create give handle 6. The refused ones, an unknown ProgId and a non-string class,
// create nothing, which is why Live stays 6.
TEST_F(JsonRpcSession, CreateAcceptsTheProgIdOrTheClassGuidOrNoClass) {
  const std::string guid = HaldenLib::CLASS_Halden;
  const std::string bare = guid.substr(1, guid.size() - 2);
  const std::vector<std::string> accepted = {
      R"({"class":"HaldenLib.Halden"})",
      R"({"class":"haldenlib.halden"})",
      R"({"class":")" + guid + "\"}",
      R"({"class":")" + bare + "\"}",
      "{}",
  };
  for (const auto& params : accepted)
    EXPECT_NE(Call(Request(1, "Create", params)).find("\"result\":{\"object\":"), std::string::npos)
        << params;
  EXPECT_EQ(R"({"jsonrpc":"2.0","id":1,"result":{"object":6}})",
            Call(R"({"jsonrpc":"2.0","id":1,"method":"Create"})"));
  const std::vector<std::string> refused = {R"({"class":"Tessel.Driver"})", R"({"class":3})"};
  for (const auto& params : refused)
    EXPECT_NE(Call(Request(1, "Create", params)).find("\"code\":-32602"), std::string::npos)
        << params;
  EXPECT_EQ(FLog.Live, 6);
}

// The code of the error response to a line, or 0 for a result.
int ErrorCode(const std::string& Response) {
  const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(Response)).object();
  return o.value("error").toObject().value("code").toInt(0);
}

// Parse errors cover broken JSON, text after the value and invalid UTF-8. Invalid Request covers
// non-object lines including batches, a missing or non-string method, an object id, a wrong
// version and non-object params. Method names are matched case-sensitively. Invalid Params covers
// array or missing params, unknown or string handles, and missing, fractional, out-of-range,
// boolean or null integers. It also covers a non-string text, a missing argument, Value on a
// read-only member, and ProtocolType values 2, -1 or a string.
TEST_F(JsonRpcSession, MalformedRequestsGetTheirErrorCode) {
  ASSERT_EQ(Create(), 1);
  struct TCase {
    std::string Line;
    int Code;
  };
  const std::vector<TCase> cases = {
      {"{", JsonRpc::ParseError},
      {"OpenPort 3", JsonRpc::ParseError},
      {R"({"id":1,"method":"ClosePort"} trailing)", JsonRpc::ParseError},
      {"\xff\xfe", JsonRpc::ParseError},
      {"[]", JsonRpc::InvalidRequest},
      {R"([{"id":1,"method":"ClosePort","params":{"object":1}}])", JsonRpc::InvalidRequest},
      {"42", JsonRpc::InvalidRequest},
      {R"("text")", JsonRpc::InvalidRequest},
      {R"({"id":1})", JsonRpc::InvalidRequest},
      {R"({"id":1,"method":7})", JsonRpc::InvalidRequest},
      {R"({"id":{},"method":"ClosePort"})", JsonRpc::InvalidRequest},
      {R"({"id":1,"jsonrpc":"1.0","method":"ClosePort","params":{"object":1}})",
       JsonRpc::InvalidRequest},
      {R"({"id":1,"method":"ClosePort","params":"object"})", JsonRpc::InvalidRequest},
      {R"({"id":1,"method":"Shutdown","params":{"object":1}})", JsonRpc::MethodNotFound},
      {R"({"id":1,"method":"closeport","params":{"object":1}})", JsonRpc::MethodNotFound},
      {R"({"id":1,"method":"ClosePort","params":[1]})", JsonRpc::InvalidParams},
      {R"({"id":1,"method":"ClosePort"})", JsonRpc::InvalidParams},
      {R"({"id":1,"method":"ClosePort","params":{"object":99}})", JsonRpc::InvalidParams},
      {R"({"id":1,"method":"ClosePort","params":{"object":"1"}})", JsonRpc::InvalidParams},
      {R"({"id":1,"method":"LockPort","params":{"object":1}})", JsonRpc::InvalidParams},
      {R"({"id":1,"method":"LockPort","params":{"object":1,"PortNumber":2.5}})",
       JsonRpc::InvalidParams},
      {R"({"id":1,"method":"LockPort","params":{"object":1,"PortNumber":2147483648}})",
       JsonRpc::InvalidParams},
      {R"({"id":1,"method":"LockPort","params":{"object":1,"PortNumber":-2147483649}})",
       JsonRpc::InvalidParams},
      {R"({"id":1,"method":"LockPort","params":{"object":1,"PortNumber":true}})",
       JsonRpc::InvalidParams},
      {R"({"id":1,"method":"LockPort","params":{"object":1,"PortNumber":null}})",
       JsonRpc::InvalidParams},
      {R"({"id":1,"method":"SendData","params":{"object":1,"CmdTimeout":1,"TxData":4142}})",
       JsonRpc::InvalidParams},
      {R"({"id":1,"method":"Connect","params":{"object":1,"AAppPID":1,"AAppName":"a"}})",
       JsonRpc::InvalidParams},
      {R"({"id":1,"method":"ResultCode","params":{"object":1,"Value":0}})", JsonRpc::InvalidParams},
      {R"({"id":1,"method":"RawAnswer","params":{"object":1,"Value":""}})", JsonRpc::InvalidParams},
      {R"({"id":1,"method":"ProtocolType","params":{"object":1,"Value":"1"}})",
       JsonRpc::InvalidParams},
      {R"({"id":1,"method":"ProtocolType","params":{"object":1,"Value":2}})",
       JsonRpc::InvalidParams},
      {R"({"id":1,"method":"ProtocolType","params":{"object":1,"Value":-1}})",
       JsonRpc::InvalidParams},
  };
  // Cleared after the Create so the empty-log check below covers only these error lines.
  FLog.Calls.clear();
  for (const auto& c : cases) {
    const auto response = FSession.Handle(c.Line);
    ASSERT_TRUE(response.has_value()) << c.Line;
    EXPECT_EQ(ErrorCode(*response), c.Code) << c.Line << " -> " << *response;
    // Every error response carries the version, even one for a line that could not be parsed.
    EXPECT_NE(response->find("\"jsonrpc\":\"2.0\""), std::string::npos);
  }
  // None of them reached the object.
  EXPECT_EQ(FLog.Calls, std::vector<std::string>{});
  // The session stays usable.
  EXPECT_EQ(Call(Request(3, "ClosePort", R"({"object":1})")),
            R"({"jsonrpc":"2.0","id":3,"result":{"Value":0}})");
}

// A line that cannot be parsed answers with id null. A readable id is echoed even for an unknown
// method, and an explicit null id comes back as null. Each message adds detail after the standard
// error text.
TEST_F(JsonRpcSession, ErrorsCarryTheRequestIdWhereItCouldBeRead) {
  EXPECT_EQ(Call("{"),
            R"({"jsonrpc":"2.0","id":null,"error":{"code":-32700,"message":"Parse error: )"
            R"(unterminated object"}})");
  EXPECT_EQ(
      Call(R"({"id":"a1","method":"Nope"})"),
      R"({"jsonrpc":"2.0","id":"a1","error":{"code":-32601,"message":"Method not found: Nope"}})");
  EXPECT_EQ(Call(R"({"id":null,"method":"ClosePort","params":{"object":5}})"),
            R"({"jsonrpc":"2.0","id":null,"error":{"code":-32602,"message":"Invalid params: )"
            R"(unknown object 5"}})");
}

// The id comes back exactly as written. This holds for values beyond 32 bits such as 2147483648
// and 9007199254740991, and for 1.5, strings, the empty string and null.
TEST_F(JsonRpcSession, TheAnswerEchoesTheRequestIdAsItWasWritten) {
  // Whole numbers within a double's exact range, and everything else.
  for (const char* id : {"0", "7", "-3", "2147483648", "9007199254740991", "-9007199254740991",
                         "1.5", "\"a1\"", "\"\"", "null"})
    EXPECT_EQ(Call(std::string(R"({"id":)") + id + R"(,"method":"Nope"})"),
              std::string(R"({"jsonrpc":"2.0","id":)") + id +
                  R"(,"error":{"code":-32601,"message":"Method not found: Nope"}})")
        << id;
}

// Both 32-bit limits pass through unchanged. 3.0 and 1e2 are whole values and reach the object as
// 3 and 100, unlike 2.5 or 2147483648, which are refused as Invalid Params.
TEST_F(JsonRpcSession, IntegersAtTheEdgesOfI4AreAccepted) {
  ASSERT_EQ(Create(), 1);
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"2147483647", "2147483647"}, {"-2147483648", "-2147483648"}, {"3.0", "3"}, {"1e2", "100"}};
  for (const auto& [json, value] : cases) {
    FLog.Calls.clear();
    Call(Request(1, "LockPort", R"({"object":1,"PortNumber":)" + json + "}"));
    EXPECT_EQ(FLog.Calls, std::vector<std::string>{"#1 LockPort(" + value + ")"}) << json;
  }
}

// A request without an id is a notification; it is carried out but never answered. This holds even
// when it fails through an unknown method, an unknown handle or a thrown int. A notification
// Create still makes object 2, so Live becomes 2.
TEST_F(JsonRpcSession, NotificationsAreCarriedOutWithoutAResponse) {
  ASSERT_EQ(Create(), 1);
  FLog.Calls.clear();
  EXPECT_FALSE(FSession.Handle(
      R"({"jsonrpc":"2.0","method":"LockPort","params":{"object":1,"PortNumber":3}})"));
  EXPECT_EQ(FLog.Calls, std::vector<std::string>{"#1 LockPort(3)"});
  // Not even a failed one answers.
  EXPECT_FALSE(FSession.Handle(R"({"method":"Nope"})"));
  EXPECT_FALSE(FSession.Handle(R"({"method":"LockPort","params":{"object":9,"PortNumber":3}})"));
  EXPECT_FALSE(FSession.Handle(R"({"method":"LockPort","params":{"object":1,"PortNumber":66}})"));
  // A notification creates an object too (its handle is not known to the
  // client, but the object lives until the session ends).
  EXPECT_FALSE(FSession.Handle(R"({"method":"Create"})"));
  EXPECT_EQ(FLog.Live, 2);
  // The version may be left out.
  EXPECT_EQ(Call(R"({"id":2,"method":"UnlockPort","params":{"object":1}})"),
            R"({"jsonrpc":"2.0","id":2,"result":{"Value":0}})");
  // Blank lines are skipped, a final CR is dropped.
  EXPECT_FALSE(FSession.Handle(""));
  EXPECT_FALSE(FSession.Handle(" \t\r"));
  EXPECT_EQ(Call(std::string(R"({"id":3,"method":"UnlockPort","params":{"object":1}})") + "\r"),
            R"({"jsonrpc":"2.0","id":3,"result":{"Value":0}})");
}

// The what() text of a std::exception becomes the message under code -32000. A thrown non-std
// value still gives ServerError. The object survives both failures and answers the next call.
TEST_F(JsonRpcSession, AnExceptionThatEscapesAMemberIsAServerErrorWithItsText) {
  ASSERT_EQ(Create(), 1);
  EXPECT_EQ(Call(Request(4, "SendData", R"({"object":1,"CmdTimeout":1,"TxData":"throw"})")),
            R"({"jsonrpc":"2.0","id":4,"error":{"code":-32000,"message":"Сбой"}})");
  EXPECT_EQ(ErrorCode(Call(Request(5, "LockPort", R"({"object":1,"PortNumber":66})"))),
            JsonRpc::ServerError);
  // The object is still there.
  EXPECT_EQ(Call(Request(6, "ClosePort", R"({"object":1})")),
            R"({"jsonrpc":"2.0","id":6,"result":{"Value":0}})");
}

// The common requests are read and answered without Qt's JSON; anything
// that reader does not take exactly goes to the full path. Both paths must
// answer every line byte for byte alike and make the same calls.
TEST(JsonRpcPlainPath, AnswersAndCallsAreThoseOfTheFullPath) {
  // Each side has its own log, factory counter and session with the Direct invoker; PlainRequests
  // decides whether that session may use the plain path. Log and Created are declared before
  // Session, so the factory lambda refers to members that are already constructed.
  struct TSide {
    explicit TSide(bool Plain)
        : Session([this] { return std::make_unique<TRecordingHalden>(Log, ++Created); },
                  TJsonRpcSession::Direct, Policy(Plain)) {}
    static TJsonRpcPolicy Policy(bool Plain) {
      TJsonRpcPolicy policy;
      policy.PlainRequests = Plain;
      return policy;
    }
    TCallLog Log;
    int Created = 0;
    TJsonRpcSession Session;
  };
  // Both sessions create object 1 first, so every case below can address handle 1 on both sides.
  TSide plain(true), full(false);
  for (TSide* side : {&plain, &full})
    ASSERT_TRUE(side->Session.Handle(R"({"id":0,"method":"Create"})"));

  // send is a SendData body without braces or id; withId wraps it into a full request with the
  // given raw id.
  const std::string send = R"("method":"SendData","params":{"object":1,"CmdTimeout":50,"TxData":"1105"})";
  const auto withId = [&](const std::string& Id) { return "{\"id\":" + Id + "," + send + "}"; };
  const std::string code = R"("method":"ResultCode","params":{"object":1})";
  // Each line, and whether the plain path answers it.
  const std::vector<std::pair<std::string, bool>> cases = {
      // Ids of every kind.
      {withId("1"), true},
      {withId("0"), true},
      {withId("-3"), true},
      {withId("999999999999999"), true},
      {withId("9007199254740991"), false},
      {withId("-0"), false},
      {withId("1.5"), false},
      {withId("1e2"), false},
      {withId("2.0"), false},
      {withId(R"("a1")"), true},
      {withId(R"("")"), true},
      {withId(R"("x/y <z> ~")"), true},
      {withId(R"("a\"b")"), false},
      {withId(R"("\u0041")"), false},
      {withId("\"é\""), false},
      {withId("null"), true},
      {withId("true"), false},
      {withId("[1]"), false},
      {withId("{}"), false},
      // Spacing, member order, the version.
      {" \t{ \"jsonrpc\" : \"2.0\" ,\"id\"\t:\t7 , \"method\" : \"SendData\" , \"params\" : { "
       "\"TxData\" : \"1105\" , \"object\" : 1 ,\"CmdTimeout\":50 } } ",
       true},
      {R"({"params":{"object":1,"CmdTimeout":50,"TxData":"1105"},"method":"SendData","id":8})", true},
      {R"({"jsonrpc":"2.0","id":9,)" + send + "}", true},
      {R"({"jsonrpc":"1.0","id":9,)" + send + "}", false},
      {R"({"jsonrpc":2.0,"id":9,)" + send + "}", false},
      // Duplicate, unknown and missing members.
      {R"({"id":1,"id":2,)" + send + "}", false},
      {R"({"id":1,"method":"SendData","params":{"object":1,"object":1,"CmdTimeout":5,"TxData":"11"}})", false},
      {R"({"id":1,"method":"SendData","params":{"object":1,"CmdTimeout":5,"TxData":"11","TxData":"22"}})", false},
      {R"({"id":1,"method":"SendData","params":{"object":1,"CmdTimeout":5,"TxData":"11","Extra":1}})", false},
      {R"({"id":1,"extra":"x",)" + send + "}", false},
      {R"({"id":1,"method":"SendData","params":{"object":1,"TxData":"11"}})", false},
      {R"({"id":1,"method":"SendData"})", false},
      {R"({"id":1,"method":"SendData","params":{}})", false},
      {R"({"id":1,"method":"SendData","params":[1,50,"11"]})", false},
      {R"({"id":1,"method":"sendData","params":{"object":1,"CmdTimeout":5,"TxData":"11"}})", false},
      // Wrong types and ranges.
      {R"({"id":1,"method":"SendData","params":{"object":"1","CmdTimeout":5,"TxData":"11"}})", false},
      {R"({"id":1,"method":"SendData","params":{"object":1,"CmdTimeout":"5","TxData":"11"}})", false},
      {R"({"id":1,"method":"SendData","params":{"object":1,"CmdTimeout":5,"TxData":11}})", false},
      {R"({"id":1,"method":"SendData","params":{"object":1,"CmdTimeout":5,"TxData":null}})", false},
      {R"({"id":1,"method":"SendData","params":{"object":1,"CmdTimeout":{"a":1},"TxData":"11"}})", false},
      {R"({"id":1,"method":"SendData","params":{"object":1,"CmdTimeout":2147483648,"TxData":"11"}})", false},
      {R"({"id":1,"method":"SendData","params":{"object":1,"CmdTimeout":-2147483648,"TxData":"11"}})", true},
      {R"({"id":1,"method":"SendData","params":{"object":1,"CmdTimeout":5.0,"TxData":"11"}})", false},
      {R"({"id":1,"method":"SendData","params":{"object":1,"CmdTimeout":5e1,"TxData":"11"}})", false},
      {R"({"id":1,"method":"SendData","params":{"object":2,"CmdTimeout":5,"TxData":"11"}})", false},
      {R"({"id":1,"method":"SendData","params":{"object":01,"CmdTimeout":5,"TxData":"11"}})", false},
      // Texts with escapes and beyond ASCII, in and out.
      {R"({"id":1,"method":"SendData","params":{"object":1,"CmdTimeout":5,"TxData":"\u0031\u0031"}})", false},
      {R"({"id":1,"method":"SendData","params":{"object":1,"CmdTimeout":5,"TxData":"1\/1"}})", false},
      {"{\"id\":1,\"method\":\"SendData\",\"params\":{\"object\":1,\"CmdTimeout\":5,\"TxData\":\"é\"}}", false},
      {R"({"id":1,"method":"SendData","params":{"object":1,"CmdTimeout":5,"TxData":"odd"}})", true},
      {R"({"id":"e","method":"SendData","params":{"object":1,"CmdTimeout":5,"TxData":"throw"}})", true},
      {R"({"id":1,"method":"SendData","params":{"object":1,"CmdTimeout":5,"TxData":""}})", true},
      // Not JSON, or more than one value.
      {withId("1") + "x", false},
      {withId("1") + "}", false},
      {"{\"id\":1," + send, false},
      {R"({"id":nul,)" + send + "}", false},
      // The other plain request, and what looks like it.
      {"{\"id\":3," + code + "}", true},
      {R"({"id":3,"method":"ResultCode","params":{"object":1,"Value":4}})", false},
      {R"({"id":3,"method":"ResultCode","params":{"object":9}})", false},
      {R"({"id":3,"method":"ResultCode"})", false},
      {R"({"id":3,"method":"ClosePort","params":{"object":1}})", false},
  };
  // Both sessions receive every line, so their states advance alike. The answers must match,
  // including an absent one, and so must the calls. PlainAnswers must grow by exactly one when the
  // plain path was expected to answer, and by zero otherwise.
  for (const auto& [line, plainExpected] : cases) {
    plain.Log.Calls.clear();
    full.Log.Calls.clear();
    const int before = plain.Session.PlainAnswers();
    const auto answer = plain.Session.Handle(line);
    EXPECT_EQ(answer, full.Session.Handle(line)) << line;
    EXPECT_EQ(plain.Log.Calls, full.Log.Calls) << line;
    EXPECT_EQ(plain.Session.PlainAnswers() - before, plainExpected ? 1 : 0) << line;
  }
  // A notification is left to the full path: it gets no answer.
  plain.Log.Calls.clear();
  // Without an id the line is a notification: the call is made, but no answer comes back.
  EXPECT_FALSE(plain.Session.Handle("{" + send + "}"));
  EXPECT_EQ(plain.Log.Calls, std::vector<std::string>{"#1 SendData(50,1105)"});
  // The answer of the plain path, as the protocol describes it.
  EXPECT_EQ(plain.Session.Handle(withId("5")),
            R"({"jsonrpc":"2.0","id":5,"result":{"ResultCode":5,"Value":"4105"}})");
}

// The fixed answer for an over-long line carries id null, because no id is read from such a line.
TEST(JsonRpcLimits, ALineTooLongIsAnInvalidRequest) {
  EXPECT_EQ(JsonRpc::LineTooLongResponse(),
            R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"Invalid Request: )"
            R"(line longer than 1 MiB"}})");
}

// When the session ends it releases both remaining objects in a single invoker run. Together with
// the two creations this makes 3 runs, with all destructions inside the invoker.
TEST(JsonRpcSessionEnd, ObjectsStillHeldAreReleasedThroughTheInvoker) {
  TCallLog log;
  int invocations = 0;
  {
    TJsonRpcSession session([&] { return std::make_unique<TRecordingHalden>(log, 1); },
                            [&](const std::function<void()>& Call) {
                              ++invocations;
                              log.InInvoker = true;
                              Call();
                              log.InInvoker = false;
                            });
    session.Handle(R"({"id":1,"method":"Create"})");
    session.Handle(R"({"id":2,"method":"Create"})");
    EXPECT_EQ(log.Live, 2);
  }
  EXPECT_EQ(log.Live, 0);
  EXPECT_EQ(log.OutsideInvoker, 0);
  EXPECT_EQ(invocations, 3);  // two creations, one release of both
}

}  // namespace

namespace {

// The lines that come out of the chunks, and whether the limit was passed.
std::pair<std::vector<std::string>, bool> Cut(const std::vector<std::string>& Chunks) {
  // Feeds the chunks one by one and drains every complete line after each, then reports whether
  // the length limit was passed.
  TJsonRpcLines lines;
  std::vector<std::string> out;
  for (const auto& chunk : Chunks) {
    lines.Append(chunk);
    while (auto line = lines.Next()) out.push_back(*line);
  }
  return {out, lines.TooLong()};
}

// Lines end at "\n" only. A final piece without one, such as "c", is held back, and two "\n" in a
// row give an empty line. A CR is kept for the session to drop. A line of exactly MaxLineLength
// split across chunks still passes. One byte more sets TooLong and stops all later lines, even
// before that line's end has arrived.
TEST(JsonRpcLines, BytesAreCutIntoLinesWhateverTheChunks) {
  using TLines = std::vector<std::string>;
  EXPECT_EQ(Cut({"a\nb\n"}), std::make_pair(TLines{"a", "b"}, false));
  EXPECT_EQ(Cut({"a", "b\n", "\nc"}), std::make_pair(TLines{"ab", ""}, false));
  EXPECT_EQ(Cut({"x\r\n"}), std::make_pair(TLines{"x\r"}, false));
  const std::string atLimit(JsonRpc::MaxLineLength, 'x');
  EXPECT_EQ(Cut({atLimit.substr(0, 1000), atLimit.substr(1000) + "\n"}),
            std::make_pair(TLines{atLimit}, false));
  // One byte more is refused, with or without its end, and nothing after it
  // comes out.
  EXPECT_EQ(Cut({"a\n" + atLimit + "y\nb\n"}), std::make_pair(TLines{"a"}, true));
  EXPECT_EQ(Cut({"a\n" + atLimit, "y"}), std::make_pair(TLines{"a"}, true));
}

}  // namespace

// The client's request and answer lines without Qt's JSON: a request line is
// byte for byte the one QJsonDocument writes, an answer is read as Qt's JSON
// reads it, and everything the direct way does not take exactly is left to
// Qt's JSON.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <string>
#include <vector>

#include "halden/client/JsonRpcClient.h"

namespace {

// Builds the reference request line through Qt. The version, id and method are always present, and
// params appears only when the object is non-empty. QJsonObject keeps its keys sorted, so the
// member order of this compact line is Qt's and not the order written here.
std::string QtRequest(int Id, const std::string& Method, const QJsonObject& Params) {
  QJsonObject request{{"jsonrpc", "2.0"}, {"id", Id}, {"method", QString::fromStdString(Method)}};
  if (!Params.isEmpty()) request.insert("params", Params);
  return QJsonDocument(request).toJson(QJsonDocument::Compact).toStdString();
}

// Each case says whether PlainJsonRpcRequest must produce a line; when it does, that line must
// equal Qt's. Whole numbers up to 9007199254740991 (including 3.0 and -0.0) and plain texts are
// taken. The next whole number, fractions, and texts with a quote, backslash, non-ASCII or control
// character are left to Qt. So are booleans, null, nested objects, non-ASCII keys and a method
// name that needs escaping.
TEST(JsonRpcClientPlain, RequestLinesAreThoseOfQtsJson) {
  struct TCase {
    std::string Method;
    QJsonObject Params;
    bool Plain;
  };
  const std::vector<TCase> cases = {
      {"SendData", {{"object", 1}, {"CmdTimeout", 1000}, {"TxData", "1101020304"}}, true},
      {"ResultCode", {{"object", 7}}, true},
      {"Create", {}, true},
      {"Connect", {{"object", 1}, {"AAppPID", -5}, {"AAppName", "a b/c~"}, {"ACompName", ""}}, true},
      {"OpenPort", {{"object", 1}, {"PortNumber", 2147483647}, {"BaudRate", -2147483647 - 1}}, true},
      {"X", {{"n", 9007199254740991.0}}, true},
      {"X", {{"n", 9007199254740992.0}}, false},
      {"X", {{"n", 1.5}}, false},
      {"X", {{"n", -0.0}}, true},
      {"X", {{"n", 3.0}}, true},
      {"X", {{"t", "a\"b"}}, false},
      {"X", {{"t", "a\\b"}}, false},
      {"X", {{"t", "é"}}, false},
      {"X", {{"t", "\n"}}, false},
      {"X", {{"b", true}}, false},
      {"X", {{"z", QJsonValue::Null}}, false},
      {"X", {{"o", QJsonObject{{"a", 1}}}}, false},
      {"X", {{"é", 1}}, false},
      {"Met\"hod", {}, false},
  };
  for (const TCase& c : cases) {
    // The id is fixed at 12 for every case, so only the method and params vary.
    const auto plain = PlainJsonRpcRequest(12, c.Method, c.Params);
    // Qt's line is streamed on a mismatch so the failure shows the text the plain writer had to
    // match.
    EXPECT_EQ(plain.has_value(), c.Plain) << QtRequest(12, c.Method, c.Params);
    if (plain) {
      EXPECT_EQ(*plain, QtRequest(12, c.Method, c.Params));
    }
  }
}

// The head fixes id 4, which is the id PlainJsonRpcResult is asked for, so the otherwise plain
// answer with id 5 must be refused. Integers of up to 15 digits are taken, and the 16-digit one is
// not. Fractions, exponents, leading zeros and a lone minus are refused. So are escapes,
// non-ASCII, null, booleans, nested objects, duplicate keys, a trailing comma, spaces around the
// colon, error answers and a trailing space after the line.
TEST(JsonRpcClientPlain, AnswersReadAsQtsJsonReadsThem) {
  const std::string head = R"({"jsonrpc":"2.0","id":4,"result":)";
  // Each answer, and whether the direct reader takes it.
  const std::vector<std::pair<std::string, bool>> cases = {
      {head + R"({"ResultCode":0,"Value":"1100202122"}})", true},
      {head + R"({"ResultCode":-8,"Value":""}})", true},
      {head + R"({"Value":2147483647}})", true},
      {head + R"({"object":123456789012345}})", true},
      {head + R"({}})", true},
      {head + R"({"Value":"a b/c:~,}"}})", true},
      {head + R"({"Value":"a\"b"}})", false},
      {head + R"({"Value":"a\\b"}})", false},
      {head + R"({"Value":"\u0041"}})", false},
      {head + "{\"Value\":\"é\"}}", false},
      {head + R"({"Value":1.5}})", false},
      {head + R"({"Value":1e3}})", false},
      {head + R"({"Value":012}})", false},
      {head + R"({"Value":1234567890123456}})", false},
      {head + R"({"Value":-}})", false},
      {head + R"({"Value":null}})", false},
      {head + R"({"Value":true}})", false},
      {head + R"({"Value":{"a":1}}})", false},
      {head + R"({"Value":1,"Value":2}})", false},
      {head + R"({"Value":1,}})", false},
      {head + R"({"Value" : 1}})", false},
      {R"({"jsonrpc":"2.0","id":5,"result":{"Value":1}})", false},
      {R"({"jsonrpc":"2.0","id":4,"error":{"code":-32602,"message":"x"}})", false},
      {R"({"jsonrpc":"2.0","id":4,"result":{"Value":1}} )", false},
  };
  for (const auto& [line, plain] : cases) {
    const auto result = PlainJsonRpcResult(line, 4);
    EXPECT_EQ(result.has_value(), plain) << line;
    if (!result) continue;
    // Only lines the direct reader takes are compared; their object must equal the "result" member
    // as Qt reads it.
    const QJsonObject qt = QJsonDocument::fromJson(QByteArray::fromStdString(line))
                               .object()
                               .value("result")
                               .toObject();
    EXPECT_EQ(*result, qt) << line;
    // Beyond object equality, every key must convert the same way for a caller. toInt with the
    // default -99 exposes a string or non-integer read as a number on one side only. toString
    // exposes a number read as text.
    for (const QString& key : qt.keys()) {
      EXPECT_EQ(result->value(key).toInt(-99), qt.value(key).toInt(-99)) << line;
      EXPECT_EQ(result->value(key).toString(), qt.value(key).toString()) << line;
    }
  }
}

}  // namespace

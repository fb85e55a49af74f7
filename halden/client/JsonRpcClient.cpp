/*
 * A line-based JSON-RPC 2.0 client over a TCP socket: each request goes out as one line ending in
 * a newline and each response is read as one line. Call first tries a hand-written path,
 * PlainJsonRpcRequest and PlainJsonRpcResult, for messages that hold only integers and printable
 * ASCII without quote or backslash, and falls back to QJsonDocument for anything else. ReadLine
 * keeps the bytes after the first newline in FPending for the next call. Socket failures,
 * time-outs and malformed responses become EJsonRpcConnection, and error responses become
 * EJsonRpcError.
 */
#include "halden/client/JsonRpcClient.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string_view>

#include "halden/client/TcpConnect.h"

namespace {

// The returned pointer may point into buffer or to a static text; it is copied into the string
// before buffer goes out of scope.
std::string SystemError(int Error) {
  char buffer[256];
  return strerror_r(Error, buffer, sizeof(buffer));
}

// Printable ASCII without quote and backslash: JSON writes it as it stands.
bool PlainText(std::string_view Text) {
  return std::all_of(Text.begin(), Text.end(), [](char C) {
    return C >= 0x20 && C <= 0x7e && C != '"' && C != '\\';
  });
}

}  // namespace

// Any member it cannot write as it stands (a fraction, a bool, null, a nested value, text with a
// quote, backslash or non-ASCII character) gives nullopt, and Call then writes the request with
// Qt. Members come in QJsonObject's sorted key order.
std::optional<std::string> PlainJsonRpcRequest(int Id, const std::string& Method,
                                               const QJsonObject& Params) {
  if (!PlainText(Method)) return std::nullopt;
  std::string line = "{\"id\":" + std::to_string(Id) + ",\"jsonrpc\":\"2.0\",\"method\":\"" +
                     Method + "\"";
  if (!Params.isEmpty()) {
    line += ",\"params\":{";
    bool first = true;
    for (auto it = Params.begin(); it != Params.end(); ++it) {
      const std::string name = it.key().toStdString();
      if (!PlainText(name)) return std::nullopt;
      line += (first ? "\"" : ",\"") + name + "\":";
      first = false;
      const QJsonValue v = it.value();
      // Outside ±2^53 a double no longer holds every integer, so such values are left to Qt; both
      // bounds are excluded, and 1.5 is refused by the trunc test.
      constexpr qint64 exact = qint64(1) << 53;
      if (v.isDouble()) {
        const double d = v.toDouble();
        if (d != std::trunc(d) || d <= -exact || d >= exact) return std::nullopt;
        line += std::to_string(static_cast<qint64>(d));
      } else if (v.isString()) {
        const std::string text = v.toString().toStdString();
        if (!PlainText(text)) return std::nullopt;
        line += '"' + text + '"';
      } else {
        return std::nullopt;
      }
    }
    line += '}';
  }
  return line + '}';
}

// Accepts only a response that starts with exactly this head for the same id and ends in "}}",
// with flat string or integer members. Whitespace, escapes, nested values, fractions, an error
// member or another id give nullopt, and Call parses the line with Qt instead.
std::optional<QJsonObject> PlainJsonRpcResult(std::string_view Line, int Id) {
  const std::string head = "{\"jsonrpc\":\"2.0\",\"id\":" + std::to_string(Id) + ",\"result\":{";
  // The || order matters: the length test runs before substr(Line.size() - 2), and it keeps the
  // closing "}}" from overlapping the head. "…\"result\":{}}" leaves rest empty and gives an empty
  // object.
  if (Line.substr(0, head.size()) != head || Line.size() < head.size() + 2 ||
      Line.substr(Line.size() - 2) != "}}")
    return std::nullopt;
  std::string_view rest = Line.substr(head.size(), Line.size() - head.size() - 2);
  QJsonObject result;
  while (!rest.empty()) {
    if (rest.front() != '"') return std::nullopt;
    const std::size_t nameEnd = rest.find('"', 1);
    // substr at the very end gives an empty view, so a name that closes at the end of the line
    // fails here without reading past it.
    if (nameEnd == std::string_view::npos || rest.substr(nameEnd + 1, 1) != ":") return std::nullopt;
    const std::string_view name = rest.substr(1, nameEnd - 1);
    // A repeated name is refused rather than letting the second value win.
    if (!PlainText(name) || result.contains(QLatin1String(name.data(), name.size())))
      return std::nullopt;
    rest.remove_prefix(nameEnd + 2);
    std::size_t end = 0;
    if (!rest.empty() && rest.front() == '"') {
      end = rest.find('"', 1);
      if (end == std::string_view::npos) return std::nullopt;
      const std::string_view text = rest.substr(1, end - 1);
      if (!PlainText(text)) return std::nullopt;
      result.insert(QLatin1String(name.data(), name.size()),
                    QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
      ++end;
    } else {
      const bool negative = !rest.empty() && rest.front() == '-';
      end = negative ? 1 : 0;
      qint64 value = 0;
      const std::size_t digits = end;
      // At most 15 digits, so value stays below 10^15 and fits a double exactly. A 16th digit
      // stays in rest and then fails the comma test below, so "1234567890123456" gives nullopt.
      while (end < rest.size() && rest[end] >= '0' && rest[end] <= '9' && end - digits < 15)
        value = value * 10 + (rest[end++] - '0');
      // This refuses no digits at all (a lone "-", true, null) and leading zeros such as "007",
      // while "0" alone passes; rest[digits] is read only when at least one digit was taken.
      if (end == digits || (rest[digits] == '0' && end - digits > 1)) return std::nullopt;
      result.insert(QLatin1String(name.data(), name.size()), negative ? -value : value);
    }
    rest.remove_prefix(end);
    if (rest.empty()) break;
    if (rest.front() != ',') return std::nullopt;
    rest.remove_prefix(1);
    // A trailing comma before "}}" is refused.
    if (rest.empty()) return std::nullopt;
  }
  return result;
}

TJsonRpcClient::TJsonRpcClient(const std::string& Host, int Port, int ConnectTimeoutMs) {
  try {
    FFd = ConnectTcp(Host, Port, ConnectTimeoutMs);
  } catch (const ETcpConnectError& e) {
    // Connect failures surface as EJsonRpcConnection, so callers handle one type for every socket
    // problem.
    throw EJsonRpcConnection(e.what());
  }
}

TJsonRpcClient::~TJsonRpcClient() {
  Close();
}

void TJsonRpcClient::Close() {
  // Calling Close twice is harmless. With FFd at -1, SendLine throws ENOTCONN and ReadLine returns
  // only lines already buffered.
  if (FFd >= 0) ::close(FFd);
  FFd = -1;
}

void TJsonRpcClient::SendLine(const std::string& Line) {
  if (FFd < 0) throw EJsonRpcConnection(SystemError(ENOTCONN));
  const std::string data = Line + "\n";
  std::size_t sent = 0;
  while (sent < data.size()) {
    // MSG_NOSIGNAL turns a send on a connection the peer closed into an EPIPE error instead of a
    // SIGPIPE. The loop resends whatever a partial send left.
    const ssize_t n = ::send(FFd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw EJsonRpcConnection(SystemError(errno));
    }
    sent += static_cast<std::size_t>(n);
  }
}

std::optional<std::string> TJsonRpcClient::ReadLine() {
  // The deadline is fixed once per line, so several partial reads cannot stretch the time-out.
  // With FTimeoutMs at 0 a line not yet buffered times out at once.
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(FTimeoutMs, 0));
  for (;;) {
    const std::size_t end = FPending.find('\n');
    // A buffered line is served first, even after the socket was closed.
    if (end != std::string::npos) {
      std::string line = FPending.substr(0, end);
      FPending.erase(0, end + 1);
      return line;
    }
    if (FFd < 0) return std::nullopt;
    int wait = -1;
    if (FTimeoutMs >= 0) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return std::nullopt;
      wait = static_cast<int>(left.count());
    }
    pollfd p{FFd, POLLIN, 0};
    const int ready = ::poll(&p, 1, wait);
    if (ready < 0 && errno == EINTR) continue;
    // Zero means the time-out ran out; a poll error other than EINTR also ends the read.
    if (ready <= 0) return std::nullopt;
    char buffer[64 * 1024];
    const ssize_t n = ::recv(FFd, buffer, sizeof(buffer), 0);
    if (n < 0 && errno == EINTR) continue;
    // recv returning 0 means the peer closed the connection.
    if (n <= 0) return std::nullopt;
    FPending.append(buffer, static_cast<std::size_t>(n));
  }
}

QJsonObject TJsonRpcClient::Call(const std::string& Method, const QJsonObject& Params) {
  // Ids rise by one per request, and a response is taken only with the same id.
  const int id = FNextId++;
  // The common requests and answers are written and read directly; the
  // lines are those of Qt's JSON.
  if (auto plain = PlainJsonRpcRequest(id, Method, Params)) {
    SendLine(*plain);
  } else {
    QJsonObject request{{"jsonrpc", "2.0"}, {"id", id}, {"method", QString::fromStdString(Method)}};
    if (!Params.isEmpty()) request.insert("params", Params);
    SendLine(QJsonDocument(request).toJson(QJsonDocument::Compact).toStdString());
  }
  const auto line = ReadLine();
  // A time-out, a closed peer or a read error are all reported with the ECONNRESET text.
  if (!line) throw EJsonRpcConnection(SystemError(ECONNRESET));
  if (auto result = PlainJsonRpcResult(*line, id)) return *result;
  // Text that is not a JSON object parses as an empty object, which then fails the id test below
  // as an unexpected response.
  const QJsonObject response = QJsonDocument::fromJson(QByteArray::fromStdString(*line)).object();
  // An error response throws even when its id differs from the request's.
  if (response.contains("error")) {
    const QJsonObject error = response.value("error").toObject();
    throw EJsonRpcError(error.value("code").toInt(),
                        error.value("message").toString().toStdString());
  }
  if (response.value("id").toInt(-1) != id || !response.value("result").isObject())
    throw EJsonRpcConnection("unexpected response: " + *line);
  return response.value("result").toObject();
}

// No id and no response is read; the request is always written with Qt.
void TJsonRpcClient::Notify(const std::string& Method, const QJsonObject& Params) {
  QJsonObject request{{"jsonrpc", "2.0"}, {"method", QString::fromStdString(Method)}};
  if (!Params.isEmpty()) request.insert("params", Params);
  SendLine(QJsonDocument(request).toJson(QJsonDocument::Compact).toStdString());
}

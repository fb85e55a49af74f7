// Client networks, loopback and the secret: the checks the TCP dispatcher
// makes on every connection and every Create.

#include "halden/server/Access.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>

#include <cstring>
#include <string>

#include "halden/server/JsonRpc.h"
#include "halden/server/HaldenLib.h"

namespace {

// The address as the listener sees it: IPv4, IPv6, or IPv4 mapped into IPv6
// (an IPv6 socket that takes both).
sockaddr_storage Address(const std::string& Text, bool Mapped = false) {
  // Value-initialised, so every byte the branches below don't set is zero. The mapped form relies
  // on this for its first ten bytes.
  sockaddr_storage result{};
  in_addr v4{};
  if (inet_pton(AF_INET, Text.c_str(), &v4) == 1) {
    if (!Mapped) {
      auto* a = reinterpret_cast<sockaddr_in*>(&result);
      a->sin_family = AF_INET;
      a->sin_addr = v4;
      return result;
    }
    // The IPv4-mapped form ::ffff:a.b.c.d: bytes 10 and 11 are 0xFF, and the four IPv4 bytes fill
    // the last four.
    auto* a = reinterpret_cast<sockaddr_in6*>(&result);
    a->sin6_family = AF_INET6;
    a->sin6_addr.s6_addr[10] = 0xFF;
    a->sin6_addr.s6_addr[11] = 0xFF;
    std::memcpy(a->sin6_addr.s6_addr + 12, &v4, 4);
    return result;
  }
  auto* a = reinterpret_cast<sockaddr_in6*>(&result);
  a->sin6_family = AF_INET6;
  // Any text that is not IPv4 must parse as IPv6. On failure the test is marked failed with the
  // text, and the all-zero address is still returned.
  EXPECT_EQ(inet_pton(AF_INET6, Text.c_str(), &a->sin6_addr), 1) << Text;
  return result;
}

TEST(ClientNetworks, CidrOfBothFamiliesMatchesItsAddressesOnly) {
  struct TCase {
    const char* Network;
    const char* Address;
    bool Mapped;
    bool Inside;
  };
  const TCase cases[] = {
      {"192.168.1.0/24", "192.168.1.77", false, true},
      {"192.168.1.0/24", "192.168.1.77", true, true},
      {"192.168.1.0/24", "192.168.2.1", false, false},
      {"192.168.1.99/24", "192.168.1.1", false, true},  // host bits play no part
      {"10.0.0.0/8", "10.255.0.1", false, true},
      {"10.0.0.0/8", "11.0.0.1", true, false},
      {"127.0.0.1", "127.0.0.1", false, true},
      {"127.0.0.1", "127.0.0.2", false, false},
      {"0.0.0.0/0", "8.8.8.8", true, true},
      {"0.0.0.0/0", "::1", false, false},
      {"fd00::/8", "fd12:3456::1", false, true},
      {"fd00::/8", "fe80::1", false, false},
      {"::1", "::1", false, true},
      {"::1", "127.0.0.1", false, false},
      {"2001:db8::/33", "2001:db8:7fff::1", false, true},
      {"2001:db8::/33", "2001:db8:8000::1", false, false},
      {"::/0", "10.0.0.1", false, false},
  };
  for (const TCase& c : cases) {
    const std::optional<TNetwork> network = TNetwork::Parse(c.Network);
    ASSERT_TRUE(network) << c.Network;
    EXPECT_EQ(network->Contains(Address(c.Address, c.Mapped)), c.Inside)
        << c.Network << " " << c.Address << (c.Mapped ? " mapped" : "");
  }
  // Refused forms: empty text, a prefix wider than the family (33, 129), a shortened IPv4, an
  // empty, negative or suffixed prefix, a non-address, and a prefix with leading zeros, even
  // though 8 itself is valid.
  for (const char* bad : {"", "192.168.1.0/33", "::/129", "192.168.1/24", "10.0.0.0/", "10.0.0.0/-1",
                          "10.0.0.0/8x", "pos-1", "10.0.0.0/0008"}) {
    EXPECT_FALSE(TNetwork::Parse(bad)) << bad;
  }
}

TEST(ClientNetworks, ListsAreSeparatedByCommasOrBlanksAndABadEntryIsNamed) {
  std::string bad;
  // Besides commas and blanks, a semicolon also splits entries here, giving three networks.
  const auto list = ParseNetworks(" 10.0.0.0/8, ::1;192.168.1.5 ", &bad);
  ASSERT_TRUE(list);
  EXPECT_EQ(list->size(), 3u);
  // An empty text is an empty list, not a failure, and the out-parameter for the bad entry may be
  // left out.
  EXPECT_TRUE(ParseNetworks("")->empty());
  EXPECT_FALSE(ParseNetworks("10.0.0.0/8,office", &bad));
  EXPECT_EQ(bad, "office");
}

TEST(ClientNetworks, LoopbackIsThisComputerInEitherFamily) {
  EXPECT_TRUE(IsLoopback(Address("127.0.0.1")));
  EXPECT_TRUE(IsLoopback(Address("127.0.0.2", true)));
  EXPECT_TRUE(IsLoopback(Address("::1")));
  EXPECT_FALSE(IsLoopback(Address("192.168.1.1")));
  EXPECT_FALSE(IsLoopback(Address("::2")));
  EXPECT_FALSE(IsLoopback(Address("128.0.0.1", true)));
}

TEST(Secret, MatchesOnlyTheWholeSecret) {
  EXPECT_TRUE(SecretMatches("s3cret", "s3cret"));
  // The comparison is case-sensitive, and neither a prefix nor a longer text of the secret
  // matches.
  for (const char* given : {"", "s3cre", "s3cret!", "S3cret", "s3crex"})
    EXPECT_FALSE(SecretMatches("s3cret", given)) << given;
  EXPECT_FALSE(SecretMatches("", ""));  // no secret set: nothing to match
}

// The administrator's calls: served on a trusted connection, or on another
// one only after a Create that carried the secret.
TEST(AdminCalls, AreServedOnlyFromThisComputerOrWithTheSecret) {
  struct TCase {
    const char* Name;
    bool Trusted;
    const char* Secret;
    const char* CreateParams;
    bool Served;
  };
  const TCase cases[] = {
      {"loopback", true, "", "{}", true},
      {"remote without a secret set", false, "", "{}", false},
      {"remote with the secret", false, "k", R"({"secret":"k"})", true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TJsonRpcPolicy policy;
    policy.Trusted = c.Trusted;
    policy.Secret = c.Secret;
    int calls = 0;
    // A stub object whose only effect is counting the two admin calls. This lets the test tell
    // whether a refused call reached the object.
    struct TAdminOnly : IHalden {
      int* Calls;
      explicit TAdminOnly(int* C) : Calls(C) {}
      int OpenPort(int, int, int) override { return 0; }
      int ClosePort() override { return 0; }
      std::string SendData(int, const std::string&, int& R) override { return R = 0, ""; }
      std::string FileVersion() override { return ""; }
      std::string ResultDescription() override { return ""; }
      int OpenCheck(int, int) override { return 0; }
      int CloseCheck(int) override { return 0; }
      int Connect(int, const std::string&, const std::string&) override { return 0; }
      std::string GetComputerName() override { return ""; }
      int ResultCode() override { return 0; }
      int LockPort(int) override { return 0; }
      int UnlockPort() override { return 0; }
      int AdminUnlockPort(int) override { return ++*Calls, 0; }
      int AdminUnlockPorts() override { return ++*Calls, 0; }
      int ProtocolType() override { return 0; }
      void SetProtocolType(int) override {}
      std::string RawAnswer() override { return ""; }
      std::string RawTxData() override { return ""; }
    };
    TJsonRpcSession session([&] { return std::make_unique<TAdminOnly>(&calls); },
                            TJsonRpcSession::Direct, policy);
    const auto created = session.Handle(std::string(R"({"jsonrpc":"2.0","id":1,"method":"Create","params":)") +
                                        c.CreateParams + "}");
    // Create must succeed in every case, even remote without a secret. Only the admin calls that
    // follow are refused.
    ASSERT_NE(created.value_or("").find("\"object\":1"), std::string::npos) << created.value_or("");
    const auto one = session.Handle(
        R"({"jsonrpc":"2.0","id":2,"method":"AdminUnlockPort","params":{"object":1,"PortNumber":3}})");
    const auto all = session.Handle(
        R"({"jsonrpc":"2.0","id":3,"method":"AdminUnlockPorts","params":{"object":1}})");
    for (const auto& response : {one, all}) {
      // A call counts as served exactly when its response lacks the -32001 error code.
      EXPECT_EQ(response.value_or("").find("\"code\":-32001") == std::string::npos, c.Served)
          << response.value_or("");
    }
    // Served means both calls reached the object. Refused means neither did.
    EXPECT_EQ(calls, c.Served ? 2 : 0);
  }
}

}  // namespace

// The telnet reader of RFC 2217 connections, fed byte streams directly: data
// with doubled IACs, negotiations and subnegotiations split at every place,
// and the malformed sequences that must end the connection.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "halden/server/Telnet.h"

namespace {

using E = TTelnetEvent;

std::string B(std::initializer_list<int> Bytes) {
  std::string s;
  for (int b : Bytes) s += static_cast<char>(b);
  return s;
}

// The events of Input fed in pieces of Step bytes, with adjacent data merged
// (a split may cut a data run in two).
std::vector<E> Read(const std::string& Input, std::size_t Step) {
  TTelnetReader reader;
  std::vector<E> events;
  for (std::size_t i = 0; i < Input.size(); i += Step) reader.Feed(Input.substr(i, Step), events);
  std::vector<E> merged;
  for (E& e : events) {
    if (e.Kind == E::Data && !merged.empty() && merged.back().Kind == E::Data)
      merged.back().Bytes += e.Bytes;
    else
      merged.push_back(e);
  }
  return merged;
}

TEST(TelnetReader, ReadsTheSameWhereverTheStreamIsSplit) {
  const std::string input = "ab" + B({255, 255}) + "c" + B({255, 251, 44}) + B({255, 250, 44, 1}) +
                            B({0, 0, 255, 255, 0}) + B({255, 240}) + B({255, 241}) + "z" +
                            B({255, 253, 0});
  const std::vector<E> want = {
      {E::Data, 0, 0, "ab" + B({255}) + "c"},
      {E::Negotiation, 251, 44, {}},
      {E::Subnegotiation, 0, 44, B({1, 0, 0, 255, 0})},
      {E::Command, 241, 0, {}},
      {E::Data, 0, 0, "z"},
      {E::Negotiation, 253, 0, {}},
  };
  for (std::size_t step = 1; step <= input.size(); ++step) EXPECT_EQ(Read(input, step), want) << step;
}

TEST(TelnetReader, ALoneIacAtTheEndOfAReadWaitsForItsNextByte) {
  TTelnetReader reader;
  std::vector<E> events;
  reader.Feed("x" + B({255}), events);
  EXPECT_TRUE(reader.Pending());
  reader.Feed(B({255}) + "y", events);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].Bytes, "x");
  EXPECT_EQ(events[1].Bytes, B({255}) + "y");
  EXPECT_FALSE(reader.Pending());
}

TEST(TelnetReader, MalformedSubnegotiationsEndTheStream) {
  struct Case {
    const char* Name;
    std::string Input;
  };
  const Case cases[] = {
      {"IAC other than IAC or SE inside", B({255, 250, 44, 1, 255, 1, 2})},
      {"a new SB before the end", B({255, 250, 44, 1, 255, 250, 44, 1, 255, 240})},
      {"longer than 64 bytes", B({255, 250, 44}) + std::string(64, 'a') + B({255, 240})},
      {"doubled IACs past the cap", B({255, 250, 44}) + [] {
         std::string s;
         for (int i = 0; i < 70; ++i) s += B({255, 255});
         return s;
       }()},
  };
  for (const Case& c : cases) {
    TTelnetReader reader;
    std::vector<E> events;
    reader.Feed(c.Input + "after", events);
    ASSERT_FALSE(events.empty()) << c.Name;
    EXPECT_EQ(events.back().Kind, E::Error) << c.Name;
    EXPECT_TRUE(reader.Failed()) << c.Name;
    for (const E& e : events) EXPECT_NE(e.Bytes, "after") << c.Name;
    // Nothing is read after the error.
    std::vector<E> more;
    reader.Feed("data", more);
    EXPECT_TRUE(more.empty()) << c.Name;
  }
  // Exactly at the cap is still read.
  TTelnetReader reader;
  std::vector<E> events;
  reader.Feed(B({255, 250, 44}) + std::string(63, 'a') + B({255, 240}), events);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].Kind, E::Subnegotiation);
  EXPECT_EQ(events[0].Bytes.size(), 63u);
}

TEST(TelnetWriter, DoublesIacInDataAndSubnegotiations) {
  EXPECT_EQ(telnet::Escape(B({1, 255, 2, 255, 255})), B({1, 255, 255, 2, 255, 255, 255, 255}));
  EXPECT_EQ(telnet::Subnegotiation(44, B({101, 0, 0, 255, 0})),
            B({255, 250, 44, 101, 0, 0, 255, 255, 0, 255, 240}));
  // What the writer writes, the reader reads back.
  TTelnetReader reader;
  std::vector<E> events;
  reader.Feed(telnet::Subnegotiation(44, B({255, 255})) + telnet::Escape(B({255})), events);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].Bytes, B({255, 255}));
  EXPECT_EQ(events[1].Bytes, B({255}));
}

}  // namespace

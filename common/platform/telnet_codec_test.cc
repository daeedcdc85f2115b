#include "common/platform/telnet_codec.h"

#include <gtest/gtest.h>

#include <string>

namespace ks::platform {
namespace {

using namespace telnet;

std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out.push_back(static_cast<char>(v));
  return out;
}

TEST(TelnetEncode, DoublesEveryIacAndNothingElse) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  std::string encoded = TelnetEncode(all);
  EXPECT_EQ(encoded, all + Bytes({255}));
  EXPECT_EQ(TelnetEncode(Bytes({255, 255, 'a'})), Bytes({255, 255, 255, 255, 'a'}));
}

struct DecodeCase {
  const char* name;
  std::string received;
  std::string data;
  std::string reply;
};

class TelnetDecode : public ::testing::TestWithParam<DecodeCase> {};

// Every case is also fed in two pieces split at each position, and one byte
// at a time: the result must not depend on how the bytes arrived.
TEST_P(TelnetDecode, SameResultHoweverTheBytesArrive) {
  const DecodeCase& c = GetParam();
  for (size_t split = 0; split <= c.received.size(); ++split) {
    TelnetDecoder decoder;
    std::string data, reply;
    decoder.Decode(std::string_view(c.received).substr(0, split), &data, &reply);
    decoder.Decode(std::string_view(c.received).substr(split), &data, &reply);
    EXPECT_EQ(data, c.data) << "split at " << split;
    EXPECT_EQ(reply, c.reply) << "split at " << split;
  }
  TelnetDecoder decoder;
  std::string data, reply;
  for (char b : c.received) decoder.Decode(std::string_view(&b, 1), &data, &reply);
  EXPECT_EQ(data, c.data);
  EXPECT_EQ(reply, c.reply);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TelnetDecode,
    ::testing::Values(
        DecodeCase{"Plain", "hello", "hello", ""},
        DecodeCase{"IacIacIs255", Bytes({'a', 255, 255, 'b'}), Bytes({'a', 255, 'b'}), ""},
        DecodeCase{"OneByteCommandsRemoved", Bytes({'a', 255, 241, 'b', 255, 249, 255, 248, 'c'}),
                   "abc", ""},
        DecodeCase{"AreYouThereAnswered", Bytes({'a', 255, 246, 'b'}), "ab", "\r\n[Yes]\r\n"},
        DecodeCase{"SubnegotiationRemoved",
                   Bytes({'x', 255, 250, 24, 0, 'V', 'T', 255, 255, 1, 255, 240, 'y'}), "xy", ""},
        DecodeCase{"IacSeOutsideSubnegotiationIgnored", Bytes({'a', 255, 240, 'b'}), "ab", ""},
        DecodeCase{"CrNulIsCr", Bytes({'a', 13, 0, 'b'}), Bytes({'a', 13, 'b'}), ""},
        DecodeCase{"CrLfIsCr", Bytes({'a', 13, 10, 'b'}), Bytes({'a', 13, 'b'}), ""},
        DecodeCase{"LoneCrAndLfKept", Bytes({13, 'a', 10, 13, 13, 0}), Bytes({13, 'a', 10, 13, 13}),
                   ""},
        DecodeCase{"NulAfterOtherBytesKept", Bytes({'a', 0}), Bytes({'a', 0}), ""},
        DecodeCase{"DoEchoAccepted", Bytes({255, 253, 1}), "", Bytes({255, 251, 1})},
        DecodeCase{"DoBinaryAccepted", Bytes({255, 253, 0}), "", Bytes({255, 251, 0})},
        DecodeCase{"DoUnknownRefused", Bytes({255, 253, 24}), "", Bytes({255, 252, 24})},
        DecodeCase{"WillSgaAccepted", Bytes({255, 251, 3}), "", Bytes({255, 253, 3})},
        DecodeCase{"WillUnknownRefused", Bytes({255, 251, 31}), "", Bytes({255, 254, 31})},
        DecodeCase{"WillEchoRefused", Bytes({255, 251, 1}), "", Bytes({255, 254, 1})},
        DecodeCase{"RefusalOfUnusedOptionUnanswered", Bytes({255, 252, 24, 255, 254, 31}), "", ""},
        DecodeCase{"RepeatedRequestAnsweredOnce", Bytes({255, 253, 1, 255, 253, 1}), "",
                   Bytes({255, 251, 1})},
        DecodeCase{"StopAfterStartAnswered", Bytes({255, 253, 1, 255, 254, 1, 255, 254, 1}), "",
                   Bytes({255, 251, 1, 255, 252, 1})},
        DecodeCase{"NegotiationBetweenData", Bytes({'a', 255, 253, 24, 'b'}), "ab",
                   Bytes({255, 252, 24})}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TelnetDecoder, OffersCountAsAskedSoAgreementIsNotAnsweredAgain) {
  TelnetDecoder decoder;
  EXPECT_EQ(decoder.Offers(), Bytes({255, 251, 1, 255, 251, 3, 255, 251, 0, 255, 253, 0}));
  EXPECT_EQ(decoder.Offers(), "");
  EXPECT_FALSE(decoder.sends_binary());
  EXPECT_FALSE(decoder.receives_binary());
  std::string data, reply;
  decoder.Decode(Bytes({255, 253, 1, 255, 253, 3, 255, 253, 0, 255, 251, 0, 'k'}), &data, &reply);
  EXPECT_EQ(data, "k");
  EXPECT_EQ(reply, "");
  EXPECT_TRUE(decoder.sends_binary());
  EXPECT_TRUE(decoder.receives_binary());
  // Stopping an agreed option is acknowledged; asking for it again is agreed
  // to once.
  reply.clear();
  decoder.Decode(Bytes({255, 254, 1, 255, 253, 1, 255, 253, 1}), &data, &reply);
  EXPECT_EQ(reply, Bytes({255, 252, 1, 255, 251, 1}));
  // A refused offer ends quietly.
  TelnetDecoder refused;
  refused.Offers();
  reply.clear();
  refused.Decode(Bytes({255, 254, 3, 255, 254, 3}), &data, &reply);
  EXPECT_EQ(reply, "");
}

// A transfer's bytes: CR stuffing is undone only while the caller sends in
// the default (non-binary) mode, and a CR LF is then two data bytes.
TEST(TelnetDecoder, DataFollowsTheCallersBinaryMode) {
  struct Case {
    const char* name;
    std::string agreement;  // the caller's answers to the offers
    std::string received;
    std::string data;
  };
  const std::string binary = Bytes({255, 251, 0, 255, 253, 0});
  const std::string plain = Bytes({255, 252, 0, 255, 254, 0});
  const Case cases[] = {
      {"binary keeps CR NUL and CR LF", binary, Bytes({13, 0, 13, 10, 255, 255, 13}),
       Bytes({13, 0, 13, 10, 255, 13})},
      {"plain drops the NUL only", plain, Bytes({13, 0, 13, 10, 'x', 13, 255, 255, 13, 0}),
       Bytes({13, 13, 10, 'x', 13, 255, 13})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TelnetDecoder decoder;
    decoder.Offers();
    std::string data, reply;
    decoder.Decode(c.agreement, &data, &reply);
    EXPECT_EQ(reply, "");
    // In place, one byte at a time and whole: the same data.
    std::string whole = c.received;
    whole.resize(decoder.DecodeInPlace(whole.data(), whole.size(), &reply, TelnetInput::kData));
    EXPECT_EQ(whole, c.data);
    std::string bytewise;
    for (char b : c.received)
      decoder.Decode(std::string_view(&b, 1), &bytewise, &reply, TelnetInput::kData);
    EXPECT_EQ(bytewise, c.data);
    // Keys still read Enter as one CR.
    std::string keys;
    decoder.Decode(Bytes({'a', 13, 10, 'b', 13, 0}), &keys, &reply);
    EXPECT_EQ(keys, Bytes({'a', 13, 'b', 13}));
  }
}

TEST(TelnetDecoder, EndlessMutualRefusalsCannotLoop) {
  // Two decoders wired to each other: whatever one answers goes to the
  // other. With the offers as the only start, the exchange must die out.
  TelnetDecoder a, b;
  std::string to_b = a.Offers() + Bytes({255, 253, 24, 255, 251, 31});
  std::string to_a = b.Offers();
  for (int round = 0; round < 10 && !(to_a.empty() && to_b.empty()); ++round) {
    std::string data, from_a, from_b;
    a.Decode(to_a, &data, &from_a);
    b.Decode(to_b, &data, &from_b);
    EXPECT_EQ(data, "");
    to_a = from_b;
    to_b = from_a;
  }
  EXPECT_TRUE(to_a.empty() && to_b.empty());
}

}  // namespace
}  // namespace ks::platform

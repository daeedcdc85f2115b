// Many QWK replies for tests and benchmarks that toss them all at once:
// every reply has its own subject and its own text, and no two of them have
// equal duplicate keys, however many fall into one toss second.
//
// The duplicate key holds 8-bit hashes of recipient and subject only (the
// text hashes of crc32.h), so different subjects alone do not keep keys
// apart. Reply g of a set gets a recipient whose hash is g / 256 and a
// subject whose hash is g % 256 (a short suffix of letters chooses it): up
// to 65,536 replies to one base have distinct keys. E-mail goes to a named
// user, so only its subject hash varies: up to 256 e-mails per recipient.
// The text names the reply and varies in length with its number, so a test
// can tell whose text a header points at.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/util/crc32.h"
#include "door/qwk/qwk_reply_sender.h"
#include "door/qwk/qwk_reply_test_packet.h"

namespace ks::qwktest {

// `stem` + " " + one to three letters, such that the text hash of the text
// as the toss stores it (PreparedText) has the low byte `hash`.
inline std::string WithTextHash(std::string_view stem, uint8_t hash) {
  for (int length = 1; length <= 3; ++length) {
    int combinations = 1;
    for (int i = 0; i < length; ++i) combinations *= 26;
    for (int n = 0; n < combinations; ++n) {
      std::string text = std::string(stem) + " ";
      for (int i = 0, rest = n; i < length; ++i, rest /= 26)
        text += static_cast<char>('A' + rest % 26);
      if ((TextHash(PreparedText(text)) & 0xFF) == hash) return text;
    }
  }
  throw std::logic_error("no suffix gives the text hash");
}

// The lines of reply `tag`: the tag first, then 0 to 11 more lines of
// varying length.
inline std::vector<std::string> DistinctLines(std::string_view tag, uint32_t g) {
  std::vector<std::string> lines = {"Reply " + std::string(tag)};
  for (uint32_t l = 0; l < g % 12; ++l) {
    lines.push_back(std::string(tag) + " line " + std::to_string(l) + " " +
                    std::string(10 + (g * 7 + l * 13) % 60, static_cast<char>('a' + (g + l) % 26)));
  }
  return lines;
}

// Reply `g` of a set into the base whose number is `conference`; `tag`
// (at most 18 characters) names it in its subject and text.
inline TestReply DistinctBaseReply(uint32_t g, std::string_view tag, uint16_t conference) {
  TestReply reply;
  reply.conference = conference;
  reply.to = WithTextHash("READER", static_cast<uint8_t>(g / 256));
  reply.subject = WithTextHash(tag, static_cast<uint8_t>(g % 256));
  reply.lines = DistinctLines(tag, g);
  return reply;
}

// E-mail `g` (below 256 for each recipient) to the user named `to`.
inline TestReply DistinctEmail(uint32_t g, std::string_view tag, std::string_view to) {
  TestReply reply;
  reply.conference = 0;
  reply.to = std::string(to);
  reply.subject = WithTextHash(tag, static_cast<uint8_t>(g % 256));
  reply.lines = DistinctLines(tag, g);
  return reply;
}

}  // namespace ks::qwktest

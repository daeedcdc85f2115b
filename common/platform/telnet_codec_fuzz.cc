// Feeds arbitrary bytes from the caller's line to the telnet decoder, whole
// and cut into reads of sizes the input chooses.
//
// The decoder must take any bytes and keep its promises: the same data and
// answers however the bytes are cut between reads, never more data than was
// received, answers that are only whole negotiations (at most one per
// request, so that negotiation cannot loop) or the answer to "are you
// there", and, on a line without IAC
// bytes, the data exactly as sent with CR LF and CR NUL read as CR.
// Encoding and decoding give back any data.
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/platform/telnet_codec.h"
#include "tests/fuzz/fuzz_support.h"

using ks::fuzz::Require;
namespace telnet = ks::platform::telnet;

namespace {

struct Decoded {
  std::string data;
  std::string reply;
};

// Decodes `line` in reads whose sizes come from `cuts`, one byte each.
Decoded Decode(std::string_view line, std::string_view cuts, bool offer) {
  ks::platform::TelnetDecoder decoder;
  Decoded out;
  if (offer) out.reply = decoder.Offers();
  size_t cut = 0;
  while (!line.empty()) {
    size_t size = cuts.empty() ? line.size() : 1 + ks::fuzz::ByteAt(cuts, cut++ % cuts.size()) % 16;
    size = std::min(size, line.size());
    decoder.Decode(line.substr(0, size), &out.data, &out.reply);
    line.remove_prefix(size);
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input = ks::fuzz::InputBytes(data, size);
  if (input.empty()) return 0;
  const bool offer = (input[0] & 1) != 0;
  const std::string_view line = input.substr(1);

  const Decoded whole = Decode(line, {}, offer);
  const Decoded cut = Decode(line, line, offer);
  Require(whole.data == cut.data && whole.reply == cut.reply);
  Require(whole.data.size() <= line.size());

  const size_t offers = offer ? ks::platform::TelnetDecoder().Offers().size() : 0;
  // Answers are whole negotiations, or the answer to "are you there" (two
  // bytes of the line each), so they cannot outgrow the line.
  constexpr std::string_view kHere = "\r\n[Yes]\r\n";
  Require(whole.reply.size() <= offers + line.size() / 2 * kHere.size());
  for (size_t i = 0; i < whole.reply.size();) {
    if (std::string_view(whole.reply).substr(i, kHere.size()) == kHere) {
      i += kHere.size();
      continue;
    }
    Require(i + 3 <= whole.reply.size());
    Require(static_cast<uint8_t>(whole.reply[i]) == telnet::kIac);
    const auto command = static_cast<uint8_t>(whole.reply[i + 1]);
    Require(command >= telnet::kWill && command <= telnet::kDont);
    i += 3;
  }

  if (line.find(static_cast<char>(telnet::kIac)) == std::string_view::npos) {
    std::string plain;
    for (size_t i = 0; i < line.size(); ++i) {
      plain += line[i];
      if (line[i] == '\r' && i + 1 < line.size() && (line[i + 1] == '\n' || line[i + 1] == '\0'))
        ++i;
    }
    Require(whole.data == plain);
    Require(whole.reply.size() == offers);
  }

  // What the door sends reaches the caller unchanged, whatever it holds,
  // once the CRs that a caller's line end would swallow are left out.
  std::string sent(line);
  for (char& c : sent)
    if (c == '\r') c = ' ';
  const Decoded echoed = Decode(ks::platform::TelnetEncode(sent), line, false);
  Require(echoed.data == sent && echoed.reply.empty());
  return 0;
}

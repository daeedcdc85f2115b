// The telnet protocol on the caller's line, as bytes in and bytes out.
//
// Output: every IAC (255) is doubled; nothing else changes.
// Input: IAC IAC is a data byte 255; IAC with a one-byte command (NOP, GA,
// ...) is removed, and ARE-YOU-THERE is answered with "\r\n[Yes]\r\n";
// IAC WILL/WONT/DO/DONT and its option byte are removed and answered; IAC SB
// ... IAC SE is removed whole. Keys: a CR followed by NUL or LF is read as the
// CR alone, which is what the caller's Enter sends. Data (a transfer): a
// caller in binary mode sends every byte as it is, so only IACs are undone;
// otherwise CR NUL is a CR and CR LF stays CR LF. Sequences may be split
// anywhere between reads: the decoder keeps its state.
//
// Negotiation is kept small and cannot loop: this side offers ECHO and
// SUPPRESS-GO-AHEAD (the door echoes the caller's keys and works a character
// at a time) and BINARY both ways (a transfer's bytes pass as they are),
// accepts SUPPRESS-GO-AHEAD from the caller, and refuses everything else. A
// request for a state an option is already in (or is being asked into) is
// never answered.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace ks::platform {

namespace telnet {
constexpr uint8_t kIac = 255;
constexpr uint8_t kDont = 254;
constexpr uint8_t kDo = 253;
constexpr uint8_t kWont = 252;
constexpr uint8_t kWill = 251;
constexpr uint8_t kSb = 250;
constexpr uint8_t kSe = 240;
constexpr uint8_t kAyt = 246;
constexpr uint8_t kBinary = 0;
constexpr uint8_t kEcho = 1;
constexpr uint8_t kSuppressGoAhead = 3;
}  // namespace telnet

// `bytes` with every IAC doubled.
std::string TelnetEncode(std::string_view bytes);

// How a CR from the caller is read (see above).
enum class TelnetInput : uint8_t { kKeys, kData };

class TelnetDecoder {
 public:
  // The offers this side opens with (IAC WILL ECHO, IAC WILL SGA, IAC WILL
  // BINARY, IAC DO BINARY); they count as asked, so the caller's agreement is
  // not answered again.
  std::string Offers();

  // Decodes received bytes: the caller's data is appended to `data`, the
  // answers to send back to `reply`.
  void Decode(std::string_view received, std::string* data, std::string* reply,
              TelnetInput input = TelnetInput::kKeys);
  // The same on `length` bytes at `bytes`, decoded in place (data never
  // grows): the count of data bytes now at the start.
  size_t DecodeInPlace(char* bytes, size_t length, std::string* reply, TelnetInput input);

  // Whether the caller agreed to binary mode for what this side sends (else
  // a CR goes out as CR NUL), and for what he sends.
  bool sends_binary() const { return ours_[telnet::kBinary] == Option::kYes; }
  bool receives_binary() const { return theirs_[telnet::kBinary] == Option::kYes; }

 private:
  enum class State : uint8_t { kData, kCr, kIac, kOption, kSub, kSubIac };
  enum class Option : uint8_t { kNo, kYes, kAsked };

  void Negotiate(uint8_t command, uint8_t option, std::string* reply);

  State state_ = State::kData;
  uint8_t command_ = 0;               // WILL/WONT/DO/DONT waiting for its option byte
  std::array<Option, 256> ours_{};    // options this side performs
  std::array<Option, 256> theirs_{};  // options the caller performs
};

}  // namespace ks::platform

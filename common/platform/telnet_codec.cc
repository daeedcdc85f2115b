/*
 * Turns the line's bytes into caller data and answers with a state machine that takes one byte at
 * a time. Position and option states live in the decoder, so one decoder must see a connection's
 * bytes in order. Opening offers mark options as asked, which lets the negotiation step tell an
 * agreement from a new request and stay silent.
 */
#include "common/platform/telnet_codec.h"

namespace ks::platform {

using namespace telnet;

namespace {

constexpr uint8_t kCr = 13;
constexpr uint8_t kLf = 10;
constexpr uint8_t kNul = 0;

constexpr char kAytAnswer[] = "\r\n[Yes]\r\n";

bool WeDo(uint8_t option) {
  return option == kEcho || option == kSuppressGoAhead || option == kBinary;
}

bool WeAccept(uint8_t option) { return option == kSuppressGoAhead || option == kBinary; }

void Put(std::string* out, uint8_t command, uint8_t option) {
  out->push_back(static_cast<char>(kIac));
  out->push_back(static_cast<char>(command));
  out->push_back(static_cast<char>(option));
}

}  // namespace

std::string TelnetEncode(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char c : bytes) {
    out.push_back(c);
    if (static_cast<uint8_t>(c) == kIac) out.push_back(c);
  }
  return out;
}

std::string TelnetDecoder::Offers() {
  std::string out;
  for (uint8_t option : {kEcho, kSuppressGoAhead, kBinary}) {
    // Options already agreed or still pending are skipped, so a second call right after the first
    // returns nothing.
    if (ours_[option] != Option::kNo) continue;
    ours_[option] = Option::kAsked;
    Put(&out, kWill, option);
  }
  if (theirs_[kBinary] == Option::kNo) {
    theirs_[kBinary] = Option::kAsked;
    Put(&out, kDo, kBinary);
  }
  return out;
}

void TelnetDecoder::Decode(std::string_view received, std::string* data, std::string* reply,
                           TelnetInput input) {
  // Earlier contents of `data` stay: the raw bytes go after them and are shrunk to what decoding
  // keeps.
  const size_t start = data->size();
  data->append(received);
  data->resize(start + DecodeInPlace(data->data() + start, received.size(), reply, input));
}

size_t TelnetDecoder::DecodeInPlace(char* bytes, size_t length, std::string* reply,
                                    TelnetInput input) {
  // A transfer from a caller in binary mode has no CR stuffing to undo.
  const bool cr_stuffed = input == TelnetInput::kKeys || !receives_binary();
  const bool keep_lf = input == TelnetInput::kData;
  // Each byte read stores at most one, so `out` never passes `i` and no unread input is
  // overwritten.
  size_t out = 0;
  for (size_t i = 0; i < length; ++i) {
    const char c = bytes[i];
    const auto byte = static_cast<uint8_t>(c);
    switch (state_) {
      case State::kCr:
        state_ = State::kData;
        // The CR is already stored, so only its partner is dropped. Other bytes fall through: CR
        // CR gives two CRs, and an IAC here still opens a command.
        if (byte == kNul || (byte == kLf && !keep_lf)) break;
        [[fallthrough]];
      case State::kData:
        if (byte == kIac) {
          state_ = State::kIac;
        } else {
          bytes[out++] = c;
          if (byte == kCr && cr_stuffed) state_ = State::kCr;
        }
        break;
      case State::kIac:
        if (byte == kIac) {
          bytes[out++] = c;
          state_ = State::kData;
        } else if (byte == kWill || byte == kWont || byte == kDo || byte == kDont) {
          // Kept in a member because the option byte may come in the next read.
          command_ = byte;
          state_ = State::kOption;
        } else if (byte == kSb) {
          state_ = State::kSub;
        } else {
          if (byte == kAyt) reply->append(kAytAnswer);
          state_ = State::kData;  // any other one-byte command: nothing to do
        }
        break;
      case State::kOption:
        Negotiate(command_, byte, reply);
        state_ = State::kData;
        break;
      case State::kSub:
        if (byte == kIac) state_ = State::kSubIac;
        break;
      case State::kSubIac:
        // Only IAC SE ends the block; a doubled IAC inside it returns to skipping.
        state_ = byte == kSe ? State::kData : State::kSub;
        break;
    }
  }
  return out;
}

void TelnetDecoder::Negotiate(uint8_t command, uint8_t option, std::string* reply) {
  // DO and DONT concern options this side performs, WILL and WONT the caller's.
  const bool ours = command == kDo || command == kDont;
  Option& state = ours ? ours_[option] : theirs_[option];
  const bool wanted = command == kDo || command == kWill;
  if (wanted) {
    if (state == Option::kYes) return;
    if (state == Option::kAsked) {
      state = Option::kYes;  // the answer to our own offer
      return;
    }
    if (ours ? WeDo(option) : WeAccept(option)) {
      state = Option::kYes;
      Put(reply, ours ? kWill : kDo, option);
    } else {
      // The state stays kNo, so a repeated request is refused again, one answer each.
      Put(reply, ours ? kWont : kDont, option);
    }
    return;
  }
  // A refusal or a request to stop.
  if (state == Option::kYes) Put(reply, ours ? kWont : kDont, option);
  // A refused offer goes from kAsked to kNo without an answer.
  state = Option::kNo;
}

}  // namespace ks::platform

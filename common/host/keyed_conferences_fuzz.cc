// Feeds arbitrary CONFRENC.DAT files of the keyed layout to the reading and
// the look-up of conferences.
//
// Input: the CONFRENC.DAT bytes (none: the file is missing), then a part
// whose first byte is the key looked up.
//
// The reader must take any file and keep its promises: one conference per
// whole record, at most kMaxKeyedConferences, each the record's key, name
// and condition with its length byte held to the field; the look-up gives
// the first of them with the key asked for, or none.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/host/keyed_conferences.h"
#include "tests/fuzz/fuzz_support.h"

using ks::fuzz::ByteAt;
using ks::fuzz::Require;

namespace {

std::string TextAt(std::string_view record, size_t at, size_t capacity) {
  const size_t length = std::min<size_t>(ByteAt(record, at), capacity);
  return std::string(record.substr(at + 1, length));
}

std::vector<ks::KeyedConference> Expected(std::string_view file) {
  std::vector<ks::KeyedConference> conferences;
  for (size_t at = 0; at + 53 <= file.size() && conferences.size() < ks::kMaxKeyedConferences;
       at += 53) {
    const std::string_view record = file.substr(at, 53);
    conferences.push_back({record[0], TextAt(record, 1, 30), TextAt(record, 32, 20)});
  }
  return conferences;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto parts = ks::fuzz::Parts(ks::fuzz::InputBytes(data, size), 2);
  ks::fuzz::Scratch& scratch = ks::fuzz::Scratch::Get();
  if (parts[0].empty()) {
    scratch.Remove("CONFRENC.DAT");
  } else {
    scratch.Write("CONFRENC.DAT", parts[0]);
  }
  const char key = static_cast<char>(ByteAt(parts[1], 0));

  const std::vector<ks::KeyedConference> expected = Expected(parts[0]);
  Require(ks::ReadKeyedConferences(scratch.drives(), "C:\\") == expected);
  const auto first = std::find_if(expected.begin(), expected.end(),
                                  [&](const ks::KeyedConference& c) { return c.key == key; });
  const std::optional<ks::KeyedConference> match =
      first == expected.end() ? std::nullopt : std::optional(*first);
  Require(ks::FindKeyedConference(scratch.drives(), "C:\\", key) == match);
  return 0;
}

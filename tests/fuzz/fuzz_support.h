// What the libFuzzer targets (*_fuzz.cc beside each reader) share: checking a
// promise, cutting one input into the several inputs a reader takes, and a
// scratch directory for the readers that take files.
//
// A target aborts on a broken promise, so that the fuzzer keeps the input
// and stops; the sanitizers catch reads out of bounds and undefined
// behaviour. Inputs of several parts are the parts joined by kPartSeparator,
// so that seeds can be written by hand.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/platform/dos_path.h"

namespace ks::fuzz {

// Stops the run (the fuzzer reports it and keeps the input) unless
// `condition` holds.
void Require(bool condition);

inline std::string_view InputBytes(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

inline constexpr std::string_view kPartSeparator = "\n--\n";

// `input` cut at its first `count` - 1 separators into `count` parts; the
// parts that are missing are empty.
std::vector<std::string_view> Parts(std::string_view input, size_t count);

// Stops the run unless `text` holds at most `maximum` characters and no
// control byte (below 32, and 127).
inline void RequirePrintable(std::string_view text, size_t maximum) {
  Require(text.size() <= maximum);
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    Require(byte >= 32 && byte != 127);
  }
}

// The byte at `at`, or 0 past the end.
inline uint8_t ByteAt(std::string_view bytes, size_t at) {
  return at < bytes.size() ? static_cast<uint8_t>(bytes[at]) : 0;
}

// A directory of the fuzzing process, made at the first use and removed at
// its end. Drive C: is mapped onto it, so its files have DOS names too.
class Scratch {
 public:
  static Scratch& Get();

  // The native directory, ending in "/".
  const std::string& path() const { return path_; }
  const platform::DriveMap& drives() const { return drives_; }
  // The native name of `name` in the directory.
  std::string Path(std::string_view name) const { return path_ + std::string(name); }

  // Replaces file `name` with `bytes`.
  void Write(std::string_view name, std::string_view bytes);
  // The contents of file `name`; empty when it does not exist.
  std::string Read(std::string_view name) const;
  bool Exists(std::string_view name) const;
  void Remove(std::string_view name);

 private:
  Scratch();
  ~Scratch();

  std::string path_;
  platform::DriveMap drives_;
};

}  // namespace ks::fuzz

// Feeds arbitrary DUPES.KS files to the duplicate check, then checks the
// fingerprints of a toss against it.
//
// Input: the file, then the fingerprints (45 bytes each), joined by the part
// separator.
//
// The check must take any file and keep its promises: a fingerprint equal to
// a whole record of the file (or to the key of a torn last one), or to one
// checked before, is a duplicate; a
// new one is appended on a record boundary, without a byte of the file
// before it changing, and its repeat is a duplicate.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include "common/doorfiles/dupe_database.h"
#include "tests/fuzz/fuzz_support.h"

using ks::DupeRec;
using ks::fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto parts = ks::fuzz::Parts(ks::fuzz::InputBytes(data, size), 2);
  const std::string_view file = parts[0];
  ks::fuzz::Scratch& scratch = ks::fuzz::Scratch::Get();
  scratch.Write("DUPES.KS", file);

  std::set<std::string> known;
  for (size_t at = 0; at + DupeRec::kSize <= file.size(); at += DupeRec::kSize)
    known.insert(std::string(file.substr(at, DupeRec::kKeySize)));

  // A partial record at the end that holds the whole compared key counts as
  // its reply's record at once (a writer died after the post). A shorter one
  // becomes a whole record, zero-filled, with the first append; from then on
  // it counts like any other.
  std::string completed;
  if (file.size() % DupeRec::kSize != 0) {
    const std::string tail(file.substr(file.size() / DupeRec::kSize * DupeRec::kSize));
    if (tail.size() >= DupeRec::kKeySize) {
      known.insert(tail.substr(0, DupeRec::kKeySize));
    } else {
      completed = tail;
      completed.resize(DupeRec::kKeySize, '\0');
    }
  }

  ks::DupeDatabase dupes(scratch.drives(), scratch.path());
  size_t added = 0;
  for (size_t at = 0; at < parts[1].size(); at += DupeRec::kSize) {
    const DupeRec record(parts[1].substr(at, DupeRec::kSize));
    const std::string key(record.Key());
    const bool seen = known.count(key) != 0;
    const bool answer = dupes.CheckAndAdd(record);
    if (seen) {
      Require(answer);
    } else {
      ++added;
      Require(!answer);
      if (!completed.empty()) known.insert(completed);
    }
    known.insert(key);
    Require(dupes.CheckAndAdd(record));
  }
  dupes.Close();

  if (added == 0) {
    Require(scratch.Read("DUPES.KS") == file);
    return 0;
  }
  const std::string after = scratch.Read("DUPES.KS");
  const size_t boundary = (file.size() + DupeRec::kSize - 1) / DupeRec::kSize * DupeRec::kSize;
  Require(after.size() == boundary + added * DupeRec::kSize);
  Require(after.compare(0, file.size(), file) == 0);
  return 0;
}

// Feeds arbitrary host files to the start-up reads of the host's records
// and to the user index look-up.
//
// Input, joined by the part separator: RENEGADE.DAT, USERS.DAT, SCHEME.DAT,
// STRING.DAT, NODE1.DAT, USERS.IDX, and a part with the user number (first
// two bytes), the zone (next two) and the name looked up (the rest).
//
// The reads must take any files and keep their promises: RENEGADE.DAT of a
// size of no generation is refused, and otherwise read whole in the
// generation of its size, or refused for its shape; the caller's record is
// loaded exactly when the file holds it whole; the optional records are the
// file's first record or zero; the look-up answers with the first entry in
// use whose name is the one asked for, case aside, or -1; a zone's address
// entry is one of the table's.
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/doorfiles/setup_rec.h"
#include "common/host/host_load.h"
#include "common/host/host_lookup.h"
#include "common/host/user_index_rec.h"
#include "common/util/failure.h"
#include "tests/fuzz/fuzz_support.h"

using ks::fuzz::ByteAt;
using ks::fuzz::Require;

namespace {

std::string Upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return upper;
}

// The record at `index` of `file`, or zero when the file does not hold it.
template <class Rec, class... Profile>
Rec RecordOf(std::string_view file, size_t index, const Profile&... profile) {
  Rec record(profile...);
  const size_t size = record.size();
  const size_t at = index * size;
  if (at + size <= file.size()) record.Assign(file.substr(at, size));
  return record;
}

bool OfAGenerationSize(size_t size) {
  return size == 9471 || size == 9473 || size == 11392 || size == 11473;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto parts = ks::fuzz::Parts(ks::fuzz::InputBytes(data, size), 7);
  ks::fuzz::Scratch& scratch = ks::fuzz::Scratch::Get();
  const char* const names[] = {"RENEGADE.DAT", "USERS.DAT", "SCHEME.DAT",
                               "STRING.DAT",   "NODE1.DAT", "USERS.IDX"};
  for (size_t i = 0; i < std::size(names); ++i) scratch.Write(names[i], parts[i]);
  const std::string_view asked = parts[6];
  const uint16_t user_number = static_cast<uint16_t>(ByteAt(asked, 0) << 8 | ByteAt(asked, 1));
  const uint16_t zone = static_cast<uint16_t>(ByteAt(asked, 2) << 8 | ByteAt(asked, 3));
  const std::string_view name = asked.substr(std::min<size_t>(4, asked.size()));

  ks::SetupRec setup;
  setup.Set(ks::SetupRec::RenegadePath, scratch.path());
  const ks::HostConfigLoad host =
      ks::LoadHostConfig(scratch.drives(), setup.Get(ks::SetupRec::RenegadePath));
  if (!host.problem.empty()) return 0;
  Require(OfAGenerationSize(parts[0].size()));
  ks::HostConfigRec config = host.config;
  Require(config.view() == parts[0]);
  const ks::HostProfile& profile = config.profile();
  // The other files lie where RENEGADE.DAT says; here, beside it.
  config.Set(ks::HostConfigRec::DataPath, scratch.path());

  const ks::HostUserLoad load = ks::LoadHostUser(scratch.drives(), config, user_number);
  const bool held = (user_number + 1u) * profile.user.size <= parts[1].size();
  Require((load.status == ks::HostUserStatus::kLoaded) == held);
  Require(load.user == RecordOf<ks::HostUserRec>(parts[1], user_number, profile));

  const ks::ColorSchemeRec scheme = ks::LoadColorScheme(scratch.drives(), config, load.user);
  const uint8_t scheme_number = load.user.Get(ks::HostUserRec::ColorScheme);
  Require(scheme == (scheme_number == 0
                         ? ks::ColorSchemeRec()
                         : RecordOf<ks::ColorSchemeRec>(parts[2], scheme_number - 1u)));
  Require(ks::LoadHostNode(scratch.drives(), config, 1) ==
          RecordOf<ks::HostNodeRec>(parts[4], 0, profile));

  int expected = -1;
  for (size_t at = 0; at + ks::UserIndexRec::kSize <= parts[5].size();
       at += ks::UserIndexRec::kSize) {
    const ks::UserIndexRec entry(parts[5].substr(at, ks::UserIndexRec::kSize));
    // An entry whose number names no record of USERS.DAT is no user.
    const int number = entry.Get(ks::UserIndexRec::UserNumber);
    const bool names_a_record =
        number >= 1 && static_cast<size_t>(number) < parts[1].size() / profile.user.size;
    if (entry.Get(ks::UserIndexRec::Deleted) == 0 &&
        Upper(entry.Get(ks::UserIndexRec::Name)) == Upper(name) && names_a_record) {
      expected = number;
      break;
    }
  }
  Require(ks::LookupUserByName(scratch.drives(), config, name) == expected);

  const int aka = ks::AkaForZone(config, zone);
  Require(aka >= 0 && aka < config.NetAddresses());
  return 0;
}

// Feeds arbitrary USERS.KS files to the caller's look-up, then adds the
// caller when he has no record, saves and looks him up again.
//
// Input: the caller's real name, then the file, joined by the part separator.
//
// The door's users file must take any file and keep its promises: a found
// record is a whole record whose RealName is the caller's name in proper
// case; a new caller lands on the record boundary after the last record,
// whole or partial, without changing a byte before it; a save writes his
// record and nothing else; and the next look-up finds him at the same record
// number as saved.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/doorfiles/door_users.h"
#include "common/doorfiles/setup_rec.h"
#include "common/host/host_user_rec.h"
#include "tests/fuzz/fuzz_support.h"

using ks::DoorUserRec;
using ks::fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto parts = ks::fuzz::Parts(ks::fuzz::InputBytes(data, size), 2);
  const std::string real_name(parts[0].substr(0, 36));
  const std::string_view file = parts[1];
  ks::fuzz::Scratch& scratch = ks::fuzz::Scratch::Get();
  scratch.Write("USERS.KS", file);
  const uint64_t whole = file.size() / DoorUserRec::kSize;

  ks::DoorUsers users;
  const bool is_new = users.OpenAndFindUser(scratch.drives(), scratch.path(), real_name);
  uint16_t number = users.UserRecordNumber();
  if (!is_new) {
    Require(number < whole);
    Require(users.user().view() == file.substr(number * DoorUserRec::kSize, DoorUserRec::kSize));
    Require(ks::SameRealName(users.user().Get(DoorUserRec::RealName), real_name));
  } else {
    ks::HostUserRec host{ks::GenerationA()};
    host.Set(ks::HostUserRec::Name, "CALLER");
    host.Set(ks::HostUserRec::RealName, real_name);
    users.CreateUser(host, 3, ks::SetupRec());
    number = users.UserRecordNumber();
    const uint64_t boundary = (file.size() + DoorUserRec::kSize - 1) / DoorUserRec::kSize;
    Require(number == boundary);
  }
  users.user().Set(DoorUserRec::Password, "FUZZ");
  users.SaveUser();
  const DoorUserRec saved = users.user();
  users.CloseUsers();

  // Only the caller's record changed, or was added after the whole ones.
  const std::string after = scratch.Read("USERS.KS");
  const size_t at = number * DoorUserRec::kSize;
  Require(after.size() == (is_new ? at + DoorUserRec::kSize : file.size()));
  Require(after.compare(0, std::min(at, file.size()), file, 0, std::min(at, file.size())) == 0);
  Require(after.compare(at, DoorUserRec::kSize, saved.view()) == 0);
  if (!is_new)
    Require(after.compare(at + DoorUserRec::kSize, std::string::npos, file,
                          at + DoorUserRec::kSize) == 0);

  // The first record of his name is his, as saved; only a partial record
  // completed by his append may come first (its name is what its bytes say).
  ks::DoorUsers again;
  Require(!again.OpenAndFindUser(scratch.drives(), scratch.path(), real_name));
  const bool completed_first =
      is_new && file.size() % DoorUserRec::kSize != 0 && again.UserRecordNumber() == whole;
  Require(completed_first || (again.UserRecordNumber() == number && again.user() == saved));
  again.CloseUsers();
  return 0;
}

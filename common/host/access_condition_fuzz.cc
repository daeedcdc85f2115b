// Feeds arbitrary access condition strings to CheckAccess, with a caller's
// record of any host generation and a CONFRENC.DAT and VALIDATE.DAT taken
// from the input as well.
//
// Input: the condition, the CONFRENC.DAT bytes (none: the file is missing),
// the USERS.DAT record (its first byte chooses the generation) and the
// VALIDATE.DAT bytes, joined by the part separator.
//
// The evaluation must stop on any string and any files, conferences that
// refer to each other included, and keep its promises: the same answer
// every time, and blind to the case of letters.
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/host/access_condition.h"
#include "common/host/host_config_rec.h"
#include "common/host/host_user_rec.h"
#include "tests/fuzz/fuzz_support.h"

using ks::fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto parts = ks::fuzz::Parts(ks::fuzz::InputBytes(data, size), 4);
  const std::string_view condition = parts[0];
  ks::fuzz::Scratch& scratch = ks::fuzz::Scratch::Get();
  if (parts[1].empty()) {
    scratch.Remove("CONFRENC.DAT");
  } else {
    scratch.Write("CONFRENC.DAT", parts[1]);
  }
  scratch.Write("VALIDATE.DAT", parts[3]);
  const ks::HostProfile& profile =
      ks::ProfileOf(static_cast<ks::HostGeneration>(ks::fuzz::ByteAt(parts[2], 0) % 4));
  const ks::HostUserRec user(profile, parts[2]);
  ks::HostConfigRec config{profile};
  config.Set(ks::HostConfigRec::DataPath, scratch.path());
  ks::platform::LocalTime now;
  now.year = 2026;
  now.month = 12;
  now.day = 25;
  now.hour = 4;
  now.weekday = 5;
  const ks::AccessContext context{user, config, 7, now, scratch.drives()};

  const bool passes = ks::CheckAccess(context, condition);
  Require(ks::CheckAccess(context, condition) == passes);
  std::string lower;
  for (char c : condition) lower += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  Require(ks::CheckAccess(context, lower) == passes);
  return 0;
}

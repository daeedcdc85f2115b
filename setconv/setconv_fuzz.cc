// Feeds arbitrary setup files of the first layout to SETCONV: the old
// SETUP.KS, ARCHIVER.KS and PROTOCOL.KS, joined by the part separator.
//
// The conversion must take any files and keep its promises: it ends with
// 0 and a SETUP.KS of the second layout in place of the three files, or
// with 1 and the three files as they were.
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/doorfiles/setup_rec.h"
#include "common/util/local_screen.h"
#include "setconv/setconv.h"
#include "tests/fuzz/fuzz_support.h"

using ks::fuzz::Require;

namespace {

// The sysop answers Yes.
class YesKeys : public ks::KeySource {
 public:
  int NextKey() override { return 'Y'; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto parts = ks::fuzz::Parts(ks::fuzz::InputBytes(data, size), 3);
  ks::fuzz::Scratch& scratch = ks::fuzz::Scratch::Get();
  const char* const names[] = {"SETUP.KS", "ARCHIVER.KS", "PROTOCOL.KS"};
  for (size_t i = 0; i < 3; ++i) scratch.Write(names[i], parts[i]);
  scratch.Remove("SETUP.$$T");

  ks::LocalScreen screen;
  YesKeys keys;
  const int code = ks::RunSetconv(screen, keys, scratch.drives(), scratch.path());
  if (code == 0) {
    Require(scratch.Read("SETUP.KS").size() == ks::SetupRec::kSize);
    Require(!scratch.Exists("ARCHIVER.KS") && !scratch.Exists("PROTOCOL.KS") &&
            !scratch.Exists("SETUP.$$T"));
  } else {
    Require(code == 1);
    for (size_t i = 0; i < 3; ++i) Require(scratch.Read(names[i]) == parts[i]);
  }
  return 0;
}

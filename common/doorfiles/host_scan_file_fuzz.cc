// Feeds arbitrary per-base .SCN files of the host to the reads and writes
// of the caller's record in them.
//
// Input: two bytes for the host user number (1 to 2048), then the file.
//
// The scan file must take any file and keep its promises: the caller's record
// is read as the file holds it; a file too short for him is extended to his
// record, with new records {NewScan 1, LastRead 0}, without a byte
// before changing; and a NewScan set is read back as set, with every
// other record as it was.
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/doorfiles/host_scan_file.h"
#include "common/doorfiles/host_scan_rec.h"
#include "common/host/host_config_rec.h"
#include "common/host/msg_base_rec.h"
#include "tests/fuzz/fuzz_support.h"

using ks::HostScanRec;
using ks::fuzz::ByteAt;
using ks::fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input = ks::fuzz::InputBytes(data, size);
  const uint16_t user = 1 + ((ByteAt(input, 0) << 8 | ByteAt(input, 1)) % 2048);
  const std::string_view file = input.substr(std::min<size_t>(2, input.size()));
  ks::fuzz::Scratch& scratch = ks::fuzz::Scratch::Get();
  scratch.Write("GENERAL.SCN", file);
  ks::HostConfigRec config{ks::GenerationA()};
  config.Set(ks::HostConfigRec::MessageDir, scratch.path());
  ks::MsgBaseRec base{ks::GenerationA()};
  base.Set(ks::MsgBaseRec::FileStem, "GENERAL");

  const size_t at = (user - 1u) * HostScanRec::kSize;
  const size_t whole = file.size() / HostScanRec::kSize * HostScanRec::kSize;
  HostScanRec record;
  Require(ks::ReadHostScanRecord(scratch.drives(), config, base, user, &record) == 0);
  const std::string after = scratch.Read("GENERAL.SCN");
  if (at + HostScanRec::kSize <= file.size()) {
    Require(after == file);
    Require(record.view() == file.substr(at, HostScanRec::kSize));
  } else {
    // The whole records kept, a partial one completed where it lies. The
    // extension counts only whole records, so after a partial one the file
    // ends one fresh record past his: the record the next user would get.
    const bool partial = file.size() != whole;
    Require(after.size() == at + HostScanRec::kSize * (partial ? 2 : 1));
    Require(after.compare(0, file.size(), file) == 0);
    const size_t fresh = file.size() == whole ? whole : whole + HostScanRec::kSize;
    for (size_t next = fresh; next <= at; next += HostScanRec::kSize)
      Require(HostScanRec(after.substr(next, HostScanRec::kSize)) == HostScanRec::Fresh());
    Require(record.view() == after.substr(at, HostScanRec::kSize));
  }

  for (bool selected : {false, true}) {
    ks::SetHostNewScan(scratch.drives(), config, base, user, selected);
    HostScanRec reread;
    Require(ks::ReadHostScanRecord(scratch.drives(), config, base, user, &reread) == 0);
    Require(reread.Get(HostScanRec::NewScan) == (selected ? 1 : 0));
    Require(reread.Get(HostScanRec::LastRead) == record.Get(HostScanRec::LastRead));
    const std::string now = scratch.Read("GENERAL.SCN");
    Require(now.size() == after.size() && now.compare(0, at, after, 0, at) == 0 &&
            now.compare(at + 1, std::string::npos, after, at + 1) == 0);
  }
  return 0;
}

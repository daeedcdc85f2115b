// Feeds arbitrary <n>.SCN files (the caller's own area selection) and
// MBASES.DAT files to the session start's selection load, then selects and
// unselects a base and loads again.
//
// Input: the .SCN file, then MBASES.DAT, joined by the part separator.
//
// The load must take any files and keep its promises: the selected list is
// the base numbers of the file's whole records with Selected set, in file
// order; afterwards every base has a record, each new one unselected and on
// a record boundary; the new bases announced are the new ones the caller may
// read; and a selection set is read back as set.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "common/doorfiles/area_scan_file.h"
#include "common/doorfiles/area_scan_rec.h"
#include "common/host/msg_base_rec.h"
#include "common/util/record_file.h"
#include "tests/fuzz/fuzz_support.h"

using ks::AreaScanRec;
using ks::MsgBaseRec;
using ks::fuzz::Require;

namespace {

// The whole records of a .SCN file.
std::vector<AreaScanRec> Records(std::string_view file) {
  std::vector<AreaScanRec> records;
  for (size_t at = 0; at + AreaScanRec::kSize <= file.size(); at += AreaScanRec::kSize)
    records.emplace_back(file.substr(at, AreaScanRec::kSize));
  return records;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto parts = ks::fuzz::Parts(ks::fuzz::InputBytes(data, size), 2);
  const std::string_view file = parts[0];
  ks::fuzz::Scratch& scratch = ks::fuzz::Scratch::Get();
  scratch.Write("1.SCN", file);
  scratch.Write("MBASES.DAT", parts[1]);
  const std::string name = ks::OwnScanFileName(scratch.path(), 1);

  std::vector<uint16_t> expected;
  std::set<uint16_t> had;
  for (const AreaScanRec& rec : Records(file)) {
    had.insert(rec.Get(AreaScanRec::BaseNumber));
    if (rec.Get(AreaScanRec::Selected) != 0) expected.push_back(rec.Get(AreaScanRec::BaseNumber));
  }
  const auto can_read = [](const MsgBaseRec& base) {
    return base.Get(MsgBaseRec::BaseNumber) % 2 == 1;
  };

  ks::MsgBaseFile bases;
  Require(bases.Open(scratch.drives(), scratch.Path("MBASES.DAT")) == 0);
  const ks::OwnSelection selection =
      ks::LoadOwnSelection(scratch.drives(), name, bases, true, can_read);
  Require(selection.selected == expected);

  std::set<uint16_t> announced;
  for (const MsgBaseRec& base : selection.new_bases) {
    const uint16_t number = base.Get(MsgBaseRec::BaseNumber);
    Require(can_read(base) && had.count(number) == 0);
    announced.insert(number);
  }
  const std::string after = scratch.Read("1.SCN");
  Require(after.size() % AreaScanRec::kSize == 0 || after == file);
  Require(after.compare(0, file.size() / AreaScanRec::kSize * AreaScanRec::kSize, file, 0,
                        file.size() / AreaScanRec::kSize * AreaScanRec::kSize) == 0);
  std::set<uint16_t> now;
  for (const AreaScanRec& rec : Records(after)) now.insert(rec.Get(AreaScanRec::BaseNumber));
  uint64_t count = 0;
  Require(bases.Count(&count) == 0);
  std::set<uint16_t> readable_new;
  for (uint64_t r = 0; r < count; ++r) {
    MsgBaseRec base{ks::GenerationA()};
    Require(bases.Read(r, &base) == 0);
    const uint16_t number = base.Get(MsgBaseRec::BaseNumber);
    Require(now.count(number) != 0);
    if (had.count(number) == 0 && can_read(base)) readable_new.insert(number);
  }
  Require(announced == readable_new);

  if (count > 0) {
    MsgBaseRec base{ks::GenerationA()};
    Require(bases.Read(0, &base) == 0);
    const uint16_t number = base.Get(MsgBaseRec::BaseNumber);
    for (bool selected : {true, false}) {
      ks::SetOwnSelected(scratch.drives(), name, number, selected);
      const ks::OwnSelection reread =
          ks::LoadOwnSelection(scratch.drives(), name, bases, true, can_read);
      // Every record of that base is set, and only they.
      const std::vector<AreaScanRec> records = Records(scratch.Read("1.SCN"));
      const auto records_of_base = std::count_if(
          records.begin(), records.end(),
          [&](const AreaScanRec& rec) { return rec.Get(AreaScanRec::BaseNumber) == number; });
      Require(std::count(reread.selected.begin(), reread.selected.end(), number) ==
              (selected ? records_of_base : 0));
      Require(reread.new_bases.empty());
    }
  }
  bases.Close();
  return 0;
}

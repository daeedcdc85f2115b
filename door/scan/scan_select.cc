/*
 * Chooses the messages of an area for download and keeps its counts and the table's running total
 * in step. Reevaluate takes back the area's old share, then walks its selection bytes in the scan
 * table file and passes those its mode reaches to Chooser, which counts, tests and marks them.
 * Both work on the same entry: Chooser raises DownloadCount, and the walk reads it to see when
 * LastN or FirstN is satisfied.
 */
#include "door/scan/scan_select.h"

#include <algorithm>
#include <string>

namespace ks {
namespace {

// Bytes of the scan table file walked at once.
constexpr uint32_t kBlockBytes = 64 * 1024;

// The order is the precedence: a filter hit refuses even a personal message, and KeywordMode
// overrides PersonalOnly, so a keyword hit to somebody else passes.
bool Candidate(uint16_t mode, uint8_t selection) {
  if ((mode & kFilterOut) != 0 && (selection & kIsFilterHit) != 0) return false;
  if ((mode & kKeywordMode) != 0) return (selection & (kIsKeywordHit | kIsPersonal)) != 0;
  if ((mode & kPersonalOnly) != 0) return (selection & kIsPersonal) != 0;
  if ((mode & kToAllOnly) != 0) return (selection & kIsToAll) != 0;
  return true;
}

class Chooser {
 public:
  Chooser(ScanTable& table, uint32_t area)
      : table_(table), entry_(table.Entry(area)), is_private_(IsPrivateArea(area)) {}

  // Counts first, so messages the mode or a limit turns away are counted too. Private areas stay
  // outside the limits and the running total.
  void Consider(uint8_t& selection) {
    CountBits(entry_, selection);
    if (!Candidate(entry_.Mode, selection)) return;
    if (!is_private_ && HoldBack(table_, entry_.DownloadCount)) return;
    selection |= kIsSelected;
    ++entry_.DownloadCount;
    if (!is_private_) ++table_.SelectedTotal;
  }

 private:
  ScanTable& table_;
  ScanAreaEntry& entry_;
  bool is_private_;
};

// Calls visit(byte) for every selection byte of the area, first to last or
// last to first, and writes each block back.
template <typename Visit>
void Walk(ScanTable& table, uint32_t area, bool backwards, Visit visit) {
  uint32_t count = table.Entry(area).MessageCount;
  std::string block;
  // Rounds up: 150000 bytes make 3 blocks, the last holding 18928. An empty area makes none.
  uint32_t blocks = (count + kBlockBytes - 1) / kBlockBytes;
  for (uint32_t b = 0; b < blocks; ++b) {
    uint32_t index = backwards ? blocks - 1 - b : b;
    uint32_t first = index * kBlockBytes;
    table.ReadBlock(area, first, std::min(kBlockBytes, count - first), &block);
    if (backwards) {
      for (size_t i = block.size(); i-- > 0;) visit(reinterpret_cast<uint8_t&>(block[i]));
    } else {
      for (char& c : block) visit(reinterpret_cast<uint8_t&>(c));
    }
    table.WriteBlock(area, first, block);
  }
}

}  // namespace

// The message asked about is not counted yet: with MaxAreaMessages 200, a count of 199 passes and
// 200 is refused. A limit of 0 is off.
bool HoldBack(ScanTable& table, uint32_t download_count) {
  const ScanLimits& limits = table.limits();
  bool area =
      limits.MaxAreaMessages != 0 && int64_t{download_count} >= int64_t{limits.MaxAreaMessages};
  bool packet = limits.MaxPacketMessages != 0 &&
                int64_t{table.SelectedTotal} >= int64_t{limits.MaxPacketMessages};
  bool user =
      limits.MessageLimit != 0 && int64_t{table.SelectedTotal} >= int64_t{limits.MessageLimit};
  // All three are recorded before returning, so each limit reached is reported, not just the
  // first.
  table.AreaLimitHit |= area;
  table.PacketLimitHit |= packet;
  table.UserLimitHit |= user;
  return area || packet || user;
}

void CountBits(ScanAreaEntry& entry, uint8_t selection) {
  if ((selection & kIsPersonal) != 0) ++entry.PersonalCount;
  if ((selection & kIsToAll) != 0) ++entry.ToAllCount;
  if ((selection & kIsKeywordHit) != 0) ++entry.KeywordCount;
  if ((selection & kIsFilterHit) != 0) ++entry.FilterCount;
}

void Reevaluate(ScanTable& table, uint32_t area) {
  if (!table.ValidArea(area)) return;
  ScanAreaEntry& entry = table.Entry(area);
  if (!entry.Has(kInScan)) return;
  bool is_private = IsPrivateArea(area);
  // Whatever the area held is no longer chosen: off the running total first,
  // so a skipped area does not keep the packet limits in reach.
  if (!is_private) table.SelectedTotal -= std::min(table.SelectedTotal, entry.DownloadCount);
  entry.DownloadCount = 0;
  // The other counts and the selection bytes of a skipped area stay as they were.
  if (entry.Has(kSkipped)) return;
  entry.PersonalCount = entry.ToAllCount = entry.KeywordCount = entry.FilterCount = 0;

  Chooser chooser(table, area);
  if (entry.Has(kLastN)) {
    Walk(table, area, true, [&](uint8_t& selection) {
      // The walk goes on past the limit so that old marks are cleared there too.
      selection &= static_cast<uint8_t>(~kIsSelected);
      if (entry.DownloadCount != entry.LastLimit && (selection & kIneligible) == 0)
        chooser.Consider(selection);
    });
    // Becomes the number chosen: 50 wanted and 30 found leaves 30 as the ceiling of the next call.
    entry.LastLimit = entry.DownloadCount;
  } else if (entry.Has(kFirstN)) {
    // From the first new message on, later ones qualify whether new or not; an ineligible new one
    // opens the range too.
    bool reached_new = false;
    Walk(table, area, false, [&](uint8_t& selection) {
      selection &= static_cast<uint8_t>(~kIsSelected);
      if ((selection & kIsNew) != 0) reached_new = true;
      if (reached_new && entry.DownloadCount != entry.FirstLimit && (selection & kIneligible) == 0)
        chooser.Consider(selection);
    });
    entry.FirstLimit = entry.DownloadCount;
  } else {
    Walk(table, area, false, [&](uint8_t& selection) {
      selection &= static_cast<uint8_t>(~kIsSelected);
      if ((selection & kIneligible) == 0 && (selection & kIsNew) != 0) chooser.Consider(selection);
    });
  }
}

}  // namespace ks

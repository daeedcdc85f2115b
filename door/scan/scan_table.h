// The scan table of one download: one ScanAreaEntry per area and one
// selection byte per message of every scanned area, held in the scan table
// file TempPath + "SCANTABL." + node number.
//
// Areas are numbered 1 .. AreaCount, AreaCount = MBASES.DAT records + 2:
//   1      "Private Mail"     e-mail base messages without the Netmail bit
//   2      "Private Netmail"  e-mail base messages with it (never for QWK)
//   r + 3  the message base of MBASES.DAT record r (r = 0, 1, ...)
//
// The file is a plain byte file, rewritten at the start of each scan. Each
// scanned area's selection bytes lie in one piece, in area order, at the
// entry's SelectionOffset, MessageCount bytes long: byte i belongs to header
// record i of the area's .HDR (private areas: record i of EMAIL.HDR). An area
// not scanned has Mode 0 and no bytes.
//
// What the packet writers read: for each area that AreaBundled() passes, every
// record whose byte passes IsBundled(), in record order; TotalDownload scales
// their progress bar. The file is deleted (Delete) when the writer has
// finished and when the caller aborts.
//
// Counts are held 32 bits wide in memory, so a base of more than 65535
// messages still has one byte per header and counts that add up.
//
// Every failure of the scan table file is unrecoverable (DosFailure).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/platform/dos_path.h"
#include "common/platform/file.h"

namespace ks {

// --- Area numbers ---

inline constexpr uint32_t kPrivateMailArea = 1;
inline constexpr uint32_t kPrivateNetmailArea = 2;
inline constexpr uint32_t kFirstBaseArea = 3;

// The area number of MBASES.DAT record r, and back.
constexpr uint32_t AreaOfBaseRecord(uint32_t record) { return record + kFirstBaseArea; }
constexpr uint32_t BaseRecordOfArea(uint32_t area) { return area - kFirstBaseArea; }
constexpr bool IsPrivateArea(uint32_t area) {
  return area == kPrivateMailArea || area == kPrivateNetmailArea;
}

// --- Mode bits of ScanAreaEntry ---

inline constexpr uint16_t kInScan = 0x0001;          // the area takes part in this scan
inline constexpr uint16_t kPersonalOnly = 0x0002;    // P: personal messages only
inline constexpr uint16_t kToAllOnly = 0x0004;       // A: messages to ALL only
inline constexpr uint16_t kKeywordMode = 0x0008;     // K: keyword hits and personal messages
inline constexpr uint16_t kFilterOut = 0x0010;       // F: never filter hits
inline constexpr uint16_t kMarkN = 0x0020;           // BN / BO: "N" in the Status column
inline constexpr uint16_t kFirstN = 0x0040;          // B: first FirstLimit from the first new
inline constexpr uint16_t kLastN = 0x0080;           // L: last LastLimit messages
inline constexpr uint16_t kUpdateLastRead = 0x0100;  // move the lastread pointer after download
inline constexpr uint16_t kSkipped = 0x0200;         // - / +: left out of the packet

// A freshly scanned area: InScan, MarkN, UpdateLastRead.
inline constexpr uint16_t kScannedMode = kInScan | kMarkN | kUpdateLastRead;  // 0x0121
// What E leaves: InScan, UpdateLastRead.
inline constexpr uint16_t kEverythingMode = kInScan | kUpdateLastRead;  // 0x0101

// --- Selection bytes ---

inline constexpr uint8_t kIsNew = 0x01;         // new for the caller (private mail: always)
inline constexpr uint8_t kIsPersonal = 0x02;    // addressed to the caller
inline constexpr uint8_t kIsToAll = 0x04;       // addressed to ALL
inline constexpr uint8_t kIsKeywordHit = 0x08;  // matches a keyword
inline constexpr uint8_t kIsFilterHit = 0x10;   // matches a filter
inline constexpr uint8_t kIsSelected = 0x40;    // chosen for the packet
inline constexpr uint8_t kIneligible = 0x80;    // not for this caller; no other bit set

// Whether a writer bundles the message of this selection byte.
constexpr bool IsBundled(uint8_t selection) {
  return (selection & kIsSelected) != 0 && (selection & kIneligible) == 0;
}
// Whether it bundles any of these messages.
inline bool AnyBundled(std::string_view selection) {
  for (char c : selection)
    if (IsBundled(static_cast<uint8_t>(c))) return true;
  return false;
}

// The bytes of header size + text that a chosen message adds to ByteSize.
inline constexpr uint32_t kMessageOverhead = 326;

struct ScanAreaEntry {
  uint16_t Mode = 0;
  uint32_t NewCount = 0;       // new eligible messages
  uint32_t TotalCount = 0;     // bases: header records; private areas: eligible messages
  uint32_t DownloadCount = 0;  // chosen for the packet ("# DL")
  uint32_t PersonalCount = 0;  // chosen-pass counts ("Pers", "KeyW", "Filt")
  uint32_t ToAllCount = 0;
  uint32_t KeywordCount = 0;
  uint32_t FilterCount = 0;
  uint32_t FirstLimit = 0;       // message count of the B command
  uint32_t LastLimit = 0;        // message count of the L command
  uint32_t ByteSize = 0;         // sum of TextLength + 326 over the first pass's choice
  uint64_t SelectionOffset = 0;  // position of the area's bytes in the scan table file
  uint32_t MessageCount = 0;     // number of selection bytes of the area

  bool Has(uint16_t bit) const { return (Mode & bit) != 0; }
};

// The sysop's and the caller's limits of one scan; 0 means no limit.
struct ScanLimits {
  int32_t MaxAreaMessages = 0;    // SetupRec
  int32_t MaxPacketMessages = 0;  // SetupRec
  int32_t MessageLimit = 0;       // DoorUserRec
};

// TempPath + "SCANTABL." + node number in decimal.
std::string ScanTableFileName(std::string_view temp_path, int node_number);

class ScanTable {
 public:
  ScanTable() = default;
  ScanTable(const ScanTable&) = delete;
  ScanTable& operator=(const ScanTable&) = delete;

  // Starts a scan: `area_count` empty entries, SelectedTotal and the limit
  // flags reset, the file `name` created empty.
  void Begin(const platform::DriveMap& drives, const std::string& name, uint32_t area_count,
             const ScanLimits& limits);
  // Closes and deletes the file (nothing when none is open). The entries
  // stay for the lastread update after the transfer.
  void Delete();

  uint32_t AreaCount() const { return static_cast<uint32_t>(entries_.size()); }
  bool ValidArea(uint32_t area) const { return area >= 1 && area <= AreaCount(); }
  // Area 1 .. AreaCount.
  ScanAreaEntry& Entry(uint32_t area) { return entries_.at(area - 1); }
  const ScanAreaEntry& Entry(uint32_t area) const { return entries_.at(area - 1); }
  // Whether a writer bundles the area: InScan, not Skipped, and for bases
  // DownloadCount > 0.
  bool AreaBundled(uint32_t area) const;

  const ScanLimits& limits() const { return limits_; }

  // Whether the table is for a QWK packet (else Blue Wave): the heading says.
  bool for_qwk = true;

  // Session values of the scan.
  uint32_t SelectedTotal = 0;  // chosen messages over all base areas
  bool AreaLimitHit = false;
  bool PacketLimitHit = false;
  bool UserLimitHit = false;
  uint32_t TotalDownload = 0;  // "# DL" of the last totals row shown

  // --- The file ---

  // Only this table reads and writes the file (it is the node's own), so
  // it keeps the file's size itself, gathers appended bytes before writing
  // them, and reads ahead of ReadBlock: an area of a few messages costs no
  // call to the system of its own.

  // The current size of the file, bytes appended and not yet written
  // included: where the next area's bytes go.
  uint64_t FileSize() const { return written_ + appended_.size(); }
  // Appends `bytes` (or one byte) at the end of the file.
  void AppendBytes(std::string_view bytes);
  void AppendByte(uint8_t byte) {
    appended_.push_back(static_cast<char>(byte));
    if (appended_.size() >= kAppendedBytes) WriteAppended();
  }
  // Writes the bytes appended so far.
  void WriteAppended();
  // Cuts the file back to `size` (an aborted area's bytes are forgotten).
  void TruncateTo(uint64_t size);
  // Reads or writes `count` bytes of `area` starting at its byte `first`
  // (blocks for walking a large area without holding it whole).
  void ReadBlock(uint32_t area, uint32_t first, uint32_t count, std::string* bytes);
  void WriteBlock(uint32_t area, uint32_t first, std::string_view bytes);
  // For a writer going through `area` in stretches of `stretch` messages,
  // as far as its message `end`: reads the bytes of the next stretch from
  // `*next` on that holds a bundled message into `*bytes`, its first
  // message into `*first`, and moves `*next` past it and every stretch
  // passed over. False when none is left.
  bool NextBundledStretch(uint32_t area, uint32_t end, uint32_t stretch, uint32_t* next,
                          uint32_t* first, std::string* bytes);

  // The area's MessageCount bytes into selection(), back to the same place,
  // and released.
  void LoadSelection(uint32_t area);
  void StoreSelection(uint32_t area);
  void FreeSelection();
  std::string& selection() { return selection_; }
  const std::string& selection() const { return selection_; }

 private:
  std::vector<ScanAreaEntry> entries_;
  ScanLimits limits_;
  // Bytes gathered before they are written, and read at once.
  static constexpr size_t kAppendedBytes = 64 * 1024;
  static constexpr size_t kReadAhead = 64 * 1024;

  platform::File file_;
  uint64_t written_ = 0;    // bytes in the file
  std::string appended_;    // the bytes after them, not yet written
  std::string read_ahead_;  // file bytes from read_ahead_start_ on
  uint64_t read_ahead_start_ = 0;
  std::string selection_;
};

}  // namespace ks

/*
 * Sets the caller's read position in the message bases' scan files, either to what a packet
 * delivered or back to a given day. Both operations walk a series of bases, work out one LastRead
 * value per base and hand it to WriteWhenHeld, which replaces the caller's record and closes the
 * file. A missing scan file is created by the download update and passed over by the reset. Idle
 * timing is suspended before the progress line and resumed after it, so a return added between the
 * two must resume it as well.
 */
#include "door/config/lastread.h"

#include <algorithm>
#include <climits>
#include <string>

#include "common/doorfiles/host_scan_file.h"
#include "common/host/msg_base_list.h"
#include "common/host/msg_files.h"
#include "common/host/msg_header_rec.h"
#include "common/platform/directory.h"
#include "common/util/date_time.h"
#include "common/util/failure.h"
#include "common/util/record_file.h"
#include "common/util/text.h"
#include "door/config/lastread_progress.h"
#include "door/terminal/terminal_state.h"

namespace ks {
namespace {

// Builds the record from Fresh() instead of reading the stored one, so writing it puts the
// caller's other fields back to their fresh values too.
HostScanRec Pointer(int32_t last_read) {
  HostScanRec rec = HostScanRec::Fresh();
  rec.Set(HostScanRec::LastRead, last_read);
  return rec;
}

// Writes the caller's record of an open scan file when the file holds it.
void WriteWhenHeld(RecordFile& file, uint16_t u, int32_t last_read) {
  uint64_t count = 0;
  CheckDos(file.Count(&count));
  // Records count from 0 and users from 1: user 4 needs a count of at least 4 and is written to
  // record 3. Without the test for 0, u - 1u would wrap to a huge index.
  if (u != 0 && count >= u) CheckDos(file.Write(u - 1u, Pointer(last_read)));
  CheckDos(file.Close());
}

// A scan file that did not exist: made to hold u records, every other user's
// {1, 0}, then the caller's record written. Another node may create the file
// at the same moment, so it is never emptied, and records are only ever
// added on a record boundary.
void CreateWithPointer(const platform::DriveMap& drives, const std::string& name, uint16_t u,
                       int32_t last_read) {
  // Leaves before the open, which would otherwise create a file for a user number that has no
  // record.
  if (u == 0) return;
  RecordFile file(HostScanRec::kSize);
  CheckDos(file.Open(drives, name, platform::OpenMode::kOpenAlways));
  CheckDos(ExtendHostScanFile(drives, name, u, file));
  WriteWhenHeld(file, u, last_read);
}

// The PostedAt of the last header below `stamp`, searched from the end; 0
// when the header file cannot be opened, is empty or has none below.
int32_t PointerBefore(const platform::DriveMap& drives, const MsgBaseFiles& files, int32_t stamp) {
  RecordFile headers(MsgHeaderRec::kSize);
  if (OpenHeaderFile(drives, files, HeaderAccess::kRead, &headers) != 0) return 0;
  uint64_t count = 0;
  CheckDos(headers.Count(&count));
  int32_t pointer = 0;
  MsgHeaderRec header;
  // i stays one above the index read, so the unsigned counter ends at 0 without wrapping and an
  // empty file skips the loop. Stopping at the first match takes the last such header in file
  // order, not the largest time.
  for (uint64_t i = count; i > 0; --i) {
    CheckDos(headers.Read(i - 1, &header));
    if (header.Get(MsgHeaderRec::PostedAt) < stamp) {
      pointer = header.Get(MsgHeaderRec::PostedAt);
      break;
    }
  }
  CheckDos(headers.Close());
  return pointer;
}

}  // namespace

void UpdateAfterDownload(Session& session, const ScanTable& table, const WrittenAreaList& written,
                         uint16_t u) {
  if (written.empty()) return;
  Terminal& terminal = *session.terminal;
  terminal.SuspendIdle();
  LastreadProgress progress(terminal);
  progress.Show();
  const auto entries = written.Filled();
  const int32_t n = static_cast<int32_t>(entries.size());
  MsgBaseRec base = session.message_bases.NewRecord();
  for (int32_t k = 1; k <= n; ++k) {
    const WrittenAreaEntry& entry = entries[k - 1];
    const uint32_t area = AreaOfBaseRecord(entry.BaseIndex);
    // ValidArea comes first so that Entry is asked for valid areas alone. A skipped entry still
    // uses up its k, so the figure may jump: with n = 5 and entry 2 skipped it goes from 20% to
    // 60%.
    if (entry.Written == 0 || !table.ValidArea(area) || !table.Entry(area).Has(kUpdateLastRead)) {
      continue;
    }
    progress.Step(k, n);
    ReadMessageBase(session.message_bases, entry.BaseIndex, &base);
    const std::string name = HostScanFileName(session.host_config, base);
    if (!platform::RegularFileExists(session.drives, name)) {
      CreateWithPointer(session.drives, name, u, entry.LastPostedAt);
      continue;
    }
    RecordFile file(HostScanRec::kSize);
    CheckDos(file.Open(session.drives, name, platform::OpenMode::kReadWrite));
    WriteWhenHeld(file, u, entry.LastPostedAt);
  }
  progress.Finish();
  terminal.ResumeIdle();
}

void ResetByDays(Session& session) {
  Terminal& terminal = *session.terminal;
  terminal.WriteText("\r\n");
  terminal.WritePiped("|09Days back to reset lastread pointers: |07");
  terminal.state().AllowedChars = "1234567890";
  const std::string answer = terminal.InputLine(3, false);
  terminal.state().AllowedChars = PrintableAscii();
  terminal.WriteText("\r\n\r\n");
  const int32_t days = TextNumber(answer);
  if (days < 0) {
    terminal.SetForeground(12);
    terminal.WriteLines("Illegal value, aborted.");
    DelayMs(session.clock, 1000);
    return;
  }

  const platform::LocalTime now = session.clock.Now();
  // With 1 typed on 5 March this is 4 March 00:00. From day 24856 on, the product no longer fits
  // in 32 bits, so it is formed in 64 bits and then clamped instead of wrapping.
  const int64_t midnight = (int64_t{DaysSince1970(now.year, now.month, now.day)} - days) * 86400;
  const int32_t stamp = static_cast<int32_t>(std::clamp<int64_t>(midnight, INT32_MIN, INT32_MAX));
  const uint16_t u = session.state.UserNumber;

  terminal.SuspendIdle();
  LastreadProgress progress(terminal);
  progress.Show();
  const uint64_t count = CountMessageBases(session.message_bases);
  MsgBaseRec base = session.message_bases.NewRecord();
  for (uint64_t r = 0; r < count; ++r) {
    progress.Step(static_cast<int32_t>(r + 1), static_cast<int32_t>(count));
    ReadMessageBase(session.message_bases, r, &base);
    if (!session.areas.IsSelected(base.Get(MsgBaseRec::BaseNumber))) continue;
    const int32_t pointer =
        PointerBefore(session.drives, FilesOfBase(session.host_config, base), stamp);
    RecordFile file(HostScanRec::kSize);
    if (file.Open(session.drives, HostScanFileName(session.host_config, base),
                  platform::OpenMode::kReadWrite) != 0) {
      continue;  // a base without a scan file keeps none
    }
    WriteWhenHeld(file, u, pointer);
  }
  progress.Finish();
  terminal.ResumeIdle();
}

}  // namespace ks

// The activity log: the sysop's account of each visit.
//
// During the visit every line goes to the node's own temporary log,
// `TempPath` + "TEMPLOG." + node number (created empty at the start of each
// visit). When the door ends, the whole temporary log is appended to the
// sysop's `LogFile` (created when missing) in one write through an O_APPEND
// descriptor, so the visits of nodes that end at the same moment never mix or
// overwrite each other; then the temporary log is deleted.
//
// A visit is one block of text lines ending in CR LF: the header line, the
// visit's lines in order and one empty line. A line is its kind's prefix (the
// marker and a blank), the time HH:MM:SS and the message, which begins with a
// blank:
//   ": " scan results and bundling        switch 0 of LogCategories
//   "# " packet building                  switch 1
//   "- " external programs and transfers  switch 2
//   "! " errors                           switch 3
//   "= " visit events                     switch 4
//   "? " trouble with the caller          switch 5
//   "+ " posted replies, requests         switch 6
//   "~ " visit information, the exit line always written
// A kind whose switch is 0 is not written at all. The header line has no
// prefix and no time. Like every text of the door, time and message together
// are at most 255 characters. A control byte (below 32, and 127) in a logged
// text is written as "?", so no text that comes from a caller or a packet can
// break a line or forge one.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/doorfiles/setup_rec.h"
#include "common/platform/clock.h"
#include "common/platform/dos_path.h"
#include "common/platform/file.h"

namespace ks {

// The time as HH:MM:SS, each field two digits.
std::string TimeText(const platform::LocalTime& now);
// The date as weekday, day without leading zero, month and year:
// "Sun 5 Jan 1997".
std::string DateText(const platform::LocalTime& now);

// What the header of a visit tells.
struct LogVisit {
  int node_number = 0;
  bool share_loaded = true;      // ShareLoaded
  std::string operating_system;  // platform::OperatingSystemName()
  std::string real_name;         // RealName of HostUserRec
  std::string name;              // Name of HostUserRec
  bool auto_upload = false;      // AutoUpload (/U)
  bool auto_download = false;    // AutoDownload (/D)
};

class ActivityLog {
 public:
  // The setup, drive map and clock are consulted as the visit goes on; they
  // must outlive the log.
  ActivityLog(const SetupRec& setup, const platform::DriveMap& drives, platform::Clock& clock);
  ActivityLog(const ActivityLog&) = delete;
  ActivityLog& operator=(const ActivityLog&) = delete;

  // Creates (or empties) the temporary log and writes the header. A temporary
  // log that cannot be created or written is an unrecoverable failure.
  void OpenLog(const LogVisit& visit);

  // Writes one line of kind `marker` with the present time in front of
  // `message` (" Carrier lost!"). Any marker other than the eight kinds
  // writes `message` alone. Nothing is written while the log is not open, or
  // when the kind is switched off. A failure to write is an unrecoverable
  // failure; after it nothing more is written (the lines before it are still
  // appended at the end).
  void LogLine(char marker, std::string_view message);

  // Writes the closing empty line, closes the temporary log, appends it to
  // `LogFile` and deletes it. The log is closed for good whatever happens.
  // Returns 0, or the DOS error that kept the visit out of `LogFile`; the
  // temporary log is then left in place (until the node's next visit) so the
  // sysop can still read it.
  int CloseAndAppendLog();

  // True from OpenLog until CloseAndAppendLog.
  bool LogOpen() const { return open_; }

  // The DOS name of the temporary log of node `node_number`.
  std::string TempLogName(int node_number) const;

 private:
  void Put(std::string_view line);

  const SetupRec& setup_;
  const platform::DriveMap& drives_;
  platform::Clock& clock_;
  bool open_ = false;
  bool failed_ = false;  // a write failed: the door is ending, write no more
  int node_number_ = 0;
  platform::File temp_;
  uint64_t written_ = 0;
};

}  // namespace ks

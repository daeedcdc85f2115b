/*
 * Collects a visit's lines in a per-node temporary file and moves them as one block into the
 * shared log at the end. Opening resets the state and writes the header through the same line
 * routine as later messages; that routine filters by kind, adds the time and passes the bytes on
 * to be written at a running offset. Closing reads the file back whole, so the shared log sees a
 * single append per visit.
 */
#include "door/session/activity_log.h"

#include "common/platform/directory.h"
#include "common/util/failure.h"
#include "common/util/text.h"
#include "common/util/version.h"
#include "door/session/closing_box.h"

namespace ks {
namespace {

// The markers with a switch in LogCategories, in switch order.
constexpr std::string_view kSwitchedKinds = ":#-!=?+";
constexpr char kAlwaysKind = '~';
// Counts the time and the message but not the prefix or the line end: 8 characters of time leave
// 247 for the message.
constexpr size_t kMaxText = 255;
constexpr std::string_view kLineEnd = "\r\n";

constexpr const char* kWeekdays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// A logged text cut to the length of a text and with every control byte
// written as "?".
std::string Printable(std::string_view text) { return LoggableText(text.substr(0, kMaxText)); }

}  // namespace

std::string TimeText(const platform::LocalTime& now) {
  return ZeroPad(now.hour, 2) + ":" + ZeroPad(now.minute, 2) + ":" + ZeroPad(now.second, 2);
}

std::string DateText(const platform::LocalTime& now) {
  // Brings any weekday number into 0 to 6, so 7 gives Sunday and -1 gives Saturday. A month
  // outside 1 to 12 is shown as January, which keeps both table lookups in range.
  const int weekday = ((now.weekday % 7) + 7) % 7;
  const int month = now.month >= 1 && now.month <= 12 ? now.month - 1 : 0;
  return std::string(kWeekdays[weekday]) + " " + std::to_string(now.day) + " " + kMonths[month] +
         " " + std::to_string(now.year);
}

ActivityLog::ActivityLog(const SetupRec& setup, const platform::DriveMap& drives,
                         platform::Clock& clock)
    : setup_(setup), drives_(drives), clock_(clock) {}

std::string ActivityLog::TempLogName(int node_number) const {
  return setup_.Get(SetupRec::TempPath) + "TEMPLOG." + std::to_string(node_number);
}

void ActivityLog::OpenLog(const LogVisit& visit) {
  node_number_ = visit.node_number;
  failed_ = false;
  written_ = 0;
  CheckDos(temp_.Open(drives_, TempLogName(node_number_), platform::OpenMode::kCreate));
  // Set only once the file exists, so a failed creation leaves the log closed, and before the
  // header, because LogLine drops everything while the log is closed.
  open_ = true;

  LogLine(' ', std::string("---------- Kovasend ") + VersionText() + " (Node " +
                   std::to_string(node_number_) + ") - " + DateText(clock_.Now()));
  LogLine(kAlwaysKind, std::string(visit.share_loaded ? " Running with SHARE under "
                                                      : " Running without SHARE under ") +
                           visit.operating_system);
  LogLine(kAlwaysKind, " User: " + visit.real_name + " (" + visit.name + ")");
  if (visit.auto_upload || visit.auto_download) {
    LogLine(kAlwaysKind, " Run-time parameters information:");
  }
  if (visit.auto_upload) LogLine(kAlwaysKind, "  \xC3-> [/U] Rezu auto-upload mode eanbled");
  if (visit.auto_download) LogLine(kAlwaysKind, "  \xC3-> [/D] Rezu auto-download mode enabled");
}

void ActivityLog::LogLine(char marker, std::string_view message) {
  if (!open_ || failed_) return;
  // The position in kSwitchedKinds is the switch number: ':' is 0 and '+' is 6. The '~' marker is
  // not found there, so it has no switch to consult.
  const size_t kind = kSwitchedKinds.find(marker);
  if (kind != std::string_view::npos &&
      setup_.Get(SetupRec::LogCategory(static_cast<int>(kind))) == 0) {
    return;
  }
  std::string line;
  if (kind != std::string_view::npos || marker == kAlwaysKind) {
    // The braces make a two-character string of marker and blank; the text is cut after the time
    // has been joined to it.
    line = std::string{marker, ' '} + Printable(TimeText(clock_.Now()) + std::string(message));
  } else {
    line = Printable(message);
  }
  Put(line + std::string(kLineEnd));
}

void ActivityLog::Put(std::string_view bytes) {
  if (int error = temp_.WriteAt(written_, bytes.data(), bytes.size())) {
    // The failure ends the door; the lines written so far are still
    // appended, but nothing more is tried on a log that cannot be written.
    failed_ = true;
    RaiseFailure(error);
  }
  written_ += bytes.size();
}

int ActivityLog::CloseAndAppendLog() {
  if (!open_) return 0;
  // Cleared first, so every return below leaves the log closed and a second call returns 0 without
  // touching a file.
  open_ = false;
  // Keeps the first error from the closing line, the close or the delete; none of these stops the
  // append. Errors in reading or appending return at once, before the delete.
  int error = 0;
  if (!failed_) error = temp_.WriteAt(written_, kLineEnd.data(), kLineEnd.size());
  if (int close_error = temp_.Close(); error == 0) error = close_error;

  const std::string temp_name = TempLogName(node_number_);
  std::string visit;
  if (int read_error = platform::ReadWholeFile(drives_, temp_name, &visit)) return read_error;
  platform::File log;
  const std::string log_name = setup_.Get(SetupRec::LogFile);
  if (int open_error = log.Open(drives_, log_name, platform::OpenMode::kOpenAlways)) {
    return open_error;
  }
  uint64_t landed = 0;
  if (int append_error = log.Append(visit.data(), visit.size(), &landed)) return append_error;
  if (int close_error = log.Close()) return close_error;
  if (int delete_error = platform::DeleteFile(drives_, temp_name); error == 0) {
    error = delete_error;
  }
  return error;
}

}  // namespace ks

/*
 * Turns the caller's request list into a series of offers on his terminal. ServeRequests reads the
 * list, checks the access and the file bases, cuts the list to the number served and hands it to a
 * RequestServer. That walks the bases, the files listed in each and the requests for each file; a
 * match goes through FindFile to Offer, which shows, checks, asks, sends and books. Booking is
 * given the session's own user record, so the limits of a later offer take the earlier downloads
 * into account.
 */
#include "door/filereq/serve_requests.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "common/host/extended_description.h"
#include "common/host/file_base_rec.h"
#include "common/host/host_update.h"
#include "common/host/safe_file_stem.h"
#include "common/platform/file.h"
#include "common/util/date_time.h"
#include "common/util/failure.h"
#include "common/util/file_name.h"
#include "common/util/record_file.h"
#include "common/util/text.h"
#include "door/filereq/download_limits.h"
#include "door/filereq/request_list.h"

namespace ks {

namespace {

constexpr char kLogKind = '+';
constexpr size_t kNameMax = 12;
constexpr size_t kTitleWidth = 40;
constexpr int kExtDescLinesMax = 9;

// A listed name that can only be a file of the base's own directory.
bool PlainListedName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  // Both kinds of slash and the colon count, because FindFile joins the name to a directory as it
  // stands.
  return name.find_first_of("/\\:") == std::string_view::npos;
}

// Whether `path` is a regular file reached without a symbolic link.
bool PlainFileAt(const platform::DriveMap& drives, const std::string& path) {
  // Opening serves only as the test; the handle is closed and the sender later gets the path.
  platform::File file;
  if (file.Open(drives, path, platform::OpenMode::kReadPlainFile) != 0) return false;
  file.Close();
  return true;
}

// Keeps the last two digits: 7 gives "07" and 123 gives "23".
std::string TwoDigits(int value) {
  return std::string(1, static_cast<char>('0' + value / 10 % 10)) +
         static_cast<char>('0' + value % 10);
}

// Pads a short title with blanks and cuts a long one, so the result is always 40 characters.
std::string PaddedTitle(std::string title) {
  title.resize(kTitleWidth, ' ');
  return title;
}

class RequestServer {
 public:
  // Keeps references to the session, its terminal and the sender, so they must outlive the server
  // and session.terminal must not be null. The requests are taken over by value.
  RequestServer(Session& session, const FileSender& send, std::vector<std::string> requests)
      : session_(session),
        terminal_(*session.terminal),
        send_(send),
        requests_(std::move(requests)),
        data_path_(session.host_config.Get(HostConfigRec::DataPath)) {}

  // Searches every base of `bases` the caller may see and download from;
  // whether any file was found.
  bool SearchAll(RecordFile& bases) {
    uint64_t count = 0;
    CheckDos(bases.Count(&count));
    const HostProfile& profile = session_.host_config.profile();
    for (uint64_t r = 0; r < count; ++r) {
      FileBaseRec base(profile);
      CheckDos(bases.Read(r, &base));
      if (session_.Passes(base.Get(FileBaseRec::SeeCondition)) &&
          session_.Passes(base.Get(FileBaseRec::DownloadCondition))) {
        SearchBase(base);
      }
    }
    return found_;
  }

 private:
  void SearchBase(const FileBaseRec& base);
  std::optional<std::string> FindFile(const FileBaseRec& base, const std::string& name);
  void Offer(const FileBaseRec& base, const FileListRec& file, const std::string& name,
             const std::string& path);
  void ShowExtended(const FileBaseRec& base, const FileListRec& file);
  std::string DateShown(const FileListRec& file);

  Session& session_;
  Terminal& terminal_;
  const FileSender& send_;
  const std::vector<std::string> requests_;
  const std::string data_path_;
  // Set as soon as a matching file is located on disk, before the limits and the question. A
  // refused or declined file therefore still counts as found, and the caller is not told that
  // nothing was.
  bool found_ = false;
};

// Offers the matching files of one base. A base whose stem, listing or record count rules it out
// is passed over silently, and SearchAll goes on with the next.
void RequestServer::SearchBase(const FileBaseRec& base) {
  const std::string stem = base.Get(FileBaseRec::ListingStem);
  // Must come before the stem is joined into the path of the listing, and of the .EXT file in
  // ShowExtended.
  if (!IsSafeFileStem(stem)) return;
  const bool in_download_dir =
      (base.Get(FileBaseRec::BaseFlags) & FileBaseRec::kListingInDownloadDir) != 0;
  const std::string dir = in_download_dir ? base.Get(FileBaseRec::DownloadDir) : data_path_;
  const HostProfile& profile = session_.host_config.profile();
  RecordFile listing(profile.file_list.size);
  // Any error on opening, not just a missing file, skips the base.
  if (listing.Open(session_.drives, dir + stem + ".DIR", platform::OpenMode::kRead) != 0) return;
  uint64_t count = 0;
  CheckDos(listing.Count(&count));
  if (count == 0) return;
  terminal_.WritePiped("\r|09\xFE |11Processing file request: |07");
  // Colour codes are stripped before padding; otherwise they would count towards the 40 columns.
  terminal_.WriteText(PaddedTitle(StripColorCodes(base.Get(FileBaseRec::BaseTitle))));
  for (uint64_t i = 0; i < count; ++i) {
    FileListRec file(profile);
    CheckDos(listing.Read(i, &file));
    std::string name = UpperCase(RemoveChar(file.Get(FileListRec::FileName), ' '));
    // Requests hold at most 12 characters, so names are cut to the same length. The cut name is
    // also the one looked up on disk.
    if (name.size() > kNameMax) name.resize(kNameMax);
    for (const std::string& request : requests_) {
      // The tests in memory come first, so the disk is searched only for files that match and may
      // be offered. There is no break after an offer: with the requests A.ZIP and *.ZIP, the file
      // A.ZIP is offered twice.
      if (request.empty() || !WildMatch(request, name) || !file.Offered()) continue;
      const std::optional<std::string> path = FindFile(base, name);
      if (!path) continue;
      found_ = true;
      terminal_.ClearScreen();
      Offer(base, file, name, *path);
      terminal_.ClearScreen();
    }
  }
  CheckDos(listing.Close());
}

// Gives the full path of the first copy found, which is the path handed to the sender.
std::optional<std::string> RequestServer::FindFile(const FileBaseRec& base,
                                                   const std::string& name) {
  if (!PlainListedName(name)) return std::nullopt;
  for (const auto& field : {FileBaseRec::UploadDir, FileBaseRec::DownloadDir}) {
    const std::string dir = base.Get(field);
    // An empty directory would leave the bare name as the path, which is not a place in this base.
    if (dir.empty()) continue;
    // Nothing is put between the two parts, so the directory fields must end in their separator.
    if (PlainFileAt(session_.drives, dir + name)) return dir + name;
  }
  return std::nullopt;
}

std::string RequestServer::DateShown(const FileListRec& file) {
  // Generations differ in how they store the date: where the layout has no DateText, its offset is
  // kAbsent and the text is made from the seconds.
  if (file.layout().DateText.offset != kAbsent) return file.DateText();
  const CivilDay day = DateOfSeconds(file.DateSeconds());
  // Month 3 and day 7 begin the text with "03/07/".
  return TwoDigits(day.month) + "/" + TwoDigits(day.day) + "/" + std::to_string(day.year);
}

void RequestServer::ShowExtended(const FileBaseRec& base, const FileListRec& file) {
  const int lines =
      std::clamp<int>(session_.setup.Get(SetupRec::ExtDescLines), 0, kExtDescLinesMax);
  const int32_t ref = file.Get(FileListRec::ExtendedRef);
  // A negative reference means that the file has no extended description; 0 is a valid one.
  if (ref < 0 || lines == 0) return;
  std::vector<std::string> text;
  if (session_.host_config.profile().extended_per_base) {
    const bool in_download_dir =
        (base.Get(FileBaseRec::BaseFlags) & FileBaseRec::kListingInDownloadDir) != 0;
    // The .EXT file lies beside the listing, so this choice must stay the same as the one in
    // SearchBase.
    const std::string dir = in_download_dir ? base.Get(FileBaseRec::DownloadDir) : data_path_;
    text =
        ReadExtFileDescription(session_.drives, dir + base.Get(FileBaseRec::ListingStem) + ".EXT",
                               ref, file.Get(FileListRec::ExtendedLength));
  } else {
    text = ReadExtendedDatDescription(session_.drives, data_path_, ref, lines);
  }
  // The .EXT reader is not told the line limit, so it is applied here for both sources.
  for (size_t n = 0; n < text.size() && n < static_cast<size_t>(lines); ++n) {
    // The first empty line ends the description, even if text follows it.
    if (text[n].empty()) break;
    terminal_.WritePiped("               |07");
    terminal_.WriteText(text[n] + "\r\n");
  }
}

// Takes one file from its display to its booking. Each early return comes before BookDownload, so
// a refused, declined or unsent file leaves the caller's counts and credits alone.
void RequestServer::Offer(const FileBaseRec& base, const FileListRec& file, const std::string& name,
                          const std::string& path) {
  const HostConfigRec& config = session_.host_config;
  const int64_t size = file.SizeInBytes();
  const int16_t cost = file.Get(FileListRec::CreditCost);
  terminal_.WritePiped(kFoundText);
  terminal_.WritePiped("|03File name   |08 : |15");
  terminal_.WriteText(name + "\r\n");
  // WithCommas is given 32 bits, so a size over 2147483647 is shown as that number. The limits
  // below work from the full size.
  terminal_.WritePiped("|03File size   |08 : |07" +
                       WithCommas(static_cast<int32_t>(std::min<int64_t>(size, INT32_MAX))) +
                       "|07 bytes\r\n");
  terminal_.WritePiped("|03File date   |08 : |07");
  terminal_.WriteText(DateShown(file) + "\r\n");
  if (config.Get(HostConfigRec::CreditSystemOn) != 0)
    terminal_.WritePiped("|03Credits     |08 : |07" + std::to_string(cost) + "\r\n");
  terminal_.WritePiped("|03Description |08 : |15");
  terminal_.WriteText(file.Get(FileListRec::Description) + "\r\n");
  ShowExtended(base, file);
  terminal_.WriteText("\r\n");

  const std::string logged = LoggableText(name);
  DownloadAsked asked;
  // Rounded down: 2053 bytes count as 2 KB and a file under 1024 bytes as 0.
  asked.kilobytes = size / 1024;
  asked.cost = cost;
  asked.passes_ratio_exempt = session_.Passes(config.Get(HostConfigRec::RatioExemptCondition));
  asked.passes_free_download = session_.Passes(config.Get(HostConfigRec::FreeDownloadCondition));
  const LimitRefusal refusal = CheckDownloadLimits(config, session_.host_user, asked);
  if (refusal != LimitRefusal::kNone) {
    terminal_.WritePiped(LimitRefusalText(refusal));
    // Indexed by the value of LimitRefusal, so the order must follow the enum. The empty first
    // entry stands in kNone's place.
    static constexpr std::string_view kReasons[] = {"", "the UL:DL ratio", "not enough credits",
                                                    "the daily download limit"};
    session_.Log(kLogKind, "    Refused " + logged + " - " +
                               std::string(kReasons[static_cast<int>(refusal)]));
    // SearchBase clears the screen as soon as this returns, so without the pause the caller could
    // not read the refusal.
    terminal_.PauseKey();
    return;
  }
  if (!session_.state.AutoUpload) {
    const char answer = terminal_.AskYesNo("Do you wish to receive this now", 'Y', 7, 9);
    terminal_.WriteText("\r\n");
    if (answer != 'Y') {
      session_.Log(kLogKind, "    Declined " + logged);
      return;
    }
  }
  // An empty sender counts as success and must not be called, since calling an empty std::function
  // throws.
  const bool sent = !send_ || send_(path);
  // The protocol switched the inactivity limit off; the next question
  // waits under it again.
  if (send_) terminal_.ResumeIdle();
  if (!sent) {
    session_.Log(kLogKind, "    Not sent " + logged);
    // With AutoUpload set there is no wait for a key, so the run goes on unattended.
    if (!session_.state.AutoUpload) terminal_.PauseKey();
    return;
  }
  BookedDownload booked;
  booked.caller = session_.state.UserNumber;
  booked.uploader = file.Get(FileListRec::UploaderNumber);
  // The same kilobytes and cost that passed the limits are booked, so check and charge agree.
  booked.kilobytes = asked.kilobytes;
  booked.cost = cost;
  booked.charge_caller = ChargesCaller(config, session_.host_user, asked.passes_free_download);
  // Gets pointers to the session's records so they can follow the booking; the next Offer checks
  // its limits against host_user.
  const int error = BookDownload(session_.drives, session_.setup.Get(SetupRec::RenegadePath),
                                 booked, &session_.host_config, &session_.host_user);
  session_.Log(kLogKind, "    Sent " + logged + " (" +
                             WithCommas(static_cast<int32_t>(std::min<int64_t>(size, INT32_MAX))) +
                             " bytes)");
  // The file has already gone out, so a failed booking is logged beside the "Sent" line and the
  // remaining offers go on.
  if (error != 0)
    session_.Log(
        '!', " Booking the download of " + logged + " failed: DOS error " + std::to_string(error));
}

// The request list, or nothing when it is missing or no plain file.
std::optional<std::string> ReadListFile(Session& session) {
  const std::string name =
      session.state.NodeWorkDir + session.setup.Get(SetupRec::PacketId) + ".REQ";
  platform::File file;
  const int error = file.Open(session.drives, name, platform::OpenMode::kReadPlainFile);
  // DOS errors: 2 is file not found, 3 path not found and 5 access denied. Any other error goes to
  // CheckDos.
  if (error == 2 || error == 3 || error == 5) return std::nullopt;
  CheckDos(error);
  uint64_t size = 0;
  CheckDos(file.Size(&size));
  // At most 1000 x 13 = 13000 bytes are held, however large the file is.
  std::string bytes(
      static_cast<size_t>(std::min<uint64_t>(size, kRequestRecordsMax * kRequestRecordSize)), '\0');
  CheckDos(file.ReadExactly(0, bytes.data(), bytes.size()));
  CheckDos(file.Close());
  return bytes;
}

}  // namespace

void ServeRequests(Session& session, const FileSender& send) {
  const std::optional<std::string> list = ReadListFile(session);
  // Returns before the screen is touched, so a caller without a list sees nothing.
  if (!list) return;
  Terminal& terminal = *session.terminal;
  terminal.ClearScreen();
  if (!session.Passes(session.setup.Get(SetupRec::FileRequestAcs))) {
    session.Log(kLogKind, "    Aborted - Does not have file request access.");
    terminal.WritePiped(kNoRequestAccessText);
    terminal.PauseKey();
    return;
  }
  const std::string data_path = session.host_config.Get(HostConfigRec::DataPath);
  RecordFile bases(session.host_config.profile().file_base.size);
  if (bases.Open(session.drives, data_path + "FBASES.DAT", platform::OpenMode::kRead) != 0) {
    session.Log('!', " Error opening " + data_path + "FBASES.DAT!");
    terminal.WritePiped(kNoFileBasesText);
    terminal.PauseKey();
    return;
  }
  std::vector<std::string> requests;
  for (std::string& request : ReadFileRequests(*list)) {
    // Empty records are dropped before counting, so they do not use up any of the requests served.
    if (!request.empty()) requests.push_back(std::move(request));
  }
  if (!requests.empty()) {
    session.Log(kLogKind, " Requested the following files:");
    for (const std::string& request : requests)
      session.Log(kLogKind, "    " + LoggableText(request));
  }
  // The reader was told how many requests the door serves.
  const size_t served =
      std::min<size_t>(requests.size(), session.setup.Get(SetupRec::MaxFileRequests));
  // The surplus has to be logged before resize discards it. With 3 requests and a maximum of 1,
  // the second and third are logged as refused.
  for (size_t n = served; n < requests.size(); ++n) {
    session.Log(kLogKind, "    Refused " + LoggableText(requests[n]) + " - more than " +
                              std::to_string(served) + " file requests");
  }
  requests.resize(served);
  bool found = false;
  // With a maximum of 0 no base is searched, found stays false and the caller gets the message
  // below.
  if (!requests.empty()) {
    RequestServer server(session, send, std::move(requests));
    found = server.SearchAll(bases);
  }
  if (!found) {
    terminal.WritePiped("|03  Sorry ");
    terminal.WriteText(session.host_user.Get(HostUserRec::Name));
    terminal.WritePiped(", the requested file(s) were no found.\r\n\r\n");
    terminal.PauseKey();
  }
  CheckDos(bases.Close());
}

}  // namespace ks

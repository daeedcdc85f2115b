/*
 * Drives ServeRequests from end to end: FileBaseRig supplies bases, a request list, a keyboard and
 * a session, and the tests read back the screen, the log and the records on disk. The order within
 * a test matters: settings and bases are filled in before Start, the requests and keys are put in
 * place before the call, and records needed for comparison are read before it. SendLog stands in
 * for the transfer, while an empty sender makes the session a local one. Keys left unread show
 * whether the code paused.
 */
#include "door/filereq/serve_requests.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "door/filereq/download_limits.h"
#include "tests/fixture/file_base_fixture.h"
#include "tests/fixture/host_generations.h"

namespace ks {
namespace {

using fixture::BbsFixture;
using fixture::FileBase;
using fixture::FileBaseRig;
using fixture::ListedFile;

// Both repeat literals from serve_requests.cc, so a change of wording there has to be made here
// too.
constexpr std::string_view kQuestion = "Do you wish to receive this now";
constexpr std::string_view kNotFound = "the requested file(s) were no found.";

// The content is filler that gives the file its size; the size drives the KB counts and the text
// shown.
ListedFile File(std::string name, size_t size, int16_t cost = 0) {
  ListedFile file;
  file.name = std::move(name);
  file.bytes = std::string(size, 'x');
  file.cost = cost;
  return file;
}

// Records the paths it is asked to send; answers `arrives`.
struct SendLog {
  bool arrives = true;
  std::vector<std::string> paths;
  // The lambda holds a pointer to this log, so the log must stay in place for as long as the
  // sender is used.
  FileSender Sender() {
    return [this](const std::string& path) {
      paths.push_back(path);
      return arrives;
    };
  }
};

// Each key a moment after the one before: a prompt throws away what was
// typed before it.
void PressEach(FileBaseRig& rig, std::string_view keys) {
  for (const char key : keys) rig.keyboard_.Press(std::string(1, key), 100);
}

class ServeRequestsTest : public ::testing::TestWithParam<HostGeneration> {};

// *.ZIP over three bases, one the caller may not see; a file in two bases;
// a file that is not validated. Every offer has its own question; each
// accepted file is booked in USERS.DAT (caller and uploader), HISTORY.DAT
// and RENEGADE.DAT, in every generation's layout.
TEST_P(ServeRequestsTest, EveryMatchOfEveryVisibleBaseIsOfferedAndBooked) {
  FileBaseRig rig(GetParam());
  HostConfigRec& config = rig.bbs_.config();
  config.Set(HostConfigRec::CreditSystemOn, 1);
  config.Set(HostConfigRec::UploaderCreditOn, 1);
  config.Set(HostConfigRec::UploaderCredit, 250);  // 2 credits per cost unit
  config.Set(HostConfigRec::RatioChecksOn, 1);
  config.Set(HostConfigRec::DailyLimitsOn, 1);
  // Matches *.ZIP and lies on disk like the others, so its status alone keeps it out.
  ListedFile hidden = File("HIDDEN.ZIP", 10);
  hidden.status = FileListRec::kNotValidated;
  // 2053 bytes are 2 KB when rounded down, and shown with a comma as 2,053.
  ListedFile first = File("A.ZIP", 2053, 3);
  first.extended = {"Extended line one", "Extended line two"};
  // The third base closes its SeeCondition and the fourth its DownloadCondition, so each condition
  // must be enough by itself to keep a base out.
  rig.bases_ = {
      {"|09Utilities", "UTILS", {first, File("README.TXT", 10), hidden}, "", ""},
      {"Games", "GAMES", {File("A.ZIP", 1100, 1), File("B.ZIP", 5000, 2)}, "", ""},
      {"Sysop only", "SYSOP", {File("C.ZIP", 10)}, "s255", ""},
      {"No downloads", "NODL", {File("D.ZIP", 10)}, "", "s255"},
  };
  rig.Start();
  // Lower case on purpose: the request has to be upper-cased to match, and the log shows it as
  // *.ZIP.
  rig.PutRequests({"*.zip"});
  // One key for each of the three expected questions, in both cases of the letter.
  PressEach(rig, "yYy");
  // Read before the call, because the checks below compare differences and not fixed totals.
  const HostUserRec caller = rig.DiskUser(BbsFixture::kCaller);
  const HostUserRec uploader = rig.DiskUser(BbsFixture::kOtherUser);
  const HistoryRec today = rig.Today();

  // The empty sender makes this a local session, so accepted files are booked without a transfer.
  ServeRequests(rig.session_, {});

  const std::string& screen = rig.Screen();
  // A.ZIP from the first base, then A.ZIP and B.ZIP from the second.
  EXPECT_EQ(FileBaseRig::Count(screen, kQuestion), 3u) << screen;
  EXPECT_EQ(FileBaseRig::Count(screen, "File name    : A.ZIP"), 2u);
  EXPECT_EQ(FileBaseRig::Count(screen, "File name    : B.ZIP"), 1u);
  EXPECT_EQ(FileBaseRig::Count(screen, "File size    : 2,053 bytes"), 1u);
  EXPECT_EQ(FileBaseRig::Count(screen, "Credits      : 3"), 1u);
  EXPECT_EQ(FileBaseRig::Count(screen, "               Extended line two\r\n"), 1u);
  // The two blanks after the title show that it was padded, and the match fails if its colour code
  // is printed.
  EXPECT_EQ(FileBaseRig::Count(screen, "Processing file request: Utilities  "), 1u);
  for (const char* never : {"HIDDEN", "C.ZIP", "D.ZIP", "Sysop only", "No downloads"})
    EXPECT_EQ(screen.find(never), std::string::npos) << never;
  EXPECT_EQ(screen.find(kNotFound), std::string::npos);
  // Each file is rounded down separately: 2 + 1 + 4 = 7 KB.
  const int64_t kb = 2053 / 1024 + 1100 / 1024 + 5000 / 1024;
  const HostUserRec caller_after = rig.DiskUser(BbsFixture::kCaller);
  EXPECT_EQ(caller_after.Get(HostUserRec::FilesDownloaded),
            caller.Get(HostUserRec::FilesDownloaded) + 3);
  EXPECT_EQ(caller_after.Get(HostUserRec::FilesDownloadedToday),
            caller.Get(HostUserRec::FilesDownloadedToday) + 3);
  EXPECT_EQ(caller_after.Get(HostUserRec::KbDownloaded),
            caller.Get(HostUserRec::KbDownloaded) + kb);
  EXPECT_EQ(caller_after.Get(HostUserRec::KbDownloadedToday),
            caller.Get(HostUserRec::KbDownloadedToday) + kb);
  // The costs 3 + 1 + 2 are added to Debit, and Credit stays as it was.
  EXPECT_EQ(caller_after.Get(HostUserRec::Debit), caller.Get(HostUserRec::Debit) + 6);
  EXPECT_EQ(caller_after.Get(HostUserRec::Credit), caller.Get(HostUserRec::Credit));
  // The session's copy must equal the record on disk, since the next limit check reads the copy.
  EXPECT_EQ(caller_after, rig.session_.host_user);
  // 6 cost units at 2 credits each give the uploader 12.
  EXPECT_EQ(rig.DiskUser(BbsFixture::kOtherUser).Get(HostUserRec::Credit),
            uploader.Get(HostUserRec::Credit) + 2 * 6);
  const HistoryRec today_after = rig.Today();
  EXPECT_EQ(today_after.Get(HistoryRec::Downloads), today.Get(HistoryRec::Downloads) + 3);
  EXPECT_EQ(today_after.Get(HistoryRec::DownloadKb), today.Get(HistoryRec::DownloadKb) + kb);
  // 77 is the total the fixture starts with.
  EXPECT_EQ(rig.DiskConfig().Get(HostConfigRec::TotalDownloads), 77 + 3);

  const std::string log = rig.LogText();
  EXPECT_NE(log.find(" Requested the following files:"), std::string::npos) << log;
  EXPECT_NE(log.find("    *.ZIP"), std::string::npos);
  EXPECT_EQ(FileBaseRig::Count(log, "    Sent A.ZIP"), 2u);
}

INSTANTIATE_TEST_SUITE_P(Generations, ServeRequestsTest, fixture::EveryGeneration(),
                         fixture::GenerationName());

// What must never be offered, each alone: the listing's status bits, names
// that lead out of the base's directory, a link to a file outside it, a
// listed file that is not there.
TEST(ServeRequestsRefusalTest, FilesThatMayNotGoOutAreNotFound) {
  struct Case {
    const char* what;
    ListedFile file;
    std::string request;
  };
  ListedFile offline = File("OFF.ZIP", 10);
  offline.status = FileListRec::kOffline;
  ListedFile unvalidated = File("NEW.ZIP", 10);
  unvalidated.status = FileListRec::kNotValidated;
  ListedFile resume = File("PART.ZIP", 10);
  resume.status = FileListRec::kResumeLater;
  // Only listed, not created under that name, so the refusal has to deal with the name from the
  // listing.
  ListedFile up = File("../SECRET.TXT", 0);
  up.on_disk = false;
  ListedFile dos_up = File("..\\SECRET.TXT", 0);
  dos_up.on_disk = false;
  // The rig does not create this one, because the loop below puts a symbolic link in its place.
  ListedFile link = File("LINK.TXT", 0);
  link.on_disk = false;
  ListedFile missing = File("GONE.ZIP", 10);
  missing.on_disk = false;
  const Case cases[] = {
      {"status 01h", unvalidated, "NEW.ZIP"},
      {"status 02h", offline, "OFF.ZIP"},
      {"status 04h", resume, "PART.ZIP"},
      {"a parent directory", up, "../SECRET.TXT"},
      {"a DOS parent", dos_up, "..\\SECRET.TXT"},
      {"a link outside", link, "*.TXT"},
      {"not on disk", missing, "*.*"},
  };
  for (const Case& c : cases) {
    // A fresh rig for each case, so that one listed file alone decides the result.
    FileBaseRig rig;
    rig.bases_ = {{"Files", "FILES", {c.file}, "", ""}};
    rig.Start();
    // The link needs a real target; with a dangling link the case would pass merely because
    // nothing could be opened.
    const std::string secret = rig.bbs_.root() + "/files/SECRET.TXT";
    CheckDos(platform::WriteWholeFile({}, secret, "secret"));
    // The link is present in every case but listed in just one. Requests are matched against the
    // listing, not the directory, so *.* must not bring it up.
    std::filesystem::create_symlink(secret, rig.FilesDir(rig.bases_[0]) + "LINK.TXT");
    rig.PutRequests({c.request});
    // Covers a wrongly made offer, which "y" would accept, as well as the pause after the message.
    PressEach(rig, "y\r");
    SendLog sent;
    ServeRequests(rig.session_, sent.Sender());
    EXPECT_NE(rig.Screen().find(kNotFound), std::string::npos) << c.what << rig.Screen();
    EXPECT_TRUE(sent.paths.empty()) << c.what;
    // An unchanged total shows that nothing was booked.
    EXPECT_EQ(rig.DiskConfig().Get(HostConfigRec::TotalDownloads), 77) << c.what;
  }
}

// Answers and outcomes of one offered file on a remote line.
TEST(ServeRequestsAnswerTest, OnlyASentOrLocalFileIsBooked) {
  struct Case {
    const char* what;
    // False passes an empty sender, as in a local session.
    bool remote;
    bool arrives;
    bool auto_upload;
    std::string keys;  // the answer and, after it, a key a pause would take
    // Calls of the sender, counted whether or not the file arrived.
    size_t sends;
    int booked;
    // Whether the code waited for a key after the outcome, which takes the Z.
    bool paused;
  };
  const Case cases[] = {
      {"No: nothing sent, nothing booked, no pause", true, true, false, "nZ", 0, 0, false},
      {"Enter is Yes", true, true, false, "\rZ", 1, 1, false},
      {"a failed transfer: not booked, a pause", true, false, false, "yZ", 1, 0, true},
      {"a failed transfer in /U: no pause", true, false, true, "Z", 1, 0, false},
      {"/U asks nothing", true, true, true, "Z", 1, 1, false},
      {"a local session books without a transfer", false, true, false, "yZ", 0, 1, false},
  };
  for (const Case& c : cases) {
    FileBaseRig rig;
    rig.bases_ = {{"Files", "FILES", {File("KOVASEND.ZIP", 3000)}, "", ""}};
    rig.Start(c.auto_upload);
    rig.PutRequests({"KOVASEND.ZIP"});
    PressEach(rig, c.keys);
    SendLog sent;
    sent.arrives = c.arrives;
    ServeRequests(rig.session_, c.remote ? sent.Sender() : FileSender());
    EXPECT_EQ(sent.paths.size(), c.sends) << c.what;
    if (!sent.paths.empty()) {
      // The sender must get the full path in the base's directory, not the bare name.
      EXPECT_EQ(sent.paths[0], rig.FilesDir(rig.bases_[0]) + "KOVASEND.ZIP") << c.what;
    }
    EXPECT_EQ(rig.DiskConfig().Get(HostConfigRec::TotalDownloads), 77 + c.booked) << c.what;
    // The fixture's own record still has the starting count, so the one on disk must be ahead by
    // the number booked.
    EXPECT_EQ(rig.DiskUser(BbsFixture::kCaller).Get(HostUserRec::FilesDownloaded),
              rig.bbs_.user(BbsFixture::kCaller).Get(HostUserRec::FilesDownloaded) + c.booked)
        << c.what;
    EXPECT_EQ(FileBaseRig::Count(rig.Screen(), kQuestion), c.auto_upload ? 0u : 1u) << c.what;
    // A pause would have taken the Z, so finding it still in the keyboard means there was none.
    // Both sides are bools, which lets one line check both outcomes.
    EXPECT_EQ(rig.keyboard_.ReadKey(1000) == 'Z', !c.paused) << c.what;
  }
}

// A refused download shows its own text, pauses, and books nothing.
TEST(ServeRequestsLimitTest, ARefusalIsShownAndNothingIsSent) {
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas capture nothing. It runs before
    // Start, so that the session begins with the changed records.
    void (*change)(BbsFixture&);
    std::string_view text;
  };
  const Case cases[] = {
      {"ratio",
       [](BbsFixture& b) {
         b.config().Set(HostConfigRec::RatioChecksOn, 1);
         // Without uploads the allowance is 100 x 0 = 0 KB, and the 2 KB file is refused.
         b.user(BbsFixture::kCaller).Set(HostUserRec::KbUploaded, 0);
       },
       "Sorry, downloading this file would exceed your UL:DL ratio.\r\n"},
      {"credit",
       [](BbsFixture& b) {
         b.config().Set(HostConfigRec::CreditSystemOn, 1);
         // The file costs 5, which an empty credit cannot cover.
         b.user(BbsFixture::kCaller).Set(HostUserRec::Credit, 0);
       },
       "Sorry, you do not have enough credits to download this file.\r\n"},
      {"daily",
       [](BbsFixture& b) {
         b.config().Set(HostConfigRec::DailyLimitsOn, 1);
         // Equal to the daily limit of 20 files, and reaching it is enough for a refusal.
         b.user(BbsFixture::kCaller).Set(HostUserRec::FilesDownloadedToday, 20);
       },
       "Sorry, downloading this file would exceed your download limit for today.\r\n"},
  };
  for (const Case& c : cases) {
    FileBaseRig rig;
    rig.bases_ = {{"Files", "FILES", {File("KOVASEND.ZIP", 3000, 5)}, "", ""}};
    c.change(rig.bbs_);
    rig.Start();
    rig.PutRequests({"KOVASEND.ZIP"});
    // Enter is for the pause after the refusal. If the question were asked after all, Enter would
    // accept it and the file would be sent.
    PressEach(rig, "\rZ");
    SendLog sent;
    ServeRequests(rig.session_, sent.Sender());
    EXPECT_NE(rig.Screen().find(c.text), std::string::npos) << c.what << rig.Screen();
    // The limits are checked before the question, so a refused file must not be asked about.
    EXPECT_EQ(rig.Screen().find(kQuestion), std::string::npos) << c.what;
    EXPECT_TRUE(sent.paths.empty()) << c.what;
    EXPECT_EQ(rig.keyboard_.ReadKey(1000), 'Z') << c.what;  // the pause took only Enter
    EXPECT_EQ(rig.DiskConfig().Get(HostConfigRec::TotalDownloads), 77) << c.what;
    EXPECT_NE(rig.LogText().find("    Refused KOVASEND.ZIP"), std::string::npos) << c.what;
  }
}

TEST(ServeRequestsCountTest, NoMoreThanMaxFileRequestsAreServed) {
  // 0 means that no request is served at all, and 1 cuts the list between the two files.
  for (const int max : {0, 1}) {
    FileBaseRig rig;
    rig.bbs_.setup().Set(SetupRec::MaxFileRequests, static_cast<uint8_t>(max));
    rig.bases_ = {{"Files", "FILES", {File("A.ZIP", 10), File("B.ZIP", 10)}, "", ""}};
    // Starts in /U mode, so A.ZIP is accepted without a question.
    rig.Start(true);
    rig.PutRequests({"A.ZIP", "B.ZIP"});
    // Needed for 0, where nothing is searched and the not-found message waits for a key.
    PressEach(rig, "\r");
    ServeRequests(rig.session_, {});
    // With 10-byte files and no question, the number booked equals the number of requests served.
    EXPECT_EQ(rig.DiskConfig().Get(HostConfigRec::TotalDownloads), 77 + max) << max;
    const std::string log = rig.LogText();
    EXPECT_NE(log.find("    Refused B.ZIP - more than " + std::to_string(max) + " file requests"),
              std::string::npos)
        << log;
    // Compares two bools: A.ZIP must be refused for 0 and must not be refused for 1.
    EXPECT_EQ(log.find("Refused A.ZIP") == std::string::npos, max == 1) << log;
  }
}

// EXTENDED.DAT with ExtDescLines 12 set: 9 lines a description are read,
// so the first file shows its own lines and none of the next one's. The
// listing's description holds up to 60 characters.
TEST(ServeRequestsTextTest, DescriptionsStayWithinTheirFile) {
  FileBaseRig rig;
  rig.bbs_.setup().Set(SetupRec::ExtDescLines, 12);
  ListedFile first = File("FIRST.ZIP", 10);
  // 60 characters with a distinct ending, so a description cut short would be noticed.
  first.description = std::string(58, 'd') + "EN";
  // Nine lines fill the first file's share completely, so a tenth line read would be the second
  // file's.
  for (int n = 1; n <= 9; ++n) first.extended.push_back("first " + std::to_string(n));
  ListedFile second = File("SECOND.ZIP", 10);
  second.extended = {"second 1"};
  rig.bases_ = {{"Files", "FILES", {first, second}, "", ""}};
  rig.Start();
  rig.PutRequests({"FIRST.ZIP"});
  // Declining is enough, because the description is shown before the question.
  PressEach(rig, "n");
  ServeRequests(rig.session_, {});
  const std::string& screen = rig.Screen();
  EXPECT_NE(screen.find("Description  : " + std::string(58, 'd') + "EN\r\n"), std::string::npos)
      << screen;
  EXPECT_NE(screen.find("               first 9\r\n"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("second 1"), std::string::npos) << screen;
}

TEST(ServeRequestsGateTest, NoAccessAndNoFileBasesEndWithTheirMessage) {
  {
    FileBaseRig rig;
    // A condition the caller does not meet, though the file itself could be offered.
    rig.bbs_.setup().Set(SetupRec::FileRequestAcs, "s255");
    rig.bases_ = {{"Files", "FILES", {File("A.ZIP", 10)}, "", ""}};
    rig.Start();
    rig.PutRequests({"A.ZIP"});
    PressEach(rig, "\r");
    ServeRequests(rig.session_, {});
    EXPECT_NE(rig.Screen().find("enough access level to request files.\r\n\r\n"), std::string::npos)
        << rig.Screen();
    EXPECT_NE(rig.LogText().find("    Aborted - Does not have file request access."),
              std::string::npos);
    EXPECT_EQ(rig.DiskConfig().Get(HostConfigRec::TotalDownloads), 77);
  }
  {
    FileBaseRig rig;
    rig.Start();
    // The request list exists and the access condition is left as it was, so the missing
    // FBASES.DAT is what stops the run.
    std::filesystem::remove(rig.bbs_.NativeDir("data") + "FBASES.DAT");
    rig.PutRequests({"A.ZIP"});
    PressEach(rig, "\r");
    ServeRequests(rig.session_, {});
    EXPECT_NE(rig.Screen().find("Error opening FBASES.DAT, please notify the sysop!"),
              std::string::npos);
    // The log gives the path as the host's record holds it, so RecordDir is used here and
    // NativeDir for the removal above.
    EXPECT_NE(rig.LogText().find(" Error opening " + rig.bbs_.RecordDir("data") + "FBASES.DAT!"),
              std::string::npos)
        << rig.LogText();
  }
  {
    FileBaseRig rig;  // no request list: nothing at all
    rig.Start();
    ServeRequests(rig.session_, {});
    // Not even the clearing of the screen may happen, since the return comes before it.
    EXPECT_EQ(rig.Screen(), "");
  }
}

}  // namespace
}  // namespace ks

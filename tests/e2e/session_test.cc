// Visits of a remote caller through the real door program, on a socket line,
// with the sysop's console on pipes: the menu, the password, the ends of a
// visit and the sysop's keys.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/doorfiles/door_users.h"
#include "common/host/host_load.h"
#include "common/util/date_time.h"
#include "tests/fixture/bbs_fixture.h"
#include "tests/fixture/message_fixture.h"
#include "tests/fixture/session_harness.h"
#include "tests/fixture/temp_dir.h"

namespace ks {
namespace {

using fixture::BbsFixture;
using fixture::SessionHarness;
using fixture::SessionOptions;

// The door shows this text wherever it waits for a key before going on; the tests answer it with
// "\r".
constexpr char kPause[] = "[Pause]";
// The prompt in normal mode. Expert mode has another one, "Main (?=Help): ", so a test that
// switches modes must wait for the right text.
constexpr char kPrompt[] = "Your selection, John Q: ";

// A file that cannot be opened reads as an empty string. A check that some text is absent from a
// log therefore also passes when there is no log; pair it with a check for text that must be
// there.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The search goes on one character after each match, so overlapping matches count too: "aa" occurs
// twice in "aaa".
size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

class SessionTest : public ::testing::Test {
 protected:
  // This runs before the test body, so a test can still change bbs_ until Start or GiveDoorRecord
  // writes the tree.
  SessionTest() { bbs_.SetRemote(1, 38400); }

  // Starts the door as a child process and returns while it runs. The form of `faketime` matters:
  // with a leading "@" the clock begins at that moment and runs on, without it the clock stands
  // still.
  void Start(std::vector<std::string> extra_args = {}, std::string faketime = "") {
    // After GiveDoorRecord the tree is not written again, so what the test put on disk since then
    // stays. For the same reason, settings changed in bbs_ after GiveDoorRecord do not reach the
    // disk through here.
    if (!written_) bbs_.WriteAll();
    for (const auto& [name, contents] : menu_files_)
      std::ofstream(bbs_.NativeDir("menus") + name, std::ios::binary) << contents;
    SessionOptions options;
    options.args = bbs_.DoorArguments();
    options.args.insert(options.args.end(), extra_args.begin(), extra_args.end());
    for (const auto& [name, value] : bbs_.Environment()) options.env[name] = value;
    // These come after the fixture's own settings, so an entry in env_ replaces one of the same
    // name.
    for (const auto& [name, value] : env_) options.env[name] = value;
    options.faketime = faketime;
    session_.Start(options);
  }

  // The door record the caller has from an earlier visit, changed by `change`.
  void GiveDoorRecord(const std::function<void(DoorUserRec&)>& change) {
    // The tree has to exist first, because the door's user file is opened inside it. The record is
    // found by the caller's real name, or created if he has none, then changed, saved and closed
    // before the door is started.
    bbs_.WriteAll();
    written_ = true;
    DoorUsers users;
    platform::DriveMap drives = bbs_.Drives();
    std::string door_path = bbs_.setup().Get(SetupRec::DoorPath);
    std::string real_name = bbs_.user(BbsFixture::kCaller).Get(HostUserRec::RealName);
    if (users.OpenAndFindUser(drives, door_path, real_name))
      users.CreateUser(bbs_.user(BbsFixture::kCaller), BbsFixture::kCaller, bbs_.setup());
    change(users.user());
    users.SaveUser();
    users.CloseUsers();
  }

  // Record n needs (n + 1) * kSize bytes in USERS.KS, so record 0 needs one whole record. With a
  // shorter file the result is built from an empty string instead of a partial record. Call it
  // after Wait, when the door has finished writing.
  DoorUserRec DoorRecord(uint16_t record) {
    std::string bytes = ReadFile(bbs_.NativeDir("door") + "USERS.KS");
    return DoorUserRec(bytes.size() >= (record + 1u) * DoorUserRec::kSize
                           ? bytes.substr(record * DoorUserRec::kSize, DoorUserRec::kSize)
                           : std::string());
  }

  std::string Log() { return ReadFile(bbs_.NativeDir("door") + "KOVASEND.LOG"); }

  // The password prompt throws away keys typed ahead of it, right after it is
  // written: answering before that would lose the answer.
  void AfterInputFlush() { EXPECT_TRUE(session_.WaitUntilWaitingForInput()); }

  // Into the menu: past the pause after the banner.
  void EnterMenu() {
    // A failed ASSERT leaves only this helper, not the test that called it; the test then goes on
    // and reports further failures of its own.
    ASSERT_TRUE(session_.WaitFor(kPause)) << session_.caller_output();
    session_.Send("\r");
    ASSERT_TRUE(session_.WaitFor(kPrompt)) << session_.caller_output();
  }

  // The order of these members matters: bbs_ is built from the path of dir_. Destruction runs
  // backwards, so session_ goes first and the directory last.
  fixture::TempDir dir_;
  BbsFixture bbs_{dir_.path()};
  // File name to contents; Start writes them into the menus directory, so they must be filled in
  // before it.
  std::map<std::string, std::string> menu_files_;
  bool written_ = false;                    // the tree is on disk; Start leaves it as it is
  std::map<std::string, std::string> env_;  // more settings for the door
  SessionHarness session_;
};

// No GiveDoorRecord here: the caller has no door record, so the door makes one and it becomes
// record 0.
TEST_F(SessionTest, NewCallerGetsRecordZeroAndLeavesWithQ) {
  menu_files_["KS_NUSER.HLP"] = "Welcome, new user!\r\n";
  Start({}, "@2026-12-22 10:00:00");
  ASSERT_TRUE(session_.WaitFor("Welcome, new user!"));
  // The help for new users comes before the banner.
  ASSERT_TRUE(session_.WaitFor("Kovasend"));
  EnterMenu();
  session_.Send("q");
  EXPECT_EQ(session_.Wait(), 0);
  // All bases would be new to a new caller, so the announcement is left out for him.
  EXPECT_EQ(session_.caller_output().find("Found new message bases"), std::string::npos);

  DoorUserRec user = DoorRecord(0);
  EXPECT_EQ(user.Get(DoorUserRec::RealName), "John Q Public");
  // Hotkeys are on in a fresh record, which is why the bare "q" above was enough without Enter.
  EXPECT_EQ(user.Get(DoorUserRec::Flags) & DoorUserRec::kHotkeys, DoorUserRec::kHotkeys);
  EXPECT_EQ(user.Get(DoorUserRec::LastVisit), SecondsOf(2026, 12, 22, 10, 0, 0));
  std::string log = Log();
  EXPECT_EQ(Count(log, " Exiting with errorlevel 0"), 1u) << log;
  EXPECT_NE(log.find(" Clearing temp directory"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(bbs_.NativeDir("temp") + "TEMPLOG.1"));
}

// The caller's record is made first and the bases are added afterwards, so that they are new to
// him. One is open to him and the other has a read condition he does not meet.
TEST_F(SessionTest, BaseAddedSinceTheLastVisitIsAnnouncedWhenReadable) {
  GiveDoorRecord([](DoorUserRec& user) { user.Set(DoorUserRec::LastVisit, 1000); });
  std::string data = bbs_.NativeDir("data");
  // The name carries the colour codes |09 and ^3, which must not reach the caller as text: he is
  // to see "General Chat".
  fixture::AddMessageBase(data, fixture::LocalBase("GENERAL", 5, "|09General ^3Chat"));
  MsgBaseRec hidden = fixture::LocalBase("SYSOP", 6, "Sysop Only");
  hidden.Set(MsgBaseRec::ReadCondition, "s255");
  fixture::AddMessageBase(data, hidden);
  Start();
  ASSERT_TRUE(session_.WaitFor("Found new message bases: ")) << session_.caller_output();
  ASSERT_TRUE(session_.WaitFor("   5 "));
  ASSERT_TRUE(session_.WaitFor("General Chat"));
  ASSERT_TRUE(session_.WaitFor("The above NEW message area(s) were found."));
  EnterMenu();
  session_.Send("q");
  EXPECT_EQ(session_.Wait(), 0);
  EXPECT_EQ(session_.caller_output().find("Sysop Only"), std::string::npos);
  // Both bases went into his selection file, unselected.
  std::string scan = ReadFile(bbs_.NativeDir("scan") + "0.SCN");
  // Each base takes three bytes that begin with its number: 05 00 00 for base 5 and 06 00 00 for
  // base 6, which is entered although it was not announced. The length 6 is needed because the
  // literal would otherwise end at its first zero byte.
  EXPECT_EQ(scan, std::string("\x05\x00\x00\x06\x00\x00", 6));
}

TEST_F(SessionTest, ThreeWrongPasswordsPutTheCallerOut) {
  GiveDoorRecord([](DoorUserRec& user) {
    user.Set(DoorUserRec::Password, "SECRET");
    user.Set(DoorUserRec::PasswordUsage, 1);
  });
  // A file left in the work directory shows whether this way out clears it; the hang-up key,
  // tested below, does not.
  std::filesystem::create_directories(bbs_.NativeDir("temp") + "1");
  std::ofstream(bbs_.NativeDir("temp") + "1/LEFTOVER.TXT") << "x";
  Start();
  ASSERT_TRUE(session_.WaitFor(kPause));
  session_.Send("\r");
  // Only the first two wrong answers are followed by an invitation to try again. The third ends
  // the visit, so it stands outside the loop.
  for (const char* answer : {"one\r", "two\r"}) {
    ASSERT_TRUE(session_.WaitFor("Password: "));
    AfterInputFlush();
    session_.Send(answer);
    ASSERT_TRUE(session_.WaitFor("Wrong!  Try again."));
  }
  ASSERT_TRUE(session_.WaitFor("Password: "));
  AfterInputFlush();
  // Taken in upper case this is SECREX, which differs from SECRET in the last letter alone, so the
  // whole word has to be compared.
  session_.Send("secreX\r");
  ASSERT_TRUE(session_.WaitFor("You have reached the maximum password attempts"));
  ASSERT_TRUE(session_.WaitFor(kPause));
  session_.Send("\r");
  EXPECT_EQ(session_.Wait(), 0);
  // The typed letters were echoed masked, never in clear.
  EXPECT_EQ(session_.caller_output().find("secreX"), std::string::npos);
  // Six stars for the six letters of the last answer; "one" and "two" give three each.
  EXPECT_NE(session_.caller_output().find("******"), std::string::npos);
  std::string log = Log();
  EXPECT_EQ(Count(log, " Invalid password"), 3u);
  EXPECT_EQ(Count(log, " Exiting with errorlevel 0"), 1u) << log;
  EXPECT_NE(log.find(" Maximum password attempts reached.  Kicked user out of door."),
            std::string::npos);
  // The stored password must not turn up in the log, not even beside the failed attempts.
  EXPECT_EQ(log.find("SECRET"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(bbs_.NativeDir("temp") + "1/LEFTOVER.TXT"));
}

TEST_F(SessionTest, RightPasswordOpensTheMenu) {
  // Usage 3 asks for the password on the way into the menu, just as usage 1 does in the test
  // above.
  GiveDoorRecord([](DoorUserRec& user) {
    user.Set(DoorUserRec::Password, "SECRET");
    user.Set(DoorUserRec::PasswordUsage, 3);
  });
  Start();
  ASSERT_TRUE(session_.WaitFor(kPause));
  session_.Send("\r");
  ASSERT_TRUE(session_.WaitFor("Password: "));
  AfterInputFlush();
  session_.Send("secret\r");  // typed in lower case, taken in upper case
  ASSERT_TRUE(session_.WaitFor(kPrompt)) << session_.caller_output();
  session_.Send("q");
  EXPECT_EQ(session_.Wait(), 0);
}

TEST_F(SessionTest, AutomaticModesShowNoMenuAndNoPassword) {
  // The password is set with the same usage that makes the door ask in
  // ThreeWrongPasswordsPutTheCallerOut, so its absence here is due to the options.
  GiveDoorRecord([](DoorUserRec& user) {
    user.Set(DoorUserRec::Password, "SECRET");
    user.Set(DoorUserRec::PasswordUsage, 1);
  });
  Start({"/U", "/D"});
  // The upload comes first, straight after the banner; the caller has
  // nothing to send and hangs up.
  ASSERT_TRUE(session_.WaitFor("Press <CTRL-X> several times to abort upload."))
      << session_.caller_output();
  session_.HangUp();
  EXPECT_EQ(session_.Wait(), 0);
  // These checks wait until the door has ended. Made earlier, they could pass merely because the
  // text had not arrived yet.
  EXPECT_EQ(session_.caller_output().find("Password"), std::string::npos);
  EXPECT_EQ(session_.caller_output().find(kPrompt), std::string::npos);
  EXPECT_EQ(session_.caller_output().find(kPause), std::string::npos);
}

TEST_F(SessionTest, ExpertModeTogglesAndIsSaved) {
  // With this file in the menus directory its text is shown as the menu, which gives the test a
  // line it can recognise.
  menu_files_["KS_MAIN.ASC"] = "*** MAIN MENU FILE ***\r\n";
  Start();
  ASSERT_TRUE(session_.WaitFor(kPause));
  session_.Send("\r");
  ASSERT_TRUE(session_.WaitFor("*** MAIN MENU FILE ***"));
  ASSERT_TRUE(session_.WaitFor(kPrompt));
  session_.Send("x");
  ASSERT_TRUE(session_.WaitFor("Expert mode ENABLED."));
  ASSERT_TRUE(session_.WaitFor(kPause));
  session_.Send("\r");
  ASSERT_TRUE(session_.WaitFor("Main (?=Help): "));
  // "?" shows the menu file, and no prompt follows it before the next key.
  session_.Send("?");
  ASSERT_TRUE(session_.WaitFor("*** MAIN MENU FILE ***"));
  session_.Send("z");  // does nothing; the prompt comes back
  ASSERT_TRUE(session_.WaitFor("Main (?=Help): "));
  // One prompt came before "?" and one after "z". A prompt straight after the menu file would make
  // three.
  EXPECT_EQ(Count(session_.caller_output(), "Main (?=Help): "), 2u);
  session_.Send("q");
  EXPECT_EQ(session_.Wait(), 0);
  EXPECT_EQ(DoorRecord(0).Get(DoorUserRec::Flags) & DoorUserRec::kExpert, DoorUserRec::kExpert);
}

TEST_F(SessionTest, EnterAloneWithoutHotkeysDoesNothing) {
  // Clearing all flags switches hotkeys off. The menu then takes a line, so the final "q" needs
  // its "\r".
  GiveDoorRecord([](DoorUserRec& user) { user.Set(DoorUserRec::Flags, 0); });
  Start();
  EnterMenu();
  session_.Send("\r");
  ASSERT_TRUE(session_.WaitFor(kPrompt));
  session_.Send("q\r");
  EXPECT_EQ(session_.Wait(), 0);
}

TEST_F(SessionTest, HangupKeyObeysAllowHangup) {
  // This has to come before Start, which writes the setup to disk.
  bbs_.setup().Set(SetupRec::AllowHangup, 0);
  Start();
  EnterMenu();
  session_.Send("g");
  ASSERT_TRUE(session_.WaitFor(kPrompt));
  session_.Send("q");
  EXPECT_EQ(session_.Wait(), 0);
  EXPECT_EQ(Log().find("dropping carrier"), std::string::npos);
}

// Leaving with "g" drops the line but keeps the work directory, unlike leaving with "q", which
// logs that the temp directory is cleared.
TEST_F(SessionTest, HangupLeavesTheWorkDirectory) {
  std::filesystem::create_directories(bbs_.NativeDir("temp") + "1");
  std::ofstream(bbs_.NativeDir("temp") + "1/KEEP.TXT") << "x";
  Start();
  EnterMenu();
  session_.Send("g");
  EXPECT_EQ(session_.Wait(), 0);
  std::string log = Log();
  EXPECT_NE(log.find(" User logged off; dropping carrier."), std::string::npos);
  EXPECT_EQ(log.find(" Clearing temp directory"), std::string::npos);
  EXPECT_EQ(Count(log, " Exiting with errorlevel 0"), 1u);
  EXPECT_TRUE(std::filesystem::exists(bbs_.NativeDir("temp") + "1/KEEP.TXT"));
}

// A lost line is an orderly end as well: exit code 0, a single exit line in the log, and the
// temporary log removed.
TEST_F(SessionTest, LostCarrierAtTheMenu) {
  Start();
  EnterMenu();
  session_.HangUp();
  EXPECT_EQ(session_.Wait(), 0);
  std::string log = Log();
  EXPECT_NE(log.find(" Carrier lost!"), std::string::npos) << log;
  EXPECT_EQ(Count(log, " Exiting with errorlevel 0"), 1u);
  EXPECT_FALSE(std::filesystem::exists(bbs_.NativeDir("temp") + "TEMPLOG.1"));
  EXPECT_TRUE(session_.WaitForLocal("* Lost Carrier!"));
}

TEST_F(SessionTest, InactivityEndsTheVisitAsTheSetupSays) {
  // Each round needs a fresh tree and a fresh session, because the fixture's own members serve one
  // visit. Action 1 only ends the visit, action 0 also hangs up.
  for (int action : {1, 0}) {
    SCOPED_TRACE(action);
    fixture::TempDir dir;
    BbsFixture bbs(dir.path());
    bbs.SetRemote(1, 38400);
    bbs.setup().Set(SetupRec::InactivityMinutes, 1);
    bbs.setup().Set(SetupRec::TimeoutAction, static_cast<uint8_t>(action));
    bbs.WriteAll();
    SessionHarness session;
    SessionOptions options;
    options.args = bbs.DoorArguments();
    for (const auto& [name, value] : bbs.Environment()) options.env[name] = value;
    // The clock runs 30 times as fast: the minute passes in two seconds.
    options.faketime = "+0 x30";
    session.Start(options);
    ASSERT_TRUE(session.WaitFor(kPause));
    session.Send("\r");
    ASSERT_TRUE(session.WaitFor(kPrompt));
    ASSERT_TRUE(session.WaitFor("* Keyboard inactivity timeout!", 30));
    EXPECT_EQ(session.Wait(), 0);
    std::string log = ReadFile(bbs.NativeDir("door") + "KOVASEND.LOG");
    // " User timeout!" begins both log lines. The line end in the first text is what keeps it from
    // matching the longer one.
    std::string expected = action ? " User timeout!\r\n" : " User timeout!  Hanging up.";
    EXPECT_NE(log.find(expected), std::string::npos) << log;
    // The warning bells came before the time-out.
    EXPECT_NE(session.caller_output().find('\a'), std::string::npos);
  }
}

TEST_F(SessionTest, ChatEndsAtSlashQAtTheStartOfALine) {
  Start();
  EnterMenu();
  // The literal is split because a hex escape takes every hex digit that follows: "\x1bc" would be
  // one character, not Escape and "c".
  session_.SendLocal(
      "\x1b"
      "c");  // Alt-C
  ASSERT_TRUE(session_.WaitFor("Chat mode engaged."))
      << session_.caller_output() << "\n---local---\n"
      << session_.local_output();
  // This "/Q" stands after an "x", so chat has to go on. The "/q" after Enter stands at the start
  // of a line and ends it, in lower case too.
  session_.Send("x/Q");
  session_.Send("\r");
  session_.Send("/q");
  ASSERT_TRUE(session_.WaitFor("Chat mode ended.")) << session_.caller_output();
  std::string plain = fixture::WithoutEscapes(session_.caller_output());
  std::string before_end = plain.substr(0, plain.find("Chat mode ended."));
  EXPECT_NE(before_end.find("x/Q"), std::string::npos) << before_end;
  session_.Send("q");
  EXPECT_EQ(session_.Wait(), 0);
}

TEST_F(SessionTest, TakingTimeBelowZeroEndsTheVisitAtTheNextKeyWait) {
  bbs_.SetSecondsLeft(180);
  Start();
  EnterMenu();
  session_.SendLocal("\x1b-");  // Alt-minus: 3 minutes left become 0
  ASSERT_TRUE(session_.WaitFor("* Daily time limit has been exceeded!"))
      << session_.caller_output();
  EXPECT_EQ(session_.Wait(), 0);
  // The record is read back from disk, to show that the door saved the remaining time and that it
  // stopped at 0.
  HostUserRec user = LoadHostUser(bbs_.Drives(), bbs_.config(), BbsFixture::kCaller).user;
  EXPECT_EQ(user.Get(HostUserRec::TimeLeftToday), 0);
}

TEST_F(SessionTest, ChatWrapLeavesAWordFarFromTheEndOnTheLine) {
  Start();
  EnterMenu();
  session_.SendLocal(
      "\x1b"
      "c");
  ASSERT_TRUE(session_.WaitFor("Chat mode engaged."));
  // 79 characters whose last blank lies 25 from the end: nothing is carried.
  std::string line = std::string(53, 'a') + " " + std::string(25, 'b');
  // 53 + 1 + 25 makes 79 characters. A carried word would be erased with "\b \b" and written again
  // on the next line; here the line just breaks after the last "b".
  session_.Send(line);
  session_.Send("zz");
  // Waiting for the echo makes sure both letters were handled as chat before the sysop's key ends
  // it.
  ASSERT_TRUE(session_.WaitFor("zz"));
  session_.SendLocal(
      "\x1b"
      "c");
  ASSERT_TRUE(session_.WaitFor("Chat mode ended."));
  std::string out = fixture::WithoutEscapes(session_.caller_output());
  EXPECT_NE(out.find(std::string(25, 'b') + "\r\nzz"), std::string::npos) << out;
  EXPECT_EQ(out.find("\b \b"), std::string::npos);
  session_.Send("q");
  EXPECT_EQ(session_.Wait(), 0);
}

}  // namespace
}  // namespace ks

namespace ks {
namespace {

TEST_F(SessionTest, LogHeaderCarriesTheNodeAndTheDate) {
  bbs_.SetNode(2);
  // The clock stands still at that moment.
  Start({}, "1997-01-05 08:04:09");
  EnterMenu();
  session_.Send("q");
  EXPECT_EQ(session_.Wait(), 0);
  std::string log = Log();
  size_t header_end = log.find("\r\n");
  ASSERT_NE(header_end, std::string::npos);
  EXPECT_TRUE(log.substr(0, header_end).ends_with("(Node 2) - Sun 5 Jan 1997")) << log;
  // The 2 skips the line end of the header, and 36 is the length of the expected text. The exact
  // time can be compared because the clock does not move.
  EXPECT_EQ(log.substr(header_end + 2, 36), "~ 08:04:09 Running with SHARE under ") << log;
}

TEST_F(SessionTest, SysopShellRunsAndTheScreenComesBack) {
  // The command line is split at blanks, so this path must not contain one.
  std::string marker = dir_.path() + "SHELL.RAN";
  // The shell's command line is split at blanks like any other.
  env_["COMSPEC"] = "/bin/touch " + marker;
  Start();
  EnterMenu();
  session_.SendLocal("\x1bj");  // Alt-J
  // The caller sees this once the shell has returned, so the marker file must exist by then.
  ASSERT_TRUE(session_.WaitFor("Thank you for waiting.")) << session_.caller_output();
  EXPECT_TRUE(std::filesystem::exists(marker));
  session_.Send("q");
  EXPECT_EQ(session_.Wait(), 0);
}

}  // namespace
}  // namespace ks

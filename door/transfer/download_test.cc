/*
 * Runs the whole download flow against a scratch BBS and checks what it leaves behind: screen
 * text, log, packet file, lastread pointer, e-mail and stored packet counters. DownloadBench sets
 * up a QWK caller, and BlueWaveDownload turns him into a Blue Wave caller with a saved door
 * record. A test changes settings first, then calls Open, then queues the keys with Keys, and only
 * then calls Download, which reads those keys from the simulated keyboard. Tests that loop over
 * cases build a new bench for each, so that no pointer, file or screen text carries over.
 */
#include "door/transfer/download.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/host/msg_header_rec.h"
#include "common/platform/directory.h"
#include "common/platform/file.h"
#include "common/util/date_time.h"
#include "door/bluewave/bw_mix_rec.h"
#include "door/terminal/program_end.h"
#include "tests/fixture/bw_packet.h"
#include "tests/fixture/scan_rig.h"
#include "tests/fixture/transfer_fixture.h"

namespace ks {
namespace {

using fixture::FixtureMessage;

// The lastread pointer lies between the two posting times (1000 < 2000 < 5000), so just the newer
// message is due. After a counted download the pointer reads 5000, otherwise it still reads 2000.
constexpr int32_t kOld = 1000;
constexpr int32_t kNew = 5000;
constexpr int32_t kLastRead = 2000;
// A key a second after the previous one: after the flush before each prompt.
constexpr int64_t kLater = 1000;

// A local QWK caller with one base (one old and one new message) and one
// e-mail to him.
struct DownloadBench {
  // NukeEmail is on so that a counted download shows in the mail base as well as in the pointer.
  // The directory made at the end, "temp" + "1", is the work directory in which the tests later
  // look for leftover packet files.
  DownloadBench() {
    rig.door_user().Set(DoorUserRec::UseQwk, 1);
    rig.door_user().Set(DoorUserRec::NukeEmail, 1);
    rig.AddBase(fixture::LocalBase("GEN", 7, "General"));
    FixtureMessage old_message;
    old_message.posted_at = kOld;
    rig.Post("GEN", old_message);
    FixtureMessage new_message;
    new_message.posted_at = kNew;
    rig.Post("GEN", new_message);
    rig.SetLastRead("GEN", kLastRead);
    FixtureMessage mail;
    mail.from = "Mary Smith";
    mail.to = "Johnny Public";
    mail.to_user = fixture::BbsFixture::kCaller;
    rig.Mail(mail);
    platform::MakeDirectory({}, rig.bbs().NativeDir("temp") + "1");
  }

  // WaitingMail is set on the opened session, because the download works on that record; one
  // waiting e-mail lets a test see the count fall to 0.
  void Open() {
    rig.Open();
    rig.session().host_user.Set(HostUserRec::WaitingMail, 1);
  }
  // Enter at the bundling prompt, then `choice` on the download screen,
  // then `more`.
  void Keys(std::string_view choice, std::string_view more = "") {
    rig.keyboard.Press("\r", kLater);
    rig.keyboard.Press(choice, kLater);
    // An empty `more` queues nothing, which leaves later prompts without a key.
    if (!more.empty()) rig.keyboard.Press(more, kLater);
  }

  std::string Down(std::string_view name) {
    return rig.bbs().NativeDir("down") + std::string(name);
  }
  // Reads the file on disk rather than the session, so it proves that the pointer was saved. The
  // caller's entry is the second record, one kSize into GEN.SCN; with a missing or shorter file
  // substr throws and the test fails.
  int32_t LastRead() {
    std::string bytes;
    platform::ReadWholeFile({}, rig.msg_dir() + "GEN.SCN", &bytes);
    return HostScanRec(bytes.substr(HostScanRec::kSize, HostScanRec::kSize))
        .Get(HostScanRec::LastRead);
  }
  // A deleted e-mail stays in the base with its kDeleted bit set, so it is still found at index 0.
  bool MailDeleted() {
    std::vector<fixture::StoredMessage> mail = fixture::ReadMessages(rig.msg_dir(), "EMAIL");
    return (mail.at(0).header.Get(MsgHeaderRec::StatusBits) & MsgHeaderRec::kDeleted) != 0;
  }
  const std::string& Screen() { return rig.view.text(); }

  fixture::ScanRig rig;
};

// The bench is a base class, so TEST_F bodies call Open, Keys and the rest directly, each on a
// fresh bench.
class DownloadTest : public ::testing::Test, public DownloadBench {};

TEST_F(DownloadTest, LocalPacketTakesTheFirstFreeNameAndCountsAsDelivered) {
  // With .QWK and .QW1 taken, the next name to try is .QW2.
  platform::WriteWholeFile({}, Down("KOVABBS.QWK"), "old");
  platform::WriteWholeFile({}, Down("KOVABBS.QW1"), "old");
  Open();
  Keys("\r");
  Download(rig.session());

  EXPECT_NE(Screen().find("File Name: KOVABBS.QW2"), std::string::npos) << Screen();
  // A local session has line speed 0, for which the estimate is 0 whatever the packet's size.
  EXPECT_NE(Screen().find("Est. Time: 0:00"), std::string::npos);
  EXPECT_NE(Screen().find("Nuking email/netmail"), std::string::npos);
  std::string old;
  platform::ReadWholeFile({}, Down("KOVABBS.QWK"), &old);
  // The packet that was there before must not be touched while a free name is left.
  EXPECT_EQ(old, "old");
  // A real archive, with the packet's files in it.
  fixture::TempDir unpacked;
  fixture::UnzipInto(Down("KOVABBS.QW2"), unpacked.path());
  EXPECT_TRUE(platform::RegularFileExists({}, unpacked.path() + "MESSAGES.DAT"));
  EXPECT_TRUE(platform::RegularFileExists({}, unpacked.path() + "CONTROL.DAT"));
  EXPECT_EQ(LastRead(), kNew);
  EXPECT_TRUE(MailDeleted());
  // The one waiting e-mail was deleted: 1 - 1 = 0.
  EXPECT_EQ(rig.session().host_user.Get(HostUserRec::WaitingMail), 0);
  // The packet's own files went from the work directory.
  const std::string work = rig.bbs().NativeDir("temp") + "1/";
  EXPECT_FALSE(platform::RegularFileExists({}, work + "MESSAGES.DAT"));
  EXPECT_FALSE(platform::RegularFileExists({}, work + "CONTROL.DAT"));
  const std::string log = rig.LogText();
  EXPECT_NE(log.find(" Packet: KOVABBS.QW2"), std::string::npos) << log;
  EXPECT_NE(log.find(" 0:00 minute(s)"), std::string::npos);
}

TEST_F(DownloadTest, WhenAllTenNamesExistTheQwkIsReplacedNotAddedTo) {
  // An archive that already holds a file the new packet must not carry on.
  fixture::TempDir stale;
  platform::WriteWholeFile({}, stale.path() + "STALE.TXT", "stale");
  // A real archive is needed here: an archiver that finds one under the packet's name may add to
  // it, and STALE.TXT would then turn up in the new packet.
  fixture::ZipFiles(stale.path(), Down("KOVABBS.QWK"), {"STALE.TXT"});
  // Together with .QWK these nine files, .QW1 to .QW9, use up the ten names.
  for (char c = '1'; c <= '9'; ++c)
    platform::WriteWholeFile({}, Down(std::string("KOVABBS.QW") + c), "old");
  Open();
  Keys("\r");
  Download(rig.session());

  EXPECT_NE(Screen().find("File Name: KOVABBS.QWK"), std::string::npos) << Screen();
  fixture::TempDir unpacked;
  fixture::UnzipInto(Down("KOVABBS.QWK"), unpacked.path());
  EXPECT_TRUE(platform::RegularFileExists({}, unpacked.path() + "MESSAGES.DAT"));
  EXPECT_FALSE(platform::RegularFileExists({}, unpacked.path() + "STALE.TXT"));
}

TEST_F(DownloadTest, AbortAsksWhetherToCountTheDownloadAnyway) {
  struct Case {
    const char* answer;
    int32_t last_read;
  };
  // Yes counts the download as made: pointers moved, the packet's e-mail
  // deleted; No changes nothing.
  for (const Case& c : {Case{"y", kNew}, Case{"n", kLastRead}}) {
    SCOPED_TRACE(c.answer);
    DownloadBench test;
    test.Open();
    test.Keys("a", c.answer);
    Download(test.rig.session());
    // Holds for the answer "y" too: the prompt prints its default, No, before the key is read.
    EXPECT_NE(test.Screen().find("Update lastread pointers anyway? No"), std::string::npos);
    EXPECT_EQ(test.LastRead(), c.last_read);
    // The expected pointer also tells whether the case counts as a download, so one column drives
    // the checks on mail, screen and log.
    const bool counted = c.last_read == kNew;
    EXPECT_EQ(test.MailDeleted(), counted);
    EXPECT_EQ(test.Screen().find("Nuking email/netmail") != std::string::npos, counted);
    const std::string log = test.rig.LogText();
    EXPECT_NE(log.find(" Download session aborted!"), std::string::npos);
    EXPECT_EQ(log.find(" Lastread pointers NOT updated") != std::string::npos,
              c.last_read == kLastRead);
  }
}

// L logs off without a countdown. C logs off when the countdown runs out or Enter cuts it short,
// and Escape keeps the caller in the door.
TEST_F(DownloadTest, LogoffChoicesEndTheDoorUnlessEscapeStopsTheCountdown) {
  struct Case {
    const char* choice;
    const char* during_countdown;  // typed 3 seconds into it
    bool logs_off;
  };
  for (const Case& c : {Case{"l", "", true}, Case{"c", "", true}, Case{"c", "\r", true},
                        Case{"c", "\x1b", false}}) {
    SCOPED_TRACE(std::string(c.choice) + " " + c.during_countdown);
    DownloadBench test;
    test.Open();
    test.Keys(c.choice);
    // Pressing only when there is a key leaves the second case to run the countdown to its end.
    if (*c.during_countdown != 0) test.rig.keyboard.Press(c.during_countdown, 3000);
    bool ended = false;
    // A logoff leaves Download as a ProgramEnd exception instead of a return, so it is caught here
    // and its exit code checked.
    try {
      Download(test.rig.session());
    } catch (const ProgramEnd& end) {
      ended = true;
      EXPECT_EQ(end.exit_code, 0);
    }
    EXPECT_EQ(ended, c.logs_off);
    // The pointers moved before the logoff.
    EXPECT_EQ(test.LastRead(), kNew);
    const std::string log = test.rig.LogText();
    EXPECT_EQ(log.find(" User logged off; dropping carrier.") != std::string::npos, c.logs_off);
    const bool countdown = std::string(c.choice) == "c";
    EXPECT_EQ(test.Screen().find("Logging off (<ESC>=Abort,<CR>=Logoff) : ") != std::string::npos,
              countdown);
    if (countdown) {
      // The carriage return after the number takes the cursor back, so that the next number is
      // written over it.
      EXPECT_NE(test.Screen().find("10 \r"), std::string::npos);
    }
  }
}

// The key l still gets past the prompt and the packet counts as delivered, but no carrier is
// dropped. A ProgramEnd would escape from Download and fail the test.
TEST_F(DownloadTest, HangupChoicesAreNotOfferedOrHonouredWithoutAllowHangup) {
  rig.setup().Set(SetupRec::AllowHangup, 0);
  Open();
  Keys("l");
  Download(rig.session());
  // The key letter stands in brackets on the screen, as in "(L)ogoff", so the search starts after
  // it.
  EXPECT_EQ(Screen().find("ogoff after transfer"), std::string::npos);
  EXPECT_NE(Screen().find("bort download session"), std::string::npos);
  EXPECT_EQ(LastRead(), kNew);
  EXPECT_EQ(rig.LogText().find("dropping carrier"), std::string::npos);
}

TEST_F(DownloadTest, NothingBundledMakesNoPacket) {
  // A pointer equal to the newest posting time leaves nothing new in the base; with private mail
  // not scanned either, the packet would be empty.
  rig.SetLastRead("GEN", kNew);
  rig.door_user().Set(DoorUserRec::ScanPrivateMail, 0);
  Open();
  // Only the bundling prompt gets a key, since the download screen is not reached.
  rig.keyboard.Press("\r", kLater);
  Download(rig.session());
  EXPECT_NE(Screen().find("No messages were bundled, so no mail packet was made."),
            std::string::npos)
      << Screen();
  EXPECT_EQ(Screen().find("Your mail packet is ready"), std::string::npos);
  EXPECT_FALSE(platform::RegularFileExists({}, Down("KOVABBS.QWK")));
  EXPECT_EQ(LastRead(), kNew);
}

// Covers both kinds of failure. The first two cases are start errors and end in "executing
// archiver."; in the third the program runs, but its exit code is not the expected one.
TEST_F(DownloadTest, FailingArchiverShowsItsMessageAndUpdatesNothing) {
  struct Case {
    const char* name;
    ArchiverRec slot;
    const char* message;
  };
  const Case cases[] = {
      {"empty slot", ArchiverRec(), "executing archiver."},
      {"missing program", fixture::ArchiverSlot("NOPE", "no-such-archiver %F %I", ""),
       "executing archiver."},
      {"exit code", fixture::ArchiverSlot("FALSE", "false %F %I", ""), "Archiver unsucessfull."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DownloadBench test;
    // Slot 1 is the one a caller with ArchiverIndex 0 uses, as slots are numbered from 1.
    test.rig.setup().SetArchiver(1, c.slot);
    test.Open();
    test.Keys("\r");
    Download(test.rig.session());
    EXPECT_NE(test.Screen().find(c.message), std::string::npos) << test.Screen();
    // Packing comes before the download screen, so a failed archiver must keep that screen from
    // showing at all.
    EXPECT_EQ(test.Screen().find("Your mail packet is ready"), std::string::npos);
    EXPECT_EQ(test.LastRead(), kLastRead);
    EXPECT_FALSE(test.MailDeleted());
  }
}

// A Blue Wave caller with a door record in USERS.KS, where his packet
// counters are saved.
struct BlueWaveDownload : DownloadBench {
  // With UseQwk off the same bench produces Blue Wave packets.
  BlueWaveDownload() { rig.door_user().Set(DoorUserRec::UseQwk, 0); }
  // Hides the base's Open instead of overriding it, so the tests call it on a BlueWaveDownload
  // object. The packet counters can only be checked once the caller has a record in USERS.KS.
  void Open() {
    DownloadBench::Open();
    Session& s = rig.session();
    // A copy, not a reference: finding and creating the user work on the same record, and the
    // settings a test made beforehand must be put back afterwards.
    const DoorUserRec wanted = s.users.user();
    s.users.OpenAndFindUser(s.drives, s.setup.Get(SetupRec::DoorPath),
                            s.host_user.Get(HostUserRec::RealName));
    s.users.CreateUser(s.host_user, fixture::BbsFixture::kCaller, s.setup);
    s.users.user() = wanted;
    s.users.SaveUser();
  }
  // The caller's record as USERS.KS holds it.
  DoorUserRec Stored() {
    std::string bytes;
    platform::ReadWholeFile({}, rig.bbs().NativeDir("door") + "USERS.KS", &bytes);
    const uint16_t n = rig.session().users.UserRecordNumber();
    // Records lie one after another from the start of the file, so record n begins at n x kSize.
    return DoorUserRec(
        std::string_view(bytes).substr(size_t{n} * DoorUserRec::kSize, DoorUserRec::kSize));
  }
};

// Also follows the numeric extension round its end: 999 is used as it is and 1000 is stored, yet
// the following packet is named .1 and 2 is stored.
TEST(BlueWaveDownloadTest, LocalPacketIsMadeNamedAndCountsAsDelivered) {
  BlueWaveDownload test;
  test.rig.door_user().Set(DoorUserRec::NumericExtensions, 1);
  test.rig.door_user().Set(DoorUserRec::NextPacketNumber, 999);
  test.Open();
  test.Keys("\r");
  Download(test.rig.session());

  EXPECT_NE(test.Screen().find("Building BLUE WAVE scan table"), std::string::npos);
  EXPECT_NE(test.Screen().find("File Name: KOVABBS.999"), std::string::npos) << test.Screen();
  EXPECT_EQ(test.Screen().find("cannot be made"), std::string::npos);
  fixture::TempDir unpacked;
  fixture::UnzipInto(test.Down("KOVABBS.999"), unpacked.path());
  const fixture::BwPacket packet = fixture::ReadBwPacket(unpacked.path(), "KOVABBS");
  // ASSERT rather than EXPECT, because the lines below index into the areas and would read past
  // the end if there were fewer.
  ASSERT_EQ(packet.areas.size(), 2u);
  EXPECT_EQ(fixture::FieldText(packet.areas[0].mix.Get(MixRec::AreaNumber)), "0");
  EXPECT_EQ(packet.areas[0].messages.size(), 1u);
  // The base was added with the number 7 and appears in the packet as area 8; area 0 holds the
  // e-mail.
  EXPECT_EQ(fixture::FieldText(packet.areas[1].mix.Get(MixRec::AreaNumber)), "8");
  ASSERT_EQ(packet.areas[1].messages.size(), 1u);
  EXPECT_EQ(packet.areas[1].messages[0].fti.Get(FtiRec::MsgNumber), 1);
  EXPECT_EQ(packet.listed.size(), 3u);
  EXPECT_EQ(test.LastRead(), kNew);
  EXPECT_TRUE(test.MailDeleted());
  EXPECT_EQ(test.Stored().Get(DoorUserRec::NextPacketNumber), 1000);
  const std::string work = test.rig.bbs().NativeDir("temp") + "1/";
  for (const char* name : {"KOVABBS.DAT", "KOVABBS.INF", "KOVABBS.FTI", "KOVABBS.MIX"})
    EXPECT_FALSE(platform::RegularFileExists({}, work + name)) << name;
  EXPECT_NE(test.rig.LogText().find(" BUNDLING BLUE WAVE MAIL PACKET"), std::string::npos);
  EXPECT_NE(test.rig.LogText().find(" Packet: KOVABBS.999"), std::string::npos);

  // The next packet, with a new message, is number 1.
  FixtureMessage later;
  // The first download moved the pointer to 5000, so a message posted at 5100 is new again.
  later.posted_at = kNew + 100;
  test.rig.Post("GEN", later);
  test.Keys("\r");
  Download(test.rig.session());
  // The screen text of both downloads is kept, and the carriage return in the search makes sure
  // that the name ends after the 1.
  EXPECT_NE(test.Screen().find("File Name: KOVABBS.1\r"), std::string::npos) << test.Screen();
  EXPECT_TRUE(platform::RegularFileExists({}, test.Down("KOVABBS.1")));
  EXPECT_EQ(test.Stored().Get(DoorUserRec::NextPacketNumber), 2);
}

// The counter must still read 5: a number is used up by a packet, not by a try that finds nothing.
TEST(BlueWaveDownloadTest, NothingNewMakesNoPacketAndUsesNoName) {
  BlueWaveDownload test;
  test.rig.door_user().Set(DoorUserRec::NumericExtensions, 1);
  test.rig.door_user().Set(DoorUserRec::NextPacketNumber, 5);
  test.rig.door_user().Set(DoorUserRec::ScanPrivateMail, 0);
  test.rig.SetLastRead("GEN", kNew);
  test.Open();
  test.Keys("\r");
  Download(test.rig.session());
  EXPECT_NE(test.Screen().find("No messages were bundled"), std::string::npos) << test.Screen();
  EXPECT_EQ(test.Screen().find("Your mail packet is ready"), std::string::npos);
  EXPECT_EQ(test.Stored().Get(DoorUserRec::NextPacketNumber), 5);
  EXPECT_FALSE(platform::RegularFileExists({}, test.Down("KOVABBS.5")));
}

// A caller who prefers QWK but does not meet QwkAcs gets a Blue Wave packet instead of none.
TEST(BlueWaveDownloadTest, QwkAccessIsNeededForAQwkPacket) {
  BlueWaveDownload test;
  test.rig.door_user().Set(DoorUserRec::UseQwk, 1);
  test.rig.setup().Set(SetupRec::QwkAcs, fixture::kSysopOnly);
  test.Open();
  test.Keys("\r");
  Download(test.rig.session());
  EXPECT_FALSE(platform::RegularFileExists({}, test.Down("KOVABBS.QWK")));
  // Day-of-week names: the first packet of the day ends in 0.
  const SecondsAndWeekday now = NowSecondsAndWeekday(test.rig.clock);
  const char* days[] = {"SU", "MO", "TU", "WE", "TH", "FR", "SA"};
  // Weekday 0 is Sunday, so on a Tuesday (2) the name is KOVABBS.TU0.
  const std::string name = std::string("KOVABBS.") + days[now.weekday] + "0";
  EXPECT_TRUE(platform::RegularFileExists({}, test.Down(name))) << test.Screen();
  // Dividing by the 86400 seconds of a day compares dates only, so the time that passes during the
  // download does not matter.
  EXPECT_EQ(test.Stored().Get(DoorUserRec::LastPacketTime) / 86400, now.seconds / 86400);
  EXPECT_EQ(test.Stored().Get(DoorUserRec::PacketsToday), 0);
}

}  // namespace
}  // namespace ks

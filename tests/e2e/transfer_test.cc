// Downloads and uploads of a remote caller through the real door program:
// the door packs with zip and sends with sz, the caller's end of the line
// receives with rz (and sends replies with sz), exactly as a caller's
// terminal program would.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "common/doorfiles/area_scan_rec.h"
#include "common/doorfiles/door_users.h"
#include "common/doorfiles/host_scan_rec.h"
#include "common/host/history_rec.h"
#include "common/host/host_load.h"
#include "common/host/msg_header_rec.h"
#include "door/qwk/qwk_block.h"
#include "tests/e2e/transfer_session.h"
#include "tests/fixture/bbs_fixture.h"
#include "tests/fixture/message_fixture.h"
#include "tests/fixture/qwk_reply_test_packet.h"
#include "tests/fixture/session_harness.h"
#include "tests/fixture/temp_dir.h"
#include "tests/fixture/transfer_fixture.h"

namespace ks {
namespace {

using namespace e2e;

// Each TEST_F gets its own TransferBench, so a fresh board whose host files the constructor has
// already written; the test itself still has to start the door. Tests that loop over cases use
// plain TEST and build a bench for each turn instead.
class TransferTest : public ::testing::Test, public TransferBench {};

TEST_F(TransferTest, RemoteDownloadSendsThePacketAndMovesThePointers) {
  // An ASSERT inside DownloadPacket only leaves that helper. The wrapper ends the test too, so a
  // failed transfer is not followed by checks on a packet that never came.
  ASSERT_NO_FATAL_FAILURE(DownloadPacket());
  UnpackReceived();
  // The e-mail comes first as conference 0, then the base. "Old news" must be missing: its time
  // equals the lastread pointer, and only later messages count as new. Each text fits one block:
  // "Just for you." with its line end is 14 bytes, padded to 128, so the header gives 2 blocks.
  const std::string expected_messages =
      QwkProducerBlock() +
      QwkMessage('*', "2", "01-03-00", "00:00", "JOHNNY PUBLIC", "MARY SMITH", "Private", 0,
                 {"Just for you."}) +
      QwkMessage('-', "2", "01-02-00", "13:05", "ALL", "MARY SMITH", "Lunch", kBaseNumber,
                 {"Who is coming?", "Noon, at the diner."});
  EXPECT_EQ(Received("MESSAGES.DAT"), expected_messages);
  // The date line comes from kClock, so the door has to run under the faked time. The 1 before the
  // conference list is the number of conferences less one: Private Mail (0) and General (7).
  EXPECT_EQ(Received("CONTROL.DAT"),
            "Kovasend Test BBS\r\n\r\n555-555-0100\r\nSam Sysop, Sysop\r\n0,KOVABBS\r\n"
            "03-05-2001,12:00\r\nJOHN Q PUBLIC\r\n\r\n0\r\n0\r\n1\r\n0\r\nPrivate Mail\r\n"
            "7\r\nGeneral\r\nWELCOME\r\nNEWS\r\nGOODBYE\r\n");

  // The pointer takes the posting time of the newest message sent, 2000-01-02 13:05, and not the
  // time of the download in 2001.
  EXPECT_EQ(LastRead(), kNewPostedAt);
  EXPECT_TRUE(MailDeleted());
  EXPECT_EQ(WaitingMail(), 0);
  const std::string log = Log();
  EXPECT_NE(log.find(" Packet: KOVABBS.QWK"), std::string::npos) << log;
  EXPECT_NE(log.find("KOVABBS.QWK successfully sent"), std::string::npos) << log;
  // The screen showed the size the log names and the time it takes.
  const std::string size =
      std::to_string(std::filesystem::file_size(caller_dir_.path() + "KOVABBS.QWK"));
  EXPECT_NE(log.find("         " + size + " bytes"), std::string::npos) << log;
  // The text stops after the first digit of the seconds, so 0:00 to 0:09 all match and the check
  // does not hang on the exact estimate.
  EXPECT_NE(fixture::WithoutEscapes(session_.caller_output()).find("Est. Time: 0:0"),
            std::string::npos);
}

// Both ways of losing a transfer must leave the caller's state as it was, so that the next visit
// offers the same mail again.
TEST(TransferBrokenOffTest, MovesNoPointerAndDeletesNoMail) {
  struct Case {
    const char* name;
    bool hang_up;  // the line drops; else the caller calls the transfer off
  };
  for (const Case& c : {Case{"called off", false}, Case{"line dropped", true}}) {
    SCOPED_TRACE(c.name);
    // The bench is built inside the loop: pointer, mail and log of the first case must not be seen
    // by the second.
    TransferBench test;
    // 60 messages of 40 lines with 70 letters make 168,000 random letters. Even at under five bits
    // a letter they pack to far more than the 16 KB relayed below, so the transfer is still
    // running when it is cut.
    test.PostBulk(60);
    test.Start();
    test.ToDownloadScreen();
    test.AfterInputFlush();
    test.session_.Send("\r");
    ASSERT_TRUE(test.session_.WaitFor(kSenderStart));
    // Half way through the packet the caller's receiver dies.
    CallerProgram rz;
    // The test itself carries the bytes between door and rz here, which lets it stop at a chosen
    // point. RelayFrom returning false means the transfer ended before that point.
    rz.StartRelayed(test.caller_dir_.path(), {"rz"});
    ASSERT_TRUE(rz.RelayFrom(test.session_.caller_fd(), 16 * 1024))
        << "the packet went through before it could be broken off";
    // SIGKILL cannot be caught, so rz gets no chance to say goodbye to the sender. What the door
    // sees next is only what the test does: hang up or cancel.
    rz.Kill(SIGKILL);
    if (c.hang_up) {
      test.session_.HangUp();
      // A lost carrier still counts as an orderly end: the door exits with 0 and notes the loss in
      // its log.
      EXPECT_EQ(test.session_.Wait(), 0);
      EXPECT_NE(test.Log().find(" Carrier lost!"), std::string::npos) << test.Log();
    } else {
      // With rz dead, the test sends the cancel sequence in its place. The line stays up, so the
      // door must report the failure and go back to its menu.
      test.session_.Send(fixture::ZmodemCancel());
      ASSERT_TRUE(test.session_.WaitFor("Transfer unsuccessfull."))
          << test.session_.caller_output();
      test.LeaveFromMenu();
    }
    // These checks hold for both cases: old pointer, mail neither deleted nor taken off the
    // waiting count, and the half-sent packet gone from the work directory.
    EXPECT_EQ(test.LastRead(), kLastRead);
    EXPECT_FALSE(test.MailDeleted());
    EXPECT_EQ(test.WaitingMail(), 1);
    EXPECT_FALSE(std::filesystem::exists(test.WorkDir() + "KOVABBS.QWK"));
    const std::string log = test.Log();
    EXPECT_EQ(log.find("successfully sent"), std::string::npos) << log;
    EXPECT_EQ(log.find("dropping carrier"), std::string::npos);
  }
}

// With /D the door goes from start to sender with no key from the caller.
TEST_F(TransferTest, AutomaticDownloadNeedsNoKey) {
  Start({"/D"});
  ASSERT_TRUE(session_.WaitFor(kSenderStart)) << session_.caller_output();
  CallerProgram rz;
  rz.Start(session_.caller_fd(), caller_dir_.path(), {"rz"});
  ASSERT_EQ(rz.Wait(), 0);
  // No "q" is sent: the door has to end by itself after the transfer.
  EXPECT_EQ(session_.Wait(), 0);

  UnpackReceived();
  // Each message is a header block and one text block, so 1 + 2 + 2 = 5; a sixth block would mean
  // that the old message slipped in.
  EXPECT_EQ(Received("MESSAGES.DAT").size(), 5u * 128);  // producer block and two messages
  EXPECT_EQ(LastRead(), kNewPostedAt);
  EXPECT_TRUE(MailDeleted());
  const std::string shown = fixture::WithoutEscapes(session_.caller_output());
  // The bundling question and the menu are skipped, but the choice prompt is still written, though
  // nobody answers it.
  EXPECT_EQ(shown.find(kBundlingPrompt), std::string::npos);
  EXPECT_EQ(shown.find(kPrompt), std::string::npos);
  EXPECT_NE(shown.find(kChoicePrompt), std::string::npos);
}

TEST(TransferProtocolTest, FailingProtocolSendsNothingAndMovesNoPointer) {
  struct Case {
    const char* name;
    ProtocolRec slot;
    const char* message;
  };
  // The first two slots fail before any sender runs, the third runs a program that does nothing
  // but exit with a failure code. The door words these differently, so each case names the message
  // it waits for.
  const Case cases[] = {
      {"empty slot", ProtocolRec(), "executing protocol."},
      {"missing program", fixture::ProtocolSlot("Nope", "no-such-sender %D", "rz"),
       "executing protocol."},
      {"exit code", fixture::ProtocolSlot("False", "false %D", "rz"), "Transfer unsuccessfull."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TransferBench test;
    test.bbs_.setup().SetProtocol(1, c.slot);
    // The constructor has already written the setup, so the changed slot must be written again
    // before Start for the door to find it.
    test.bbs_.WriteAll();
    test.Start();
    test.ToDownloadScreen();
    test.AfterInputFlush();
    test.session_.Send("\r");
    ASSERT_TRUE(test.session_.WaitFor(c.message)) << test.session_.caller_output();
    test.LeaveFromMenu();
    EXPECT_EQ(test.LastRead(), kLastRead);
    EXPECT_FALSE(test.MailDeleted());
    EXPECT_FALSE(std::filesystem::exists(test.WorkDir() + "KOVABBS.QWK"));
  }
}

TEST_F(TransferTest, UploadedReplyIsTossed) {
  fixture::TestReply reply;
  reply.conference = kBaseNumber;
  reply.to = "MARY SMITH";
  reply.subject = "RE: LUNCH";
  reply.lines = {"Count me in."};
  reply.date = "03-05-01";
  reply.time = "11:58";
  // Conference 0 to the sysop (user 1): e-mail, and feedback.
  fixture::TestReply feedback;
  feedback.conference = 0;
  feedback.to = "SYSOP";
  feedback.subject = "THANKS";
  feedback.lines = {"Nice board."};
  // The same reply again in the same packet is a duplicate.
  std::ofstream(caller_dir_.path() + "KOVABBS.MSG", std::ios::binary)
      << fixture::ReplyFile({reply, feedback, reply});
  fixture::ZipFiles(caller_dir_.path(), "KOVABBS.REP", {"KOVABBS.MSG"});

  // The counters are read before the door starts, and the checks below ask for one more than these
  // values, so they do not depend on what the fixture puts there.
  platform::DriveMap drives = bbs_.Drives();
  HostUserRec caller_before = LoadHostUser(drives, bbs_.config(), BbsFixture::kCaller).user;
  HostUserRec sysop_before = LoadHostUser(drives, bbs_.config(), BbsFixture::kSysop).user;
  HistoryRec today_before = bbs_.history().back();
  int32_t posts_before = bbs_.config().Get(HostConfigRec::PostCounter);

  Start();
  EnterMenu();
  Answer(kPrompt, "u");
  ASSERT_TRUE(session_.WaitFor("Press <CTRL-X> several times to abort upload."));
  ASSERT_TRUE(session_.WaitFor(kReceiverStart)) << session_.caller_output();
  CallerProgram sz;
  sz.Start(session_.caller_fd(), caller_dir_.path(), {"sz", "KOVABBS.REP"});
  // sz ending with 0 only means that the file went over the line. The toss comes after it, so the
  // test waits for its text before going on.
  ASSERT_EQ(sz.Wait(), 0);
  ASSERT_TRUE(session_.WaitFor("Tossing your QWK reply packet")) << session_.caller_output();
  Answer(kPause, "\r");
  LeaveFromMenu();

  // The base: the reply once.
  std::vector<fixture::StoredMessage> posts = fixture::ReadMessages(Msgs(), "GENERAL");
  // The fixture's two messages and one reply, although the packet holds that reply twice. The
  // stored subject also shows that "RE: LUNCH" is turned into mixed case.
  ASSERT_EQ(posts.size(), 3u);
  EXPECT_EQ(posts[2].header.Get(MsgHeaderRec::Subject), "Re: Lunch");
  ASSERT_FALSE(posts[2].lines.empty());
  EXPECT_EQ(posts[2].lines.front(), "Count me in.");
  // EMAIL.*: the fixture's one mail and the feedback to user 1.
  std::vector<fixture::StoredMessage> mail = fixture::ReadMessages(Msgs(), "EMAIL");
  ASSERT_EQ(mail.size(), 2u);
  EXPECT_EQ(mail[1].header.Get(MsgHeaderRec::Subject), "Thanks");
  EXPECT_EQ(mail[1].header.Get(MsgHeaderRec::InRecipient(MsgPartyRec::UserNumber)),
            BbsFixture::kSysop);
  ASSERT_FALSE(mail[1].lines.empty());
  EXPECT_EQ(mail[1].lines.front(), "Nice board.");
  // USERS.DAT: the caller's counters, the sysop's waiting mail.
  HostUserRec caller = LoadHostUser(drives, bbs_.config(), BbsFixture::kCaller).user;
  // The duplicate must not count as a post. The one message to the sysop counts twice over, as
  // e-mail and as feedback.
  EXPECT_EQ(caller.Get(HostUserRec::PostCount), caller_before.Get(HostUserRec::PostCount) + 1);
  EXPECT_EQ(caller.Get(HostUserRec::EmailCount), caller_before.Get(HostUserRec::EmailCount) + 1);
  EXPECT_EQ(caller.Get(HostUserRec::FeedbackCount),
            caller_before.Get(HostUserRec::FeedbackCount) + 1);
  HostUserRec sysop = LoadHostUser(drives, bbs_.config(), BbsFixture::kSysop).user;
  EXPECT_EQ(sysop.Get(HostUserRec::WaitingMail), sysop_before.Get(HostUserRec::WaitingMail) + 1);
  // HISTORY.DAT: today's record; RENEGADE.DAT: the post counter.
  std::string history = ReadFile(bbs_.NativeDir("data") + "HISTORY.DAT");
  // HISTORY.DAT is read as fixed-size records with today's last, so the final record's worth of
  // bytes is cut off the end. A file shorter than one record would make the subtraction wrap and
  // substr throw.
  HistoryRec today(GenerationA(), history.substr(history.size() - GenerationA().history.size));
  EXPECT_EQ(today.Get(HistoryRec::Posts), today_before.Get(HistoryRec::Posts) + 1);
  EXPECT_EQ(today.Get(HistoryRec::Emails), today_before.Get(HistoryRec::Emails) + 1);
  EXPECT_EQ(today.Get(HistoryRec::Feedback), today_before.Get(HistoryRec::Feedback) + 1);
  // The door is another process, so its change to the post counter shows only in a fresh load from
  // disk.
  HostConfigRec config = LoadHostConfig(drives, bbs_.setup().Get(SetupRec::RenegadePath)).config;
  EXPECT_EQ(config.Get(HostConfigRec::PostCounter), posts_before + 1);

  const std::string log = Log();
  // The caller sent KOVABBS.REP, but the door logs the received file as KOVABBS.NEW.
  EXPECT_NE(log.find("KOVABBS.NEW successfully received"), std::string::npos) << log;
  EXPECT_NE(log.find(" Message to \"Mary Smith\" in base \"GENERAL\""), std::string::npos) << log;
  // Messages were posted: the BBS is told to rescan.
  EXPECT_TRUE(std::filesystem::exists(bbs_.NativeDir("door") + "SCANMSGS.SEM"));
  // Cleared after the toss.
  EXPECT_FALSE(std::filesystem::exists(WorkDir() + "KOVABBS.REP"));
  EXPECT_FALSE(std::filesystem::exists(WorkDir() + "KOVABBS.MSG"));
}

// A caller who sends hostile reply packets through the real door, sz and
// rz, unpacked by the real unzip.
class RemoteUploadAttackTest : public TransferTest {
 protected:
  std::string Packing() { return packing_.path(); }
  // The reply file with one good reply to GENERAL, in the packing directory.
  void PutReply(const std::string& subject) {
    fixture::TestReply reply;
    reply.conference = kBaseNumber;
    reply.subject = subject;
    // Opening the file empties it, so a second PutReply replaces the first reply. The temporary
    // stream closes at the end of the statement, and the file is complete before Pack reads it.
    std::ofstream(Packing() + "KOVABBS.MSG", std::ios::binary) << fixture::ReplyFile({reply});
  }
  // Packs `names` of the packing directory as the caller's KOVABBS.REP.
  void Pack(const std::vector<std::string>& names) {
    // The previous packet goes first, so nothing of it can end up in the next one. On the first
    // call there is nothing to remove, which is no error.
    std::filesystem::remove(caller_dir_.path() + "KOVABBS.REP");
    fixture::ZipWithLinks(Packing(), caller_dir_.path() + "KOVABBS.REP", names);
  }
  // From the menu: U, and the caller's sz sends KOVABBS.REP.
  void SendReply() {
    // Unlike UploadReply this neither starts nor leaves the door, so several uploads can follow
    // each other in one session and one work directory.
    Answer(kPrompt, "u");
    ASSERT_TRUE(session_.WaitFor(kReceiverStart)) << session_.caller_output();
    CallerProgram sz;
    sz.Start(session_.caller_fd(), caller_dir_.path(), {"sz", "KOVABBS.REP"});
    ASSERT_EQ(sz.Wait(), 0);
  }
  // Ends with the pause answered and the door on its way to the menu, ready for the next
  // SendTossedReply or LeaveFromMenu.
  void SendTossedReply() {
    SendReply();
    ASSERT_TRUE(session_.WaitFor("Tossing your QWK reply packet")) << session_.caller_output();
    Answer(kPause, "\r");
  }
  std::vector<std::string> WorkEntries() {
    std::vector<std::string> names;
    // The iterator throws if the directory is missing, so an empty result means that it exists and
    // holds nothing. The order of names is unspecified; compare only with an empty list or sort
    // first.
    for (const auto& entry : std::filesystem::directory_iterator(WorkDir()))
      names.push_back(entry.path().filename().string());
    return names;
  }
  std::string SetupFile() { return ReadFile(bbs_.NativeDir("door") + "SETUP.KS"); }

  fixture::TempDir packing_;
  // Where planted links point. The tests put nothing here themselves, so whatever turns up was
  // written through a link.
  fixture::TempDir outside_;
};

// The first packet holds a link D to the door's directory, the second
// D/SETUP.KS: unpacked through the link it would replace SETUP.KS.
TEST_F(RemoteUploadAttackTest, LinkOfOneUploadCannotBeWrittenThroughByTheNext) {
  const std::string setup_before = SetupFile();
  Start();
  EnterMenu();
  PutReply("FIRST");
  std::filesystem::create_directory_symlink(bbs_.NativeDir("door"), Packing() + "D");
  Pack({"D", "KOVABBS.MSG"});
  SendTossedReply();
  // This removes the link, not the door's directory behind it. It must come before the next two
  // lines: with the link still there, create_directory would leave it alone and the test itself
  // would overwrite SETUP.KS.
  std::filesystem::remove(Packing() + "D");
  std::filesystem::create_directory(Packing() + "D");
  std::ofstream(Packing() + "D/SETUP.KS") << "the caller's own setup";
  PutReply("SECOND");
  Pack({"D", "KOVABBS.MSG"});
  SendTossedReply();
  LeaveFromMenu();

  EXPECT_EQ(SetupFile(), setup_before);
  EXPECT_EQ(WorkEntries(), std::vector<std::string>{});
  std::vector<fixture::StoredMessage> posts = fixture::ReadMessages(Msgs(), "GENERAL");
  // Two fixture messages and one from each packet: the unwanted entry is taken out, but the good
  // reply beside it is still tossed.
  ASSERT_EQ(posts.size(), 4u);
  EXPECT_EQ(posts[3].header.Get(MsgHeaderRec::Subject), "Second");
  const std::string log = Log();
  EXPECT_NE(log.find(" Removed \"D\" from the unpacked reply packet: a symbolic link"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find(" Removed \"D\" from the unpacked reply packet: a directory"),
            std::string::npos)
      << log;
}

// Dangling links named like packet files: the download after the upload
// must create nothing where they point, and its packet is whole.
TEST_F(RemoteUploadAttackTest, DanglingLinksNamedLikePacketFilesCreateNothingOutside) {
  // The target does not exist, so opening one of the links for writing would create it. 007.NDX is
  // the index name for conference 7, kBaseNumber.
  const std::string planted = outside_.path() + "PLANTED.DAT";
  PutReply("HELLO");
  for (const char* name : {"MESSAGES.DAT", "CONTROL.DAT", "007.NDX"})
    std::filesystem::create_symlink(planted, Packing() + name);
  Pack({"MESSAGES.DAT", "CONTROL.DAT", "007.NDX", "KOVABBS.MSG"});
  Start();
  EnterMenu();
  SendTossedReply();
  // The download runs in the same session, so it builds its packet in the work directory the
  // upload was just unpacked in.
  Answer(kPrompt, "d");
  Answer(kBundlingPrompt, "\r");
  ASSERT_TRUE(session_.WaitFor(kChoicePrompt)) << session_.caller_output();
  AfterInputFlush();
  session_.Send("\r");
  ASSERT_TRUE(session_.WaitFor(kSenderStart)) << session_.caller_output();
  CallerProgram rz;
  rz.Start(session_.caller_fd(), caller_dir_.path(), {"rz"});
  ASSERT_EQ(rz.Wait(), 0);
  // The menu comes once the line has been quiet after rz's last bytes.
  LeaveFromMenu();

  EXPECT_FALSE(std::filesystem::exists(planted));
  EXPECT_TRUE(std::filesystem::is_empty(outside_.path()));
  EXPECT_EQ(WorkEntries(), std::vector<std::string>{});
  UnpackReceived();
  EXPECT_FALSE(std::filesystem::is_symlink(unpacked_.path() + "MESSAGES.DAT"));
  // More than the 128 bytes of the producer block, so at least one message is in the packet.
  EXPECT_GT(Received("MESSAGES.DAT").size(), 128u);
  EXPECT_NE(Received("CONTROL.DAT").find("Kovasend Test BBS"), std::string::npos);
}

// A small packet that unpacks into a file past the limit: the archiver
// fails, nothing is tossed, and what it wrote is cleared at once.
TEST_F(RemoteUploadAttackTest, ReplyFileBeyondTheUnpackLimitIsRefused) {
  fixture::TestReply reply;
  reply.conference = kBaseNumber;
  std::string file = fixture::ReplyFile({reply});
  // 1,048,576 bytes against a limit of 262,144. The file starts with a valid reply, so a toss of
  // the part unpacked before the stop would show up as a third message.
  file.resize(1 << 20, ' ');  // a megabyte of blanks, a few kilobytes packed
  std::ofstream(Packing() + "KOVABBS.MSG", std::ios::binary) << file;
  fixture::ZipFiles(Packing(), caller_dir_.path() + "KOVABBS.REP", {"KOVABBS.MSG"});
  // Start() takes extra arguments but no extra environment, so its steps are repeated here to set
  // the limit.
  SessionOptions options;
  options.args = bbs_.DoorArguments();
  for (const auto& [name, value] : bbs_.Environment()) options.env[name] = value;
  options.env["KOVASEND_UNPACK_LIMIT"] = "256K";
  options.faketime = kClock;
  session_.Start(options);
  EnterMenu();
  SendReply();
  ASSERT_TRUE(session_.WaitFor("Archiver unsucessfull.")) << session_.caller_output();
  ASSERT_TRUE(session_.WaitFor(kPrompt)) << session_.caller_output();
  // Checked while the door still waits at its menu, so the clearing cannot be the work of its
  // exit; the check after the exit comes on top.
  EXPECT_EQ(WorkEntries(), std::vector<std::string>{});
  AfterInputFlush();
  session_.Send("q");
  EXPECT_EQ(session_.Wait(), 0);

  EXPECT_EQ(fixture::ReadMessages(Msgs(), "GENERAL").size(), 2u);
  const std::string log = Log();
  EXPECT_NE(log.find(" Unpacking stopped: \"KOVABBS.MSG\" reached the size limit of 262144 bytes"),
            std::string::npos)
      << log;
  EXPECT_EQ(WorkEntries(), std::vector<std::string>{});
}

size_t Occurrences(std::string_view text, std::string_view part) {
  size_t n = 0;
  // The search moves on by one character, so overlapping hits count: "aa" is found twice in "aaa".
  // An empty part would match at each position and the end, giving the length plus one.
  for (size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST_F(TransferTest, PacketOfRefusalsAndOldReadersIsTossedToItsEnd) {
  // USERS.IDX still names a user whose record is gone from USERS.DAT.
  UserIndexRec stale;
  stale.Set(UserIndexRec::Name, "STALE USER");
  stale.Set(UserIndexRec::UserNumber, 40);
  // Opened to append: the index entries of the real users must stay, as the stale one is only
  // added behind them.
  std::ofstream(bbs_.NativeDir("data") + "USERS.IDX", std::ios::binary | std::ios::app)
      << stale.view();
  std::vector<fixture::TestReply> replies;
  fixture::TestReply old_reader;  // the word left blank, the ASCII field says 7
  // Both bytes of the word are blanks, which read as a number give 8224, a base that does not
  // exist. The reply reaches GENERAL only if the text field is used instead.
  old_reader.conference = 0x2020;
  old_reader.number_text = std::to_string(kBaseNumber);
  old_reader.subject = "OLD READER";
  replies.push_back(old_reader);
  fixture::TestReply to_stale;
  to_stale.conference = 0;
  to_stale.to = "STALE USER";
  replies.push_back(to_stale);
  // Two refusals a turn, 200 in all, and with the stale user 201 of the packet's 203 replies.
  // Numbered subjects and names keep them distinct, so none can be dropped as a duplicate of
  // another.
  for (int i = 0; i < 100; ++i) {
    fixture::TestReply lost;
    lost.conference = 99;
    lost.subject = "LOST " + std::to_string(i);
    replies.push_back(lost);
    fixture::TestReply nobody;
    nobody.conference = 0;
    nobody.to = "NOBODY " + std::to_string(i);
    replies.push_back(nobody);
  }
  // Placed behind all the refusals: it is posted only if none of them ends the toss early.
  fixture::TestReply last;
  last.conference = kBaseNumber;
  last.subject = "LAST ONE";
  replies.push_back(last);

  UploadReply(fixture::ReplyFile(replies), "Tossing your QWK reply packet");

  std::vector<fixture::StoredMessage> posts = fixture::ReadMessages(Msgs(), "GENERAL");
  ASSERT_EQ(posts.size(), 4u);  // the fixture's two and the two replies
  EXPECT_EQ(posts[2].header.Get(MsgHeaderRec::Subject), "Old Reader");
  EXPECT_EQ(posts[3].header.Get(MsgHeaderRec::Subject), "Last One");
  EXPECT_EQ(fixture::ReadMessages(Msgs(), "EMAIL").size(), 1u);  // the fixture's
  const std::string log = Log();
  EXPECT_NE(log.find(" Unable to find user \"Stale User\"!"), std::string::npos) << log;
  // The number after "Nobody " is left out of the search, so one pattern counts all 100 names and
  // does not match the stale user's line.
  EXPECT_EQ(Occurrences(log, " Unable to find user \"Nobody "), 100u);
  EXPECT_EQ(Occurrences(log, " Reply to unknown message base 99 passed over"), 100u);
  EXPECT_EQ(Occurrences(session_.caller_output(), "Unknown message base."), 100u);
}

TEST_F(TransferTest, BrokenReplyPacketOfAnotherBbsIsTold) {
  // The corpus's malformed packet: its reply file is the five bytes "short".
  const std::string packet =
      std::string(KOVASEND_SHARED_DIR) + "/peer-corpus/vision3/TRUNCATED.REP";
  // The corpus may be absent from a checkout, which skips the test rather than failing it.
  if (!std::filesystem::exists(packet)) GTEST_SKIP() << "no peer corpus: " << packet;
  fixture::TempDir unpacked;
  fixture::UnzipInto(packet, unpacked.path());
  // The foreign reply file is repacked under this board's name, so the door accepts the name and
  // has to judge the content. Five bytes do not fill even one 128-byte block. UploadReply also
  // checks that the door then pauses, returns to the menu and exits with 0.
  UploadReply(ReadFile(unpacked.path() + "VISION3.MSG"), "Your reply packet holds no replies.");
  EXPECT_NE(Log().find(" QWK reply file KOVABBS.MSG holds no replies; nothing tossed"),
            std::string::npos);
  EXPECT_EQ(fixture::ReadMessages(Msgs(), "GENERAL").size(), 2u);
}

}  // namespace
}  // namespace ks

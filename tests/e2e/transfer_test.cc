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
#include "door/qwk/qwk_reply_test_packet.h"
#include "tests/e2e/transfer_session.h"
#include "tests/fixture/bbs_fixture.h"
#include "tests/fixture/message_fixture.h"
#include "tests/fixture/session_harness.h"
#include "tests/fixture/temp_dir.h"
#include "tests/fixture/transfer_fixture.h"

namespace ks {
namespace {

using namespace e2e;

class TransferTest : public ::testing::Test, public TransferBench {};

TEST_F(TransferTest, RemoteDownloadSendsThePacketAndMovesThePointers) {
  Start();
  ToDownloadScreen();
  AfterInputFlush();
  session_.Send("\r");
  ASSERT_TRUE(session_.WaitFor(kSenderStart)) << session_.caller_output();
  CallerProgram rz;
  rz.Start(session_.caller_fd(), caller_dir_.path(), {"rz"});
  ASSERT_EQ(rz.Wait(), 0);
  // The door writes nothing until the line has been quiet after rz's last
  // bytes, so the menu reaches the caller and not rz.
  LeaveFromMenu();

  UnpackReceived();
  const std::string expected_messages =
      QwkProducerBlock() +
      QwkMessage('*', "2", "01-03-00", "00:00", "JOHNNY PUBLIC", "MARY SMITH", "Private", 0,
                 {"Just for you."}) +
      QwkMessage('-', "2", "01-02-00", "13:05", "ALL", "MARY SMITH", "Lunch", kBaseNumber,
                 {"Who is coming?", "Noon, at the diner."});
  EXPECT_EQ(Received("MESSAGES.DAT"), expected_messages);
  EXPECT_EQ(Received("CONTROL.DAT"),
            "Kovasend Test BBS\r\n\r\n555-555-0100\r\nSam Sysop, Sysop\r\n0,KOVABBS\r\n"
            "03-05-2001,12:00\r\nJOHN Q PUBLIC\r\n\r\n0\r\n0\r\n1\r\n0\r\nPrivate Mail\r\n"
            "7\r\nGeneral\r\nWELCOME\r\nNEWS\r\nGOODBYE\r\n");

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
  EXPECT_NE(testing::WithoutEscapes(session_.caller_output()).find("Est. Time: 0:0"),
            std::string::npos);
}

TEST(TransferBrokenOffTest, MovesNoPointerAndDeletesNoMail) {
  struct Case {
    const char* name;
    bool hang_up;  // the line drops; else the caller calls the transfer off
  };
  for (const Case& c : {Case{"called off", false}, Case{"line dropped", true}}) {
    SCOPED_TRACE(c.name);
    TransferBench test;
    test.PostBulk(60);
    test.Start();
    test.ToDownloadScreen();
    test.AfterInputFlush();
    test.session_.Send("\r");
    ASSERT_TRUE(test.session_.WaitFor(kSenderStart));
    // Half way through the packet the caller's receiver dies.
    CallerProgram rz;
    rz.StartRelayed(test.caller_dir_.path(), {"rz"});
    ASSERT_TRUE(rz.RelayFrom(test.session_.caller_fd(), 16 * 1024))
        << "the packet went through before it could be broken off";
    rz.Kill(SIGKILL);
    if (c.hang_up) {
      test.session_.HangUp();
      EXPECT_EQ(test.session_.Wait(), 0);
      EXPECT_NE(test.Log().find(" Carrier lost!"), std::string::npos) << test.Log();
    } else {
      test.session_.Send(fixture::ZmodemCancel());
      ASSERT_TRUE(test.session_.WaitFor("Transfer unsuccessfull."))
          << test.session_.caller_output();
      test.LeaveFromMenu();
    }
    EXPECT_EQ(test.LastRead(), kLastRead);
    EXPECT_FALSE(test.MailDeleted());
    EXPECT_EQ(test.WaitingMail(), 1);
    EXPECT_FALSE(std::filesystem::exists(test.WorkDir() + "KOVABBS.QWK"));
    const std::string log = test.Log();
    EXPECT_EQ(log.find("successfully sent"), std::string::npos) << log;
    EXPECT_EQ(log.find("dropping carrier"), std::string::npos);
  }
}

TEST_F(TransferTest, AutomaticDownloadNeedsNoKey) {
  Start({"/D"});
  ASSERT_TRUE(session_.WaitFor(kSenderStart)) << session_.caller_output();
  CallerProgram rz;
  rz.Start(session_.caller_fd(), caller_dir_.path(), {"rz"});
  ASSERT_EQ(rz.Wait(), 0);
  EXPECT_EQ(session_.Wait(), 0);

  UnpackReceived();
  EXPECT_EQ(Received("MESSAGES.DAT").size(), 5u * 128);  // producer block and two messages
  EXPECT_EQ(LastRead(), kNewPostedAt);
  EXPECT_TRUE(MailDeleted());
  const std::string shown = testing::WithoutEscapes(session_.caller_output());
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
  qwktest::TestReply reply;
  reply.conference = kBaseNumber;
  reply.to = "MARY SMITH";
  reply.subject = "RE: LUNCH";
  reply.lines = {"Count me in."};
  // Conference 0 to the sysop (user 1): e-mail, and feedback.
  qwktest::TestReply feedback;
  feedback.conference = 0;
  feedback.to = "SYSOP";
  feedback.subject = "THANKS";
  feedback.lines = {"Nice board."};
  // The same reply again in the same packet is a duplicate.
  std::ofstream(caller_dir_.path() + "KOVABBS.MSG", std::ios::binary)
      << qwktest::ReplyFile({reply, feedback, reply});
  fixture::ZipFiles(caller_dir_.path(), "KOVABBS.REP", {"KOVABBS.MSG"});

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
  ASSERT_EQ(sz.Wait(), 0);
  ASSERT_TRUE(session_.WaitFor("Tossing your QWK reply packet")) << session_.caller_output();
  Answer(kPause, "\r");
  LeaveFromMenu();

  // The base: the reply once.
  std::vector<fixture::StoredMessage> posts = fixture::ReadMessages(Msgs(), "GENERAL");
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
  EXPECT_EQ(caller.Get(HostUserRec::PostCount), caller_before.Get(HostUserRec::PostCount) + 1);
  EXPECT_EQ(caller.Get(HostUserRec::EmailCount), caller_before.Get(HostUserRec::EmailCount) + 1);
  EXPECT_EQ(caller.Get(HostUserRec::FeedbackCount),
            caller_before.Get(HostUserRec::FeedbackCount) + 1);
  HostUserRec sysop = LoadHostUser(drives, bbs_.config(), BbsFixture::kSysop).user;
  EXPECT_EQ(sysop.Get(HostUserRec::WaitingMail), sysop_before.Get(HostUserRec::WaitingMail) + 1);
  // HISTORY.DAT: today's record; RENEGADE.DAT: the post counter.
  std::string history = ReadFile(bbs_.NativeDir("data") + "HISTORY.DAT");
  HistoryRec today(history.substr(history.size() - HistoryRec::kSize));
  EXPECT_EQ(today.Get(HistoryRec::Posts), today_before.Get(HistoryRec::Posts) + 1);
  EXPECT_EQ(today.Get(HistoryRec::Emails), today_before.Get(HistoryRec::Emails) + 1);
  EXPECT_EQ(today.Get(HistoryRec::Feedback), today_before.Get(HistoryRec::Feedback) + 1);
  HostConfigRec config = LoadHostConfig(drives, bbs_.setup());
  EXPECT_EQ(config.Get(HostConfigRec::PostCounter), posts_before + 1);

  const std::string log = Log();
  EXPECT_NE(log.find("KOVABBS.NEW successfully received"), std::string::npos) << log;
  EXPECT_NE(log.find(" Message to \"Mary Smith\" in base \"GENERAL\""), std::string::npos) << log;
  // Messages were posted: the BBS is told to rescan.
  EXPECT_TRUE(std::filesystem::exists(bbs_.NativeDir("door") + "SCANMSGS.SEM"));
  // Cleared after the toss.
  EXPECT_FALSE(std::filesystem::exists(WorkDir() + "KOVABBS.REP"));
  EXPECT_FALSE(std::filesystem::exists(WorkDir() + "KOVABBS.MSG"));
}

}  // namespace
}  // namespace ks

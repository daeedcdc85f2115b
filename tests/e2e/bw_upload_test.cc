// End to end over the caller's line: a Blue Wave caller sends his reply
// packet KOVABBS.NEW with the real sz, the door receives it with the real
// rz, unpacks it with the real unzip and tosses it. The packet holds what
// a reader writes: replies with sequence-named text files, an offline
// configuration that changes the keywords and selects a base, and a
// file-request list. Every file the toss touches is checked, on every host
// generation whose files the door writes, and the file the list requests
// arrives at the caller's rz in the same visit.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/doorfiles/area_scan_rec.h"
#include "common/doorfiles/door_user_rec.h"
#include "common/doorfiles/door_users.h"
#include "common/doorfiles/dupe_rec.h"
#include "common/host/history_rec.h"
#include "common/host/host_load.h"
#include "common/host/msg_base_rec.h"
#include "common/host/msg_header_rec.h"
#include "tests/e2e/transfer_session.h"
#include "tests/fixture/bw_reply_packet.h"
#include "tests/fixture/file_base_fixture.h"
#include "tests/fixture/host_generations.h"

namespace ks::e2e {
namespace {

using fixture::BwTestReply;
using H = MsgHeaderRec;
using P = MsgPartyRec;

constexpr uint16_t kGeneral = 7;
constexpr uint16_t kFido = 8;
constexpr uint16_t kChat = 9;
constexpr char kSignature[] = " * Kovasend offline mail +  [BWAVE]";

// A Blue Wave caller's visit on a BBS of `generation` with GENERAL (local),
// FIDONET (networked) and CHAT.
class BwUploadBench : public ::testing::Test {
 protected:
  explicit BwUploadBench(HostGeneration generation)
      : bbs_(dir_.path(), fixture::PathStyle::kNative, generation) {
    bbs_.SetRemote(1, 38400);
    bbs_.WriteAll();
    // The file the caller's reader requests, in a base of its own.
    fixture::ListedFile requested;
    requested.name = "KOVASEND.ZIP";
    for (int n = 0; n < 5000; ++n) requested.bytes += static_cast<char>(n * 7 % 256);
    requested.description = "The door itself";
    requested_bytes_ = requested.bytes;
    fixture::WriteFileBases(bbs_, {{"Door programs", "DOORS", {requested}, "", ""}});
    const HostProfile& profile = bbs_.profile();
    fixture::AddMessageBase(bbs_.NativeDir("data"),
                            fixture::LocalBase("GENERAL", kGeneral, "General", profile));
    fixture::AddMessageBase(bbs_.NativeDir("data"),
                            fixture::NetworkedBase("FIDONET", kFido, "Fidonet", 0, profile));
    fixture::AddMessageBase(bbs_.NativeDir("data"),
                            fixture::LocalBase("CHAT", kChat, "Chat", profile));
    // A Blue Wave caller from an earlier visit with GENERAL selected.
    DoorUsers users;
    const std::string real_name = bbs_.user(BbsFixture::kCaller).Get(HostUserRec::RealName);
    users.OpenAndFindUser(bbs_.Drives(), bbs_.setup().Get(SetupRec::DoorPath), real_name);
    users.CreateUser(bbs_.user(BbsFixture::kCaller), BbsFixture::kCaller, bbs_.setup());
    users.user().Set(DoorUserRec::UseQwk, 0);
    users.user().Set(DoorUserRec::LastVisit, 1000);
    users.user().Set(DoorUserRec::Keyword(0), "old keyword");
    users.SaveUser();
    users.CloseUsers();
    std::ofstream(bbs_.NativeDir("scan") + "0.SCN", std::ios::binary)
        << AreaScanRec::Of(kGeneral, true).view() << AreaScanRec::Of(kFido, false).view()
        << AreaScanRec::Of(kChat, false).view();
  }

  // The caller's packet as his reader leaves it, zipped as KOVABBS.NEW.
  void MakePacket() {
    BwTestReply general;
    general.text_file_name = "00000.MSG";
    general.echo_tag = "GENERAL";
    general.to = "Mary Smith";
    general.subject = "Re: Lunch";
    BwTestReply mail;
    mail.text_file_name = "00001.MSG";
    mail.echo_tag = "EMAIL";
    mail.to = "Sam Sysop";  // user 1: feedback as well
    mail.subject = "Thanks";
    mail.message_attr = 0x22;
    BwTestReply fido;
    fido.text_file_name = "00002.MSG";
    fido.echo_tag = "fidonet";
    fido.subject = "Hello world";
    // The first reply again: a duplicate.
    const std::string dir = caller_dir_.path();
    Write(dir + "KOVABBS.UPL", fixture::UplFile({general, mail, fido, general}));
    Write(dir + "00000.MSG", "Count me in.\r\nSee you at noon.\r\n");
    Write(dir + "00001.MSG", "Nice board.\r\n");
    Write(dir + "00002.MSG", "Greetings from the point.\r\n");
    fixture::BwTestConfig config;
    config.keywords = {"kovasend"};
    config.flags = PdqHeaderRec::kAreaList;
    config.areas = {"GENERAL", "CHAT"};
    Write(dir + "KOVABBS.PDQ", fixture::PdqFile(config));
    Write(dir + "KOVABBS.REQ", fixture::ReqFile({"KOVASEND.ZIP"}));
    fixture::ZipFiles(
        dir, "KOVABBS.NEW",
        {"KOVABBS.UPL", "00000.MSG", "00001.MSG", "00002.MSG", "KOVABBS.PDQ", "KOVABBS.REQ"});
  }
  static void Write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }

  void Start() {
    fixture::SessionOptions options;
    options.args = bbs_.DoorArguments();
    for (const auto& [name, value] : bbs_.Environment()) options.env[name] = value;
    options.faketime = kClock;
    session_.Start(options);
  }
  void Answer(const char* prompt, const char* keys) {
    ASSERT_TRUE(session_.WaitFor(prompt)) << session_.caller_output();
    EXPECT_TRUE(session_.WaitUntilWaitingForInput());
    session_.Send(keys);
  }

  std::string Msgs() { return bbs_.NativeDir("msgs"); }
  HostUserRec DiskUser(uint16_t n) { return LoadHostUser(bbs_.Drives(), bbs_.config(), n).user; }

  fixture::TempDir dir_;
  BbsFixture bbs_;
  fixture::SessionHarness session_;
  fixture::TempDir caller_dir_;
  std::string requested_bytes_;
};

class BwUploadTest : public BwUploadBench, public ::testing::WithParamInterface<HostGeneration> {
 protected:
  BwUploadTest() : BwUploadBench(GetParam()) {}
};

class BwBatchUploadTest : public BwUploadBench {
 protected:
  BwBatchUploadTest() : BwUploadBench(HostGeneration::kA) {}
};

TEST_P(BwUploadTest, ReplyPacketWithConfigurationAndRequestsIsTossedIntoEveryFile) {
  MakePacket();
  const HostProfile& profile = bbs_.profile();
  const platform::DriveMap drives = bbs_.Drives();
  const HostUserRec caller_before = DiskUser(BbsFixture::kCaller);
  const HostUserRec sysop_before = DiskUser(BbsFixture::kSysop);
  const HistoryRec today_before = bbs_.history().back();
  const int64_t posts_before = bbs_.config().Get(HostConfigRec::PostCounter);

  Start();
  Answer(kPause, "\r");
  Answer(kPrompt, "u");
  ASSERT_TRUE(session_.WaitFor("Please begin upload of KOVABBS.NEW"));
  ASSERT_TRUE(session_.WaitFor(kReceiverStart)) << session_.caller_output();
  fixture::CallerProgram sz;
  sz.Start(session_.caller_fd(), caller_dir_.path(), {"sz", "KOVABBS.NEW"});
  ASSERT_EQ(sz.Wait(), 0);
  ASSERT_TRUE(session_.WaitFor("Tossing your BLUE WAVE reply packet")) << session_.caller_output();
  Answer(kPause, "\r");
  ASSERT_TRUE(session_.WaitFor("Updating area configuration")) << session_.caller_output();
  // The requested file, offered and sent over the same line.
  ASSERT_TRUE(session_.WaitFor("File name")) << session_.caller_output();
  Answer("Do you wish to receive this now", "y");
  ASSERT_TRUE(session_.WaitFor(kSenderStart)) << session_.caller_output();
  fixture::CallerProgram rz;
  rz.Start(session_.caller_fd(), caller_dir_.path(), {"rz"});
  ASSERT_EQ(rz.Wait(), 0);
  Answer(kPrompt, "q");
  EXPECT_EQ(session_.Wait(), 0);
  EXPECT_EQ(ReadFile(caller_dir_.path() + "KOVASEND.ZIP"), requested_bytes_);
  EXPECT_EQ(DiskUser(BbsFixture::kCaller).Get(HostUserRec::FilesDownloaded),
            caller_before.Get(HostUserRec::FilesDownloaded) + 1);
  EXPECT_EQ(LoadHostConfig(drives, bbs_.setup().Get(SetupRec::RenegadePath))
                .config.Get(HostConfigRec::TotalDownloads),
            bbs_.config().Get(HostConfigRec::TotalDownloads) + 1);

  // The bases and the e-mail base: each reply once, in its place.
  const auto general = fixture::ReadMessages(Msgs(), "GENERAL");
  ASSERT_EQ(general.size(), 1u) << session_.caller_output();
  EXPECT_EQ(general[0].header.Get(H::InRecipient(P::ShownName)), "Mary Smith");
  EXPECT_EQ(general[0].header.Get(H::InSender(P::ShownName)), "Johnny Public");
  EXPECT_EQ(general[0].header.Get(H::Subject), "Re: Lunch");
  EXPECT_EQ(general[0].lines,
            (std::vector<std::string>{"Count me in.", "See you at noon.", kSignature}));
  const auto fido = fixture::ReadMessages(Msgs(), "FIDONET");
  ASSERT_EQ(fido.size(), 1u);
  EXPECT_EQ(fido[0].lines.at(0), "Greetings from the point.");
  EXPECT_EQ(fido[0].lines.at(1), kSignature);
  EXPECT_TRUE(fixture::ReadMessages(Msgs(), "CHAT").empty());
  const auto mail = fixture::ReadMessages(Msgs(), "EMAIL");
  ASSERT_EQ(mail.size(), 1u);
  EXPECT_EQ(mail[0].header.Get(H::InRecipient(P::UserNumber)), BbsFixture::kSysop);
  EXPECT_EQ(mail[0].lines, (std::vector<std::string>{"Nice board.", kSignature}));

  // MBASES.DAT: the networked base has new posts, the local ones are untouched.
  std::string bases;
  platform::ReadWholeFile({}, bbs_.NativeDir("data") + "MBASES.DAT", &bases);
  const size_t size = profile.base.size;
  EXPECT_TRUE(MsgBaseRec(profile, bases.substr(size, size)).HasFlag(MsgBaseRec::kHasNewPosts));
  EXPECT_FALSE(MsgBaseRec(profile, bases.substr(0, size)).HasFlag(MsgBaseRec::kHasNewPosts));

  // USERS.DAT, HISTORY.DAT and RENEGADE.DAT: two posts, one e-mail that is
  // feedback; the sysop's waiting mail.
  const HostUserRec caller = DiskUser(BbsFixture::kCaller);
  EXPECT_EQ(caller.Get(HostUserRec::PostCount), caller_before.Get(HostUserRec::PostCount) + 2);
  EXPECT_EQ(caller.Get(HostUserRec::EmailCount), caller_before.Get(HostUserRec::EmailCount) + 1);
  EXPECT_EQ(caller.Get(HostUserRec::FeedbackCount),
            caller_before.Get(HostUserRec::FeedbackCount) + 1);
  EXPECT_EQ(DiskUser(BbsFixture::kSysop).Get(HostUserRec::WaitingMail),
            sysop_before.Get(HostUserRec::WaitingMail) + 1);
  std::string history;
  platform::ReadWholeFile({}, bbs_.NativeDir("data") + "HISTORY.DAT", &history);
  const HistoryRec today(profile, history.substr(history.size() - profile.history.size));
  EXPECT_EQ(today.Get(HistoryRec::Posts), today_before.Get(HistoryRec::Posts) + 2);
  EXPECT_EQ(today.Get(HistoryRec::Emails), today_before.Get(HistoryRec::Emails) + 1);
  EXPECT_EQ(today.Get(HistoryRec::Feedback), today_before.Get(HistoryRec::Feedback) + 1);
  EXPECT_EQ(LoadHostConfig(drives, bbs_.setup().Get(SetupRec::RenegadePath))
                .config.Get(HostConfigRec::PostCounter),
            posts_before + 2);

  // DUPES.KS: one fingerprint per post, dated when the reader wrote it.
  std::string dupes;
  platform::ReadWholeFile({}, bbs_.NativeDir("door") + "DUPES.KS", &dupes);
  ASSERT_EQ(dupes.size(), 3 * DupeRec::kSize);
  EXPECT_EQ(DupeRec(dupes.substr(0, DupeRec::kSize)).Get(DupeRec::PostedAt), 983793600);

  // USERS.KS: the keywords; 0.SCN: GENERAL and CHAT selected, FIDONET not.
  std::string users;
  platform::ReadWholeFile({}, bbs_.NativeDir("door") + "USERS.KS", &users);
  const DoorUserRec door_user(users.substr(0, DoorUserRec::kSize));
  EXPECT_EQ(door_user.Get(DoorUserRec::Keyword(0)), "kovasend");
  std::string scan;
  platform::ReadWholeFile({}, bbs_.NativeDir("scan") + "0.SCN", &scan);
  ASSERT_EQ(scan.size(), 3 * AreaScanRec::kSize);
  for (size_t i = 0; i < 3; ++i) {
    const AreaScanRec rec(scan.substr(i * AreaScanRec::kSize, AreaScanRec::kSize));
    const uint16_t number = rec.Get(AreaScanRec::BaseNumber);
    EXPECT_EQ(rec.Get(AreaScanRec::Selected), number == kFido ? 0 : 1) << number;
  }

  // The log, the semaphore, and the work directory cleared.
  std::string log;
  platform::ReadWholeFile({}, bbs_.NativeDir("door") + "KOVASEND.LOG", &log);
  EXPECT_NE(log.find("KOVABBS.NEW successfully received"), std::string::npos) << log;
  EXPECT_NE(log.find(" Message to \"Mary Smith\" in base \"GENERAL\""), std::string::npos);
  EXPECT_NE(log.find(" Skipped duplicate message"), std::string::npos);
  EXPECT_NE(log.find(" Updating user's configuration."), std::string::npos);
  EXPECT_NE(log.find("    KOVASEND.ZIP"), std::string::npos);
  EXPECT_NE(log.find("    Sent KOVASEND.ZIP"), std::string::npos) << log;
  EXPECT_EQ(log.find("not tossed"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(bbs_.NativeDir("door") + "SCANMSGS.SEM"));
  EXPECT_TRUE(std::filesystem::is_empty(bbs_.NativeDir("temp") + "1"));
}

// Both kinds of reply in one batch: the QWK one waits outside the work
// directory while the Blue Wave one is tossed and cleared, then has its turn.
TEST_F(BwBatchUploadTest, QwkReplyOfTheSameBatchIsTossedAfterTheBlueWaveOne) {
  MakePacket();
  fixture::TestReply qwk;
  qwk.conference = kChat;
  qwk.subject = "FROM QWK";
  qwk.lines = {"Sent along."};
  Write(caller_dir_.path() + "KOVABBS.MSG", fixture::ReplyFile({qwk}));
  fixture::ZipFiles(caller_dir_.path(), "KOVABBS.REP", {"KOVABBS.MSG"});
  Start();
  Answer(kPause, "\r");
  Answer(kPrompt, "u");
  ASSERT_TRUE(session_.WaitFor(kReceiverStart)) << session_.caller_output();
  fixture::CallerProgram sz;
  sz.Start(session_.caller_fd(), caller_dir_.path(), {"sz", "KOVABBS.NEW", "KOVABBS.REP"});
  ASSERT_EQ(sz.Wait(), 0);
  ASSERT_TRUE(session_.WaitFor("Tossing your BLUE WAVE reply packet")) << session_.caller_output();
  Answer(kPause, "\r");
  Answer("Do you wish to receive this now", "n");
  ASSERT_TRUE(session_.WaitFor("Tossing your QWK reply packet")) << session_.caller_output();
  Answer(kPause, "\r");
  Answer(kPrompt, "q");
  EXPECT_EQ(session_.Wait(), 0);
  EXPECT_EQ(fixture::ReadMessages(Msgs(), "GENERAL").size(), 1u);
  const auto chat = fixture::ReadMessages(Msgs(), "CHAT");
  ASSERT_EQ(chat.size(), 1u);
  EXPECT_EQ(chat[0].header.Get(H::Subject), "From Qwk");
  EXPECT_FALSE(std::filesystem::exists(bbs_.NativeDir("temp") + "QWKREPLY.1"));
  EXPECT_TRUE(std::filesystem::is_empty(bbs_.NativeDir("temp") + "1"));
}

INSTANTIATE_TEST_SUITE_P(Generations, BwUploadTest, fixture::EveryGeneration(),
                         fixture::GenerationName());

}  // namespace
}  // namespace ks::e2e

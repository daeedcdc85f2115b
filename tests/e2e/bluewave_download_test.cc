// A Blue Wave download of a remote caller through the real door program, on
// every host generation: the door packs with zip and sends with sz, the
// caller receives with rz, and the packet is unpacked and read back file by
// file as a reader reads it; then the host's files the download changes
// (the lastread pointer, the e-mail, the caller's record) and the door's
// (his packet counter) are checked.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/doorfiles/area_scan_rec.h"
#include "common/doorfiles/door_users.h"
#include "common/doorfiles/host_scan_rec.h"
#include "common/host/host_load.h"
#include "common/host/host_profile.h"
#include "common/host/msg_header_rec.h"
#include "common/util/date_time.h"
#include "tests/e2e/transfer_session.h"
#include "tests/fixture/bbs_fixture.h"
#include "tests/fixture/bw_packet.h"
#include "tests/fixture/door_caller.h"
#include "tests/fixture/host_generations.h"
#include "tests/fixture/message_fixture.h"
#include "tests/fixture/session_harness.h"
#include "tests/fixture/temp_dir.h"
#include "tests/fixture/transfer_fixture.h"

namespace ks {
namespace {

using namespace e2e;
using fixture::FieldText;

// A base number, not the number the packet shows: there this base appears as area 13.
constexpr uint16_t kEchoNumber = 12;
// 2 January 2000 at 13:53:20 UTC. The header's own date text says 14:00:00, so the test can tell
// which of the two the door used.
constexpr int32_t kEchoPostedAt = 946771200 + 50000;

// The constructor writes a whole host of the generation under test, and the test then needs
// nothing but Start. The four areas hold exactly one message each that belongs in the packet; the
// read-back loop depends on that.
class BlueWaveDownloadTest : public ::testing::TestWithParam<HostGeneration> {
 protected:
  BlueWaveDownloadTest() : bbs_(dir_.path(), fixture::PathStyle::kNative, GetParam()) {
    bbs_.SetRemote(1, 38400);
    bbs_.setup().Set(SetupRec::ReadAnyPrivateAcs, "s255");
    const std::string menus = bbs_.NativeDir("menus");
    bbs_.setup().Set(SetupRec::ReaderFile(1), bbs_.RecordDir("menus") + "BWREADER.TXT");
    // Named in the setup but not created. The packet must still list the name in its header, do
    // without the file and not fail.
    bbs_.setup().Set(SetupRec::ReaderFile(2), bbs_.RecordDir("menus") + "GONE.TXT");
    // The record holds the path in the host's form, while the file itself is written through the
    // native one. It goes into the packet under another name, NEWFILES.BBS.
    bbs_.setup().Set(SetupRec::NewFilesList, bbs_.RecordDir("menus") + "NEWFILES.TXT");
    // The setup changes have to come before this line, which writes them to disk, and the message
    // bases after it.
    bbs_.WriteAll();
    std::ofstream(menus + "BWREADER.TXT", std::ios::binary) << "Welcome, reader.\r\n";
    std::ofstream(menus + "NEWFILES.TXT", std::ios::binary) << "NEW.ZIP  A new file\r\n";

    const HostProfile& profile = bbs_.profile();
    const std::string data = bbs_.NativeDir("data");
    fixture::AddMessageBase(data, fixture::LocalBase("GENERAL", kBaseNumber, "General", profile));
    // The title carries two kinds of colour codes, |09 and ^3. Both must be gone in the packet,
    // where the title is expected as "An Echo".
    fixture::AddMessageBase(
        data, fixture::NetworkedBase("ECHO", kEchoNumber, "|09An ^3Echo", 0, profile));
    FixtureMessage old_news;
    // Posted exactly at the lastread time, so it counts as read. If the door compared with "not
    // older" instead of "newer", General would have two messages in the packet.
    old_news.posted_at = kLastRead;
    fixture::WriteMessage(Msgs(), "GENERAL", old_news);
    FixtureMessage lunch;
    lunch.from = "MARY SMITH";
    lunch.subject = "Lunch";
    lunch.posted_at = kNewPostedAt;
    lunch.lines = {"Who is coming?", "", "Noon, at the diner."};
    fixture::WriteMessage(Msgs(), "GENERAL", lunch);
    FixtureMessage echo;
    echo.from = "Dave Miller";
    echo.to = "John Q Public";
    echo.subject = "Echoed";
    echo.posted_at = kEchoPostedAt;
    echo.lines = {"From afar."};
    // Built by hand because a networked message needs the sender's address and a date text besides
    // the usual fields. The header is written last, when the place of its text is known.
    MsgHeaderRec echoed = fixture::HeaderOf(echo);
    echoed.Set(MsgHeaderRec::NetDateText, "02 Jan 00  14:00:00");
    echoed.Set(MsgHeaderRec::InSender(MsgPartyRec::Zone), 1);
    echoed.Set(MsgHeaderRec::InSender(MsgPartyRec::Net), 234);
    echoed.Set(MsgHeaderRec::InSender(MsgPartyRec::Node), 9);
    echoed.Set(MsgHeaderRec::TextStart,
               fixture::WriteRawText(Msgs(), "ECHO", fixture::StoredTextOf(echo.lines)));
    // The line "From afar." has 10 characters, and its stored form takes one byte more.
    echoed.Set(MsgHeaderRec::TextLength, 11);
    fixture::WriteRawHeader(Msgs(), "ECHO", echoed);

    FixtureMessage mail;
    mail.from = "Mary Smith";
    mail.to = "Johnny Public";
    mail.to_user = BbsFixture::kCaller;
    mail.subject = "Private";
    mail.posted_at = 946857600;  // 2000-01-03 00:00
    mail.lines = {"Just for you."};
    fixture::WriteEmail(Msgs(), mail);
    // A copy of the mail above, with the same sender, addressee and time. The status bit is what
    // sends it to the netmail area, though both lie in the same e-mail file.
    FixtureMessage netmail = mail;
    netmail.subject = "Netmail";
    netmail.status_bits = MsgHeaderRec::kNetmail;
    netmail.lines = {"Over the net."};
    fixture::WriteEmail(Msgs(), netmail);

    // Both pointers start at the time of the old message, so Lunch and Echoed are the new ones.
    for (const char* stem : {"GENERAL", "ECHO"}) SetLastRead(stem, kLastRead);
    WriteBlueWaveCaller();
  }

  std::string Msgs() { return bbs_.NativeDir("msgs"); }
  std::string Log() { return ReadFile(bbs_.NativeDir("door") + "KOVASEND.LOG"); }

  void SetLastRead(const std::string& stem, int32_t last_read) {
    WriteLastRead(Msgs(), stem, last_read);
  }
  int32_t LastRead(const std::string& stem) { return ReadLastRead(Msgs(), stem); }

  // A caller from an earlier visit with the door's defaults for a new user
  // (Blue Wave, numeric extensions, both private areas) and both bases
  // selected; his next packet is number 41.
  void WriteBlueWaveCaller() {
    fixture::WriteReturningCaller(bbs_, {kBaseNumber, kEchoNumber}, [](DoorUserRec& user) {
      user.Set(DoorUserRec::NextPacketNumber, 41);
      user.Set(DoorUserRec::Password, "SECRET");
      user.Set(DoorUserRec::Keyword(0), "DINER");
    });
  }
  DoorUserRec StoredDoorUser() {
    // The caller's is the first record of the file, so it is read from offset 0.
    return DoorUserRec(std::string_view(ReadFile(bbs_.NativeDir("door") + "USERS.KS"))
                           .substr(0, DoorUserRec::kSize));
  }

  void Start() {
    SessionOptions options;
    options.args = bbs_.DoorArguments();
    for (const auto& [name, value] : bbs_.Environment()) options.env[name] = value;
    options.line = fixture::LineKind::kSocket;
    // Runs the door by the test's clock instead of the machine's, so the outcome does not depend
    // on the day the test is run.
    options.faketime = kClock;
    session_.Start(options);
  }
  void Answer(const char* prompt, const char* keys) {
    // On a timeout this returns before any key is sent, but the calling test goes on. Keys go out
    // only after the prompt has been seen, so they cannot be taken by an earlier question.
    ASSERT_TRUE(session_.WaitFor(prompt)) << session_.caller_output();
    EXPECT_TRUE(session_.WaitUntilWaitingForInput());
    session_.Send(keys);
  }

  // bbs_ is built on this directory, so dir_ must stay declared before it. The caller's downloads
  // and the unpacked files have directories of their own, apart from the host's files.
  fixture::TempDir dir_;
  BbsFixture bbs_;
  SessionHarness session_;
  fixture::TempDir caller_dir_;
  fixture::TempDir unpacked_;
};

TEST_P(BlueWaveDownloadTest, PacketArrivesWholeAndTheBbsMovesOn) {
  Start();
  Answer(kPause, "\r");
  Answer(kPrompt, "d");
  Answer(kBundlingPrompt, "\r");
  Answer(kChoicePrompt, "\r");
  // From here rz takes over the caller's end of the line, so the start of the sender has to be
  // seen first. The session is used again only after rz has ended.
  ASSERT_TRUE(session_.WaitFor(kSenderStart)) << session_.caller_output();
  CallerProgram rz;
  rz.Start(session_.caller_fd(), caller_dir_.path(), {"rz"});
  ASSERT_EQ(rz.Wait(), 0);
  Answer(kPrompt, "q");
  EXPECT_EQ(session_.Wait(), 0);

  // The extension is the packet number from the caller's record, 41, which is why the record must
  // say 42 at the end.
  const std::string packet_path = caller_dir_.path() + "KOVABBS.41";
  ASSERT_TRUE(std::filesystem::exists(packet_path)) << session_.caller_output();
  fixture::UnzipInto(packet_path, unpacked_.path());
  std::vector<std::string> names;
  for (const auto& file : std::filesystem::directory_iterator(unpacked_.path()))
    names.push_back(file.path().filename().string());
  // A directory is listed in no particular order. The comparison is exact, so a stray file in the
  // packet fails as well as a missing one.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"BWREADER.TXT", "KOVABBS.DAT", "KOVABBS.FTI",
                                             "KOVABBS.INF", "KOVABBS.MIX", "NEWFILES.BBS"}));
  EXPECT_EQ(ReadFile(unpacked_.path() + "BWREADER.TXT"), "Welcome, reader.\r\n");
  EXPECT_EQ(ReadFile(unpacked_.path() + "NEWFILES.BBS"), "NEW.ZIP  A new file\r\n");

  const fixture::BwPacket packet = fixture::ReadBwPacket(unpacked_.path(), "KOVABBS");
  // .INF: the header, the two pseudo-areas and both bases.
  const InfHeaderRec& h = packet.header;
  EXPECT_EQ(h.Get(InfHeaderRec::Version), 2);
  EXPECT_EQ(FieldText(h.Get(InfHeaderRec::ReaderFileName(1))), "BWREADER.TXT");
  EXPECT_EQ(FieldText(h.Get(InfHeaderRec::ReaderFileName(2))), "GONE.TXT");
  EXPECT_EQ(FieldText(h.Get(InfHeaderRec::LoginName)), "John Q Public");
  EXPECT_EQ(FieldText(h.Get(InfHeaderRec::AliasName)), "JOHNNY PUBLIC");
  EXPECT_EQ(FieldText(h.Get(InfHeaderRec::InfPassword)), "]OM\\O^");  // SECRET + 10
  EXPECT_EQ(FieldText(h.Get(InfHeaderRec::InfKeyword(0))), "DINER");
  EXPECT_EQ(FieldText(h.Get(InfHeaderRec::SystemName)), "Kovasend Test BBS");
  EXPECT_EQ(FieldText(h.Get(InfHeaderRec::InfSysopName)), "Sam Sysop");
  EXPECT_EQ(FieldText(h.Get(InfHeaderRec::InfPacketId)), "KOVABBS");
  EXPECT_EQ(h.Get(InfHeaderRec::InfNet), 234);
  ASSERT_EQ(packet.listed.size(), 4u);
  const char* tags[] = {"EMAIL", "NETMAIL", "GENERAL", "ECHO"};
  const char* titles[] = {"Private Mail", "Private Netmail", "General", "An Echo"};
  // The private areas are 0 and 1, and a base appears one above its own number: base 12 is "13".
  const char* numbers[] = {"0", "1", "8", "13"};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(FieldText(packet.listed[i].Get(InfAreaRec::EchoTag)), tags[i]);
    EXPECT_EQ(FieldText(packet.listed[i].Get(InfAreaRec::Title)), titles[i]);
    EXPECT_EQ(FieldText(packet.listed[i].Get(InfAreaRec::AreaNumber)), numbers[i]);
  }
  // Masked to a single bit, so other flags may be set without failing the test.
  EXPECT_EQ(packet.listed[2].Get(InfAreaRec::AreaFlags) & InfAreaRec::kSelected,
            InfAreaRec::kSelected);
  EXPECT_EQ(packet.listed[3].Get(InfAreaRec::AreaFlags) & InfAreaRec::kNetworked,
            InfAreaRec::kNetworked);

  // .MIX, .FTI and .DAT: every area with its messages, in order.
  ASSERT_EQ(packet.areas.size(), 4u);
  struct Expected {
    const char* area;
    const char* from;
    const char* to;
    const char* subject;
    // The whole 20-byte field as stored: 19 characters and a closing NUL. The length is given with
    // each literal because a string built from a plain char pointer would stop before that NUL.
    std::string date;
    // For the bases this is the position counted from 0: Lunch was written second to its base and
    // has 1, Echoed was written first and has 0. The two e-mails are expected as 1 and 2.
    uint16_t number;
    uint16_t flags;
    std::vector<std::string> lines;
  };
  const Expected expected[] = {
      {"0",
       "Mary Smith",
       "Johnny Public",
       "Private",
       std::string("03 Jan 00  00:00:00\0", 20),
       1,
       0,
       {"Just for you."}},
      // Netmail posted here ("Local") is dated by its own PostedAt.
      {"1",
       "Mary Smith",
       "Johnny Public",
       "Netmail",
       std::string("03 Jan 00  00:00:00\0", 20),
       2,
       FtiRec::kUnsent,
       {"Over the net."}},
      {"8",
       "Mary Smith",
       "All",
       "Lunch",
       std::string("02 Jan 00  13:05:00\0", 20),
       1,
       0,
       {"Who is coming?", "", "Noon, at the diner."}},
      {"13",
       "Dave Miller",
       "John Q Public",
       "Echoed",
       std::string("02 Jan 00  14:00:00\0", 20),
       0,
       0,
       {"From afar."}},
  };
  for (size_t a = 0; a < 4; ++a) {
    SCOPED_TRACE(expected[a].area);
    const fixture::BwArea& area = packet.areas[a];
    EXPECT_EQ(FieldText(area.mix.Get(MixRec::AreaNumber)), expected[a].area);
    ASSERT_EQ(area.messages.size(), 1u);
    // Index 2 is General, whose message is addressed to All. The echo counts as personal because
    // it names the caller by his login name, John Q Public, while the e-mails use his alias.
    EXPECT_EQ(area.mix.Get(MixRec::PersonalMessages), a == 2 ? 0 : 1);
    const FtiRec& fti = area.messages[0].fti;
    EXPECT_EQ(FieldText(fti.Get(FtiRec::From)), expected[a].from);
    EXPECT_EQ(FieldText(fti.Get(FtiRec::To)), expected[a].to);
    EXPECT_EQ(FieldText(fti.Get(FtiRec::FtiSubject)), expected[a].subject);
    EXPECT_EQ(fti.Get(FtiRec::Date), expected[a].date);
    EXPECT_EQ(fti.Get(FtiRec::MsgNumber), expected[a].number);
    EXPECT_EQ(fti.Get(FtiRec::MsgFlags), expected[a].flags);
    EXPECT_EQ(area.messages[0].lines, expected[a].lines);
  }
  // The node set in the sender's part of the header; the zone and net are not checked.
  EXPECT_EQ(packet.areas[3].messages[0].fti.Get(FtiRec::OrigNode), 9);

  // The BBS moved on: pointers, e-mail, waiting mail, the packet counter.
  EXPECT_EQ(LastRead("GENERAL"), kNewPostedAt);
  // The pointer holds a time and must end at the PostedAt of the newest message packed. That is
  // 13:53:20 here, even though the packet shows this message as 14:00:00.
  EXPECT_EQ(LastRead("ECHO"), kEchoPostedAt);
  for (const fixture::StoredMessage& stored : fixture::ReadMessages(Msgs(), "EMAIL"))
    EXPECT_TRUE(stored.header.HasStatus(MsgHeaderRec::kDeleted));
  // Loaded from disk again after the door has ended. Both waiting e-mails were packed and marked
  // deleted, so none may still be counted.
  EXPECT_EQ(LoadHostUser(bbs_.Drives(), bbs_.config(), BbsFixture::kCaller)
                .user.Get(HostUserRec::WaitingMail),
            0);
  EXPECT_EQ(StoredDoorUser().Get(DoorUserRec::NextPacketNumber), 42);
  const std::string log = Log();
  EXPECT_NE(log.find(" BUNDLING BLUE WAVE MAIL PACKET"), std::string::npos) << log;
  EXPECT_NE(log.find(" Packet: KOVABBS.41"), std::string::npos) << log;
  EXPECT_NE(log.find("KOVABBS.41 successfully sent"), std::string::npos) << log;
  EXPECT_EQ(log.find("cannot be made"), std::string::npos);
  // Nothing of the packet is left in the work directory.
  EXPECT_FALSE(std::filesystem::exists(bbs_.NativeDir("temp") + "1/KOVABBS.41"));
  // The line above looks for the finished archive, this one for a part that was packed into it;
  // both have to be cleared away.
  EXPECT_FALSE(std::filesystem::exists(bbs_.NativeDir("temp") + "1/KOVABBS.FTI"));
}

// Runs the whole download once for each host generation, with the generation's name in the test's
// name. The fixture gets it through GetParam and hands its profile on to the message bases.
INSTANTIATE_TEST_SUITE_P(Generations, BlueWaveDownloadTest, fixture::EveryGeneration(),
                         fixture::GenerationName());

}  // namespace
}  // namespace ks

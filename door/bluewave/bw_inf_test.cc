/*
 * Checks the .INF records from two sides: four tests write a packet to disk through WriteInf and
 * read it back, and the last builds the pseudo-area records directly. Changes to the setup and the
 * host user are made before the rig starts, while changes to the door user go into the running
 * session's record. The numbers passed to Start are the caller's selected bases. Most expected
 * flags are spelled as raw bits, so that a changed constant in the record header makes a test
 * fail.
 */
#include "door/bluewave/bw_inf.h"

#include <gtest/gtest.h>

#include <string>

#include "door/bluewave/bw_fti_rec.h"
#include "door/bluewave/bw_mix_rec.h"
#include "tests/fixture/bw_packet.h"
#include "tests/fixture/packet_test_rig.h"

namespace ks {
namespace {

using fixture::FieldText;

// The framework builds a new object for each test, so no test sees another's bases, users or
// files.
class BwInfTest : public ::testing::Test {
 protected:
  // This runs before the test body, so a test that wants a new files list sets it afterwards, as
  // the header test does.
  BwInfTest() { rig_.bbs().setup().Set(SetupRec::NewFilesList, ""); }
  Session& session() { return rig_.session(); }
  // Gives the session's live record, so a change made here after Start shows up in the next
  // WriteInf.
  DoorUserRec& user() { return rig_.session().users.user(); }
  // Prepares the packet, writes the header and the records of every base in
  // MBASES.DAT order, as the scan does, and closes the files.
  fixture::BwPacket WriteInf() {
    BlueWaveFiles files;
    // Has to come before the header is written, because it sets up the files that the writers
    // append to.
    PreparePacketFiles(session(), &files);
    WriteInfHeader(session(), files);
    const uint64_t count = CountMessageBases(session().message_bases);
    MsgBaseRec base = session().message_bases.NewRecord();
    // Every base goes to WriteInfAreaRecord without a check here, so the number of listed areas
    // shows whether the read condition was applied. One record object is refilled on each turn.
    for (uint64_t r = 0; r < count; ++r) {
      ReadMessageBase(session().message_bases, r, &base);
      WriteInfAreaRecord(session(), files, base);
    }
    // The .INF is finished and all the files are closed before the packet is read back, since
    // ReadBwPacket works from the files in the work directory.
    files.inf.Finish();
    ClosePacketFiles(&files);
    return fixture::ReadBwPacket(rig_.WorkDir(), "KOVABBS");
  }

  fixture::PacketRig rig_;
};

TEST_F(BwInfTest, CallerWithoutReadableBasesGetsTheHeaderAndThePseudoAreas) {
  MsgBaseRec secret = fixture::LocalBase("SECRET", 5, "Sysops Only");
  // The caller has this base selected through Start({5}) but fails its read condition, which shows
  // that selection alone does not list a base.
  secret.Set(MsgBaseRec::ReadCondition, "s255");
  rig_.AddBase(secret);
  rig_.Start({5});
  const fixture::BwPacket packet = WriteInf();
  // The size is 1390 bytes. One more area record would make it 1470.
  EXPECT_EQ(packet.inf_bytes, 1230u + 2 * 80);
  ASSERT_EQ(packet.listed.size(), 2u);
  EXPECT_EQ(FieldText(packet.listed[0].Get(InfAreaRec::AreaNumber)), "0");
  EXPECT_EQ(FieldText(packet.listed[0].Get(InfAreaRec::EchoTag)), "EMAIL");
  EXPECT_EQ(FieldText(packet.listed[0].Get(InfAreaRec::Title)), "Private Mail");
  EXPECT_EQ(FieldText(packet.listed[1].Get(InfAreaRec::AreaNumber)), "1");
  EXPECT_EQ(FieldText(packet.listed[1].Get(InfAreaRec::EchoTag)), "NETMAIL");
  EXPECT_EQ(FieldText(packet.listed[1].Get(InfAreaRec::Title)), "Private Netmail");
  // The other packet files are there, empty.
  EXPECT_TRUE(rig_.WorkFileExists("KOVABBS.MIX"));
  EXPECT_EQ(rig_.WorkFile("KOVABBS.FTI"), "");
  EXPECT_EQ(rig_.WorkFile("KOVABBS.DAT"), "");
}

TEST_F(BwInfTest, HeaderDescribesTheCallerAndTheBbs) {
  const std::string reader_dir = rig_.bbs().NativeDir("menus");
  platform::WriteWholeFile({}, reader_dir + "READER.TXT", "read me\r\n");
  SetupRec& setup = rig_.bbs().setup();
  setup.Set(SetupRec::ReaderFile(1), reader_dir + "READER.TXT");
  setup.Set(SetupRec::ReaderFile(3), reader_dir + "MISSING.TXT");  // listed, not copied
  setup.Set(SetupRec::NewFilesList, reader_dir + "READER.TXT");
  setup.Set(SetupRec::ForwardAcs, "s255");
  setup.Set(SetupRec::NetmailAcs(0), "");
  // Odd entries are failed and even ones passed, so neighbouring bits must differ and a shifted
  // bit table would show. Entries 8 and 9 are set too, but they must leave NetmailFlags alone.
  for (int k = 1; k < 10; ++k) setup.Set(SetupRec::NetmailAcs(k), k % 2 ? "s255" : "");
  // Larger than a 16-bit field can hold, to pin down that the header keeps the low word, 4464.
  rig_.bbs().user(fixture::BbsFixture::kCaller).Set(HostUserRec::Debit, 70000);
  rig_.bbs().WriteAll();
  rig_.Start({});
  // The third character tests the wrap past 255, and Z (90) becomes d (100). The expected text
  // further down keeps "\x04" and "d" in separate literals because a hex escape would otherwise
  // take the d as another digit.
  user().Set(DoorUserRec::Password, std::string("ab") + static_cast<char>(250) + "Z");
  user().Set(DoorUserRec::PasswordUsage, 2);
  // The expert flag is left out on purpose, so the check of UserFlags also proves that an unset
  // flag adds no bit.
  user().Set(DoorUserRec::Flags, DoorUserRec::kHotkeys | DoorUserRec::kSkipOwnMessages);
  user().Set(DoorUserRec::Keyword(0), "MODEM");
  // The last keyword is filled to 20 of its 21 bytes, so a wrong offset would spill into the first
  // filter or cut the text.
  user().Set(DoorUserRec::Keyword(9), std::string(20, 'K'));
  user().Set(DoorUserRec::Filter(2), "FOR SALE");
  // The last macro is the one next to NetmailFlags, and 76 characters leave four zero bytes at its
  // end.
  user().Set(DoorUserRec::Macro(3), std::string(76, 'm'));

  const fixture::BwPacket packet = WriteInf();
  const InfHeaderRec& h = packet.header;
  using H = InfHeaderRec;
  EXPECT_EQ(h.Get(H::Version), 2);
  EXPECT_EQ(FieldText(h.Get(H::ReaderFileName(1))), "READER.TXT");
  // The unset entry between two set ones shows that slots keep their places.
  EXPECT_EQ(FieldText(h.Get(H::ReaderFileName(2))), "");
  EXPECT_EQ(FieldText(h.Get(H::ReaderFileName(3))), "MISSING.TXT");
  EXPECT_EQ(rig_.WorkFile("READER.TXT"), "read me\r\n");
  EXPECT_FALSE(rig_.WorkFileExists("MISSING.TXT"));
  EXPECT_EQ(rig_.WorkFile("NEWFILES.BBS"), "read me\r\n");
  EXPECT_EQ(FieldText(h.Get(H::LoginName)), "John Q Public");
  EXPECT_EQ(FieldText(h.Get(H::AliasName)), "JOHNNY PUBLIC");
  // Each character + 10: 250 wraps round to 4.
  EXPECT_EQ(h.Get(H::InfPassword), std::string("kl\x04") + "d" + std::string(17, '\0'));
  EXPECT_EQ(h.Get(H::PasswordType), 2);
  // The address, sysop, system name and request limit are not set in this test; they are the
  // fixture's own values.
  EXPECT_EQ(h.Get(H::InfZone), 1);
  EXPECT_EQ(h.Get(H::InfNet), 234);
  EXPECT_EQ(h.Get(H::InfNode), 5);
  EXPECT_EQ(h.Get(H::InfPoint), 0);
  EXPECT_EQ(FieldText(h.Get(H::InfSysopName)), "Sam Sysop");
  EXPECT_EQ(FieldText(h.Get(H::SystemName)), "Kovasend Test BBS");
  EXPECT_EQ(h.Get(H::InfMaxFileRequests), 5);
  EXPECT_EQ(h.Get(H::UserFlags), H::kHotkeys | H::kNotOwnMessages);
  EXPECT_EQ(FieldText(h.Get(H::InfKeyword(0))), "MODEM");
  EXPECT_EQ(FieldText(h.Get(H::InfKeyword(9))), std::string(20, 'K'));
  EXPECT_EQ(FieldText(h.Get(H::InfFilter(2))), "FOR SALE");
  EXPECT_EQ(FieldText(h.Get(H::InfMacro(1))), "");
  EXPECT_EQ(FieldText(h.Get(H::InfMacro(3))), std::string(76, 'm'));
  // Entries 0, 2, 4 and 6 are passed (empty), 1, 3, 5 and 7 not.
  EXPECT_EQ(h.Get(H::NetmailFlags), 0x0002 | 0x0080 | 0x0400 | 0x1000);
  EXPECT_EQ(h.Get(H::Credits), 100);
  EXPECT_EQ(h.Get(H::Debits), 70000 & 0xFFFF);
  EXPECT_EQ(h.Get(H::CanForward), 0);
  EXPECT_EQ(h.Get(H::UsesUplFile), 1);
  EXPECT_EQ(h.Get(H::FromToLength), 35);
  EXPECT_EQ(h.Get(H::SubjectLength), 40);
  EXPECT_EQ(FieldText(h.Get(H::InfPacketId)), "KOVABBS");
  // Bytes no field names stay zero.
  EXPECT_EQ(h.Get(H::RegNumber), std::string(9, '\0'));
  // These are the gaps in the layout: 233 to 234 before SystemName, 301 to 306 before UserFlags,
  // and 996 to the end of the record, where 996 + 234 = 1230.
  EXPECT_EQ(h.Get(BytesField{233, 2}), std::string(2, '\0'));
  EXPECT_EQ(h.Get(BytesField{301, 6}), std::string(6, '\0'));
  EXPECT_EQ(h.Get(BytesField{996, 234}), std::string(234, '\0'));
}

TEST_F(BwInfTest, BaseRecordsSayWhatTheCallerMayDoThere) {
  // The title carries colour codes, and the expected "Local Chat" shows that they are stripped.
  MsgBaseRec plain = fixture::LocalBase("PLAIN", 7, fixture::kColoredTitle);
  // The opposite of PLAIN in each flag: unselected, real names only, anonymous, no posting and
  // private messages allowed. Only 0x0004 is left.
  MsgBaseRec strict = fixture::PrivateAllowedBase("STRICT", 8, "Real Names");
  strict.SetFlag(MsgBaseRec::kRealNamesOnly, true);
  strict.Set(MsgBaseRec::AnonymousKind, 1);
  strict.Set(MsgBaseRec::PostCondition, "s255");
  MsgBaseRec echo = fixture::NetworkedBase("ECHO", 9, "An Echo");
  echo.SetFlag(MsgBaseRec::kInternetArea, true);
  MsgBaseRec net = fixture::NetworkedBase("NET", 10, "Not An Echo");
  // Replaces the kind that NetworkedBase gave it. With kind 3 the internet flag must bring neither
  // kNetworked nor a network type.
  net.Set(MsgBaseRec::BaseKind, 3);
  net.SetFlag(MsgBaseRec::kInternetArea, true);
  for (const MsgBaseRec& base : {plain, strict, echo, net}) rig_.AddBase(base);
  rig_.Start({7, 9});
  const fixture::BwPacket packet = WriteInf();
  ASSERT_EQ(packet.listed.size(), 6u);
  struct Expected {
    std::string number, tag, title;
    uint16_t flags;
    uint8_t network;
  };
  // Numbers are one above the BaseNumber, so base 7 is listed as "8". Only bases 7 and 9 were
  // selected, so only PLAIN and ECHO carry 0x0001.
  const Expected expected[] = {
      {"8", "PLAIN", "Local Chat", 0x0001 | 0x0002 | 0x0020 | 0x0040, 0},
      {"9", "STRICT", "Real Names", 0x0004, 0},
      {"10", "ECHO", "An Echo", 0x0001 | 0x0002 | 0x0008 | 0x0020 | 0x0040, 2},
      {"11", "NET", "Not An Echo", 0x0002 | 0x0020 | 0x0040, 0},
  };
  for (size_t i = 0; i < std::size(expected); ++i) {
    // The first two listed areas are Private Mail and Private Netmail, so the bases start at index
    // 2.
    const InfAreaRec& area = packet.listed[i + 2];
    EXPECT_EQ(FieldText(area.Get(InfAreaRec::AreaNumber)), expected[i].number);
    EXPECT_EQ(FieldText(area.Get(InfAreaRec::EchoTag)), expected[i].tag);
    EXPECT_EQ(FieldText(area.Get(InfAreaRec::Title)), expected[i].title);
    EXPECT_EQ(area.Get(InfAreaRec::AreaFlags), expected[i].flags) << expected[i].tag;
    EXPECT_EQ(area.Get(InfAreaRec::NetworkType), expected[i].network) << expected[i].tag;
  }
}

TEST_F(BwInfTest, RestrictionPTakesAwayPostingInBasesOnly) {
  HostUserRec& caller = rig_.bbs().user(fixture::BbsFixture::kCaller);
  // The restriction is added to the flags the caller already has. The cast is needed because the
  // OR of two bytes yields an int.
  caller.Set(HostUserRec::Flags1,
             static_cast<uint8_t>(caller.Get(HostUserRec::Flags1) | HostUserRec::kNoPublicPost));
  // The base is added after this call, since one added earlier would be lost with the old file.
  rig_.bbs().WriteAll();  // MBASES.DAT anew, empty
  rig_.AddBase(fixture::LocalBase("PLAIN", 7, "Plain"));
  rig_.Start({7});
  const fixture::BwPacket packet = WriteInf();
  // The base is still listed: the restriction takes away posting, not reading.
  ASSERT_EQ(packet.listed.size(), 3u);
  EXPECT_EQ(packet.listed[2].Get(InfAreaRec::AreaFlags) & InfAreaRec::kPost, 0);
  EXPECT_NE(packet.listed[0].Get(InfAreaRec::AreaFlags) & InfAreaRec::kPost, 0);
}

TEST_F(BwInfTest, PseudoAreaFlagsFollowTheNameModesAndConditions) {
  // One row drives both pseudo-areas with the same conditions and mode, so the two expected values
  // differ only by netmail's 0x0018.
  struct Case {
    std::string any_name_acs;
    uint8_t name_mode;
    bool no_email;  // restriction E
    std::string acs_8_and_9;
    uint16_t mail, netmail;
  };
  // The rows start from the fixed bits, 0x0081 for mail and 0x0099 for netmail. In the first, mode
  // 0 adds 0x0002 and posting 0x0020, which makes 0x00A3 for mail.
  const Case cases[] = {
      {"s255", 0, false, "s255", 0x0081 | 0x0002 | 0x0020, 0x0099 | 0x0002 | 0x0020},
      {"s255", 1, false, "s255", 0x0081 | 0x0020, 0x0099 | 0x0020},
      {"s255", 2, false, "", 0x0081 | 0x0004 | 0x0020 | 0x0800, 0x0099 | 0x0004 | 0x0020 | 0x0800},
      // Passing the any-name condition wins over the mode.
      {"", 1, true, "s255", 0x0081 | 0x0004, 0x0099 | 0x0004},
  };
  for (const Case& c : cases) {
    // Each row needs its own settings in place before Start, so it builds its own rig and leaves
    // the fixture's rig_ unused.
    fixture::PacketRig rig;
    SetupRec& setup = rig.bbs().setup();
    setup.Set(SetupRec::EmailAnyNameAcs, c.any_name_acs);
    setup.Set(SetupRec::NetmailAnyNameAcs, c.any_name_acs);
    setup.Set(SetupRec::EmailNameMode, c.name_mode);
    setup.Set(SetupRec::NetmailNameMode, c.name_mode);
    setup.Set(SetupRec::NetmailAcs(8), c.acs_8_and_9);
    setup.Set(SetupRec::NetmailAcs(9), c.acs_8_and_9);
    HostUserRec& caller = rig.bbs().user(fixture::BbsFixture::kCaller);
    if (c.no_email)
      caller.Set(HostUserRec::Flags1,
                 static_cast<uint8_t>(caller.Get(HostUserRec::Flags1) | HostUserRec::kNoEmail));
    rig.bbs().WriteAll();
    rig.Start({});
    // No packet is written here, as the builder's record is enough. The mode is widened to int in
    // the message because a uint8_t would be printed as a character.
    EXPECT_EQ(PrivateInfAreaOf(rig.session(), false).Get(InfAreaRec::AreaFlags), c.mail)
        << int{c.name_mode};
    EXPECT_EQ(PrivateInfAreaOf(rig.session(), true).Get(InfAreaRec::AreaFlags), c.netmail)
        << int{c.name_mode};
  }
}

}  // namespace
}  // namespace ks

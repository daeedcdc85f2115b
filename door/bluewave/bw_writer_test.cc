/*
 * Builds small message bases on disk, runs the Blue Wave packet writer on them and compares the
 * packet read back with what was put in. The bases and messages are made first, then the session
 * is started with the numbers of the selected bases, then the scan table is filled by hand with
 * one byte for each header the scan is said to have seen. The packet files are prepared and the
 * .INF header written before the writer runs, and they are closed before anything is read from
 * them. Tests that need several packets build a new rig for each; two others turn to the packet
 * files themselves.
 */
#include "door/bluewave/bw_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/util/date_time.h"
#include "common/util/failure.h"
#include "door/bluewave/bw_inf.h"
#include "tests/fixture/bw_packet.h"
#include "tests/fixture/packet_test_rig.h"
#include "tests/fixture/random.h"

namespace ks {
namespace {

using fixture::BbsFixture;
using fixture::Chosen;
using fixture::FieldText;
using fixture::FixtureMessage;

// Bytes as the scan leaves them, one for each header. A message goes in only when it is both new
// and selected, so kNotChosen, new without the selected bit, must stay out of the packet.
constexpr char kChosen = kIsNew | kIsSelected;
constexpr char kChosenPersonal = kIsNew | kIsSelected | kIsPersonal;
constexpr char kNotChosen = kIsNew;
constexpr char kNotForHim = static_cast<char>(kIneligible);

// Keeps the order of the packet, so a comparison checks which areas are there as well as their
// order. A base shows as its own number plus one, so base 7 is "8"; Private Mail is "0" and
// Private Netmail "1".
std::vector<std::string> AreaNumbers(const fixture::BwPacket& packet) {
  std::vector<std::string> numbers;
  for (const fixture::BwArea& area : packet.areas)
    numbers.push_back(FieldText(area.mix.Get(MixRec::AreaNumber)));
  return numbers;
}

class BwWriterTest : public ::testing::Test {
 protected:
  BwWriterTest() { rig_.bbs().setup().Set(SetupRec::NewFilesList, ""); }

  // The tests add their bases before this call and set the scan rows after it. The two user flags
  // only say that the caller wants the pseudo-areas; a test that expects them also gives them a
  // row.
  void Start(const std::vector<uint16_t>& selected) {
    rig_.Start(selected);
    rig_.session().users.user().Set(DoorUserRec::ScanPrivateMail, 1);
    rig_.session().users.user().Set(DoorUserRec::ScanPrivateNetmail, 1);
    rig_.session().log.OpenLog(LogVisit{1, true, "Linux", "John Q Public", "JOHNNY PUBLIC"});
    PreparePacketFiles(rig_.session(), &files_);
    WriteInfHeader(rig_.session(), files_);
  }
  bool Write() {
    const bool done = BundleBlueWave(rig_.session(), rig_.table(), files_, areas_, emails_);
    ClosePacketFiles(&files_);
    return done;
  }
  fixture::BwPacket Packet() { return fixture::ReadBwPacket(rig_.WorkDir(), "KOVABBS"); }
  uint32_t BaseArea(uint64_t record) { return AreaOfBaseRecord(static_cast<uint32_t>(record)); }
  std::string Log() { return rig_.NativeFile(rig_.bbs().NativeDir("temp") + "TEMPLOG.1"); }

  fixture::PacketRig rig_;
  BlueWaveFiles files_;
  WrittenAreaList areas_;
  WrittenEmailList emails_;
};

TEST_F(BwWriterTest, WholePacketIsConsistent) {
  const std::string msgs = rig_.MsgDir();
  const uint64_t general = rig_.AddBase(fixture::LocalBase("GENERAL", 7, fixture::kColoredTitle));
  const uint64_t quiet = rig_.AddBase(fixture::LocalBase("QUIET", 8, "Nothing New"));
  rig_.AddBase(fixture::LocalBase("GONE", 9, "No Files"));  // selected, no .HDR or .DAT
  rig_.AddBase(fixture::LocalBase("OTHER", 10, "Not Selected"));
  const uint64_t echo = rig_.AddBase(fixture::NetworkedBase("ECHO", 11, "An Echo"));

  FixtureMessage mail;
  mail.from = "MARY SMITH";
  mail.to = "John Q Public";
  mail.subject = "For you";
  mail.posted_at = SecondsOf(2001, 3, 7, 14, 5, 9);
  mail.lines = {"Hi John.", "", "Mary"};
  fixture::WriteEmail(msgs, mail);  // 0: personal mail
  mail.to = "Sam Sysop";
  fixture::WriteEmail(msgs, mail);  // 1: mail to another, read with ReadAnyPrivateAcs
  mail.to = "John Q Public";
  mail.subject = "Netmail";
  mail.status_bits = MsgHeaderRec::kNetmail | MsgHeaderRec::kPrivate;
  MsgHeaderRec netmail = fixture::HeaderOf(mail);
  netmail.Set(MsgHeaderRec::NetDateText, "06 Mar 01  10:00:00");
  // The text is written first because its place in the file goes into the header. Each stored line
  // is a length byte and its characters, so "net" takes 1 + 3 = 4 bytes and "echo" below takes 5.
  netmail.Set(MsgHeaderRec::TextStart,
              fixture::WriteRawText(msgs, "EMAIL", fixture::StoredTextOf({"net"})));
  netmail.Set(MsgHeaderRec::TextLength, 4);
  fixture::WriteRawHeader(msgs, "EMAIL", netmail);  // 2: personal netmail, NetFlags clear

  FixtureMessage post;
  post.posted_at = SecondsOf(2001, 3, 7, 14, 5, 9);
  post.lines = {std::string(255, 'x'), "second"};
  fixture::WriteMessage(msgs, "GENERAL", post);
  post.lines = {};
  fixture::WriteMessage(msgs, "GENERAL", post);  // no text
  post.lines = {"not chosen"};
  fixture::WriteMessage(msgs, "GENERAL", post);
  post.lines = {"last"};
  post.posted_at += 60;
  fixture::WriteMessage(msgs, "GENERAL", post);
  fixture::WriteMessage(msgs, "QUIET", post);
  post.lines = {"echo"};
  MsgHeaderRec echoed = fixture::HeaderOf(post);
  echoed.Set(MsgHeaderRec::NetDateText, "01 Mar 01  08:00:00");
  echoed.Set(MsgHeaderRec::TextStart,
             fixture::WriteRawText(msgs, "ECHO", fixture::StoredTextOf(post.lines)));
  echoed.Set(MsgHeaderRec::TextLength, 5);
  fixture::WriteRawHeader(msgs, "ECHO", echoed);

  Start({7, 8, 9, 11});
  // Both pseudo-areas are rows over the same e-mail base, so each has three bytes. The netmail,
  // record 2, is barred from the first row and the two mails from the second.
  rig_.SetArea(kPrivateMailArea, std::string{kChosenPersonal, kChosen, kNotForHim});
  rig_.SetArea(kPrivateNetmailArea, std::string{kNotForHim, kNotForHim, kChosenPersonal});
  ScanAreaEntry& general_entry =
      rig_.SetArea(BaseArea(general), std::string{kChosen, kChosenPersonal, kNotChosen, kChosen});
  // The scan's own counts are not what the packet says: the records are.
  general_entry.PersonalCount = 3;
  rig_.SetArea(BaseArea(quiet), std::string{kNotChosen});
  rig_.SetArea(BaseArea(3), Chosen(1));  // GONE
  rig_.SetArea(BaseArea(echo), Chosen(1));
  ASSERT_TRUE(Write());

  const fixture::BwPacket packet = Packet();
  // The .INF holds the header and the pseudo-areas only: the scan lists
  // the bases.
  EXPECT_EQ(packet.inf_bytes, 1230u + 2 * 80);
  EXPECT_EQ(AreaNumbers(packet), (std::vector<std::string>{"0", "1", "8", "9", "12"}));
  const std::vector<fixture::BwArea>& areas = packet.areas;
  ASSERT_EQ(areas.size(), 5u);

  // Private Mail: both chosen mails, personal counted, numbers from 1.
  ASSERT_EQ(areas[0].messages.size(), 2u);
  EXPECT_EQ(areas[0].mix.Get(MixRec::PersonalMessages), 1);
  const FtiRec& first = areas[0].messages[0].fti;
  EXPECT_EQ(FieldText(first.Get(FtiRec::From)), "Mary Smith");
  EXPECT_EQ(FieldText(first.Get(FtiRec::To)), "John Q Public");
  EXPECT_EQ(FieldText(first.Get(FtiRec::FtiSubject)), "For you");
  // Mail is dated by its own kind, not by the networked base read last.
  EXPECT_EQ(first.Get(FtiRec::Date), std::string("07 Mar 01  14:05:09\0", 20));
  EXPECT_EQ(first.Get(FtiRec::MsgNumber), 1);
  EXPECT_EQ(areas[0].messages[1].fti.Get(FtiRec::MsgNumber), 2);
  EXPECT_EQ(areas[0].messages[0].lines, (std::vector<std::string>{"Hi John.", "", "Mary"}));

  // Private Netmail: its network date, the not-yet-sent bit, number 3.
  ASSERT_EQ(areas[1].messages.size(), 1u);
  const FtiRec& net = areas[1].messages[0].fti;
  EXPECT_EQ(FieldText(net.Get(FtiRec::Date)), "06 Mar 01  10:00:00");
  EXPECT_EQ(net.Get(FtiRec::MsgFlags), FtiRec::kPrivate | FtiRec::kUnsent);
  EXPECT_EQ(net.Get(FtiRec::MsgNumber), 3);
  EXPECT_EQ(areas[1].mix.Get(MixRec::PersonalMessages), 1);
  EXPECT_EQ(areas[1].messages[0].lines, std::vector<std::string>{"net"});

  // GENERAL: three messages, numbered by header record from 0.
  ASSERT_EQ(areas[2].messages.size(), 3u);
  EXPECT_EQ(areas[2].mix.Get(MixRec::PersonalMessages), 1);
  EXPECT_EQ(areas[2].messages[0].lines,
            (std::vector<std::string>{std::string(255, 'x'), "second"}));
  // Each line costs its characters and one byte for its end: 255 + 1 for the first and 6 + 1 for
  // "second".
  EXPECT_EQ(areas[2].messages[0].fti.Get(FtiRec::FtiTextLength), 256 + 7);
  EXPECT_EQ(areas[2].messages[1].fti.Get(FtiRec::FtiTextLength), 0);
  // Record 2 was not chosen and leaves a gap: the number is the place in the header file, not a
  // count of the messages written.
  const uint16_t numbers[] = {0, 1, 3};
  for (size_t m = 0; m < 3; ++m)
    EXPECT_EQ(areas[2].messages[m].fti.Get(FtiRec::MsgNumber), numbers[m]);
  EXPECT_EQ(areas[2].messages[2].fti.Get(FtiRec::Date), std::string("07 Mar 01  14:06:09\0", 20));

  // QUIET: selected with nothing chosen: a record, no messages.
  EXPECT_TRUE(areas[3].messages.empty());
  // Six FtiRecs of 186 bytes come before it, two mails, one netmail and three from GENERAL, so an
  // area without messages still points to where its own would begin, byte 1116.
  EXPECT_EQ(areas[3].mix.Get(MixRec::FtiOffset), 6 * 186);

  // ECHO: the network date.
  ASSERT_EQ(areas[4].messages.size(), 1u);
  EXPECT_EQ(FieldText(areas[4].messages[0].fti.Get(FtiRec::Date)), "01 Mar 01  08:00:00");

  // Only the caller's own mail and netmail are marked for deletion.
  EXPECT_EQ(emails_, (WrittenEmailList{1, 3}));
  // QUIET has a MixRec but nothing chosen, so it gets no entry here and ECHO comes second.
  ASSERT_EQ(areas_.Filled().size(), 2u);
  EXPECT_EQ(areas_.Filled()[0], (WrittenAreaEntry{1, static_cast<uint32_t>(general), 3,
                                                  SecondsOf(2001, 3, 7, 14, 6, 9)}));
  EXPECT_EQ(areas_.Filled()[1].BaseIndex, echo);

  const std::string sent = rig_.Transcript();
  EXPECT_NE(sent.find("Bundling mail: "), std::string::npos);
  EXPECT_EQ(std::count(sent.begin(), sent.end(), '\xDB'), 42);
  EXPECT_EQ(std::count(sent.begin(), sent.end(), '\xFE'), 42);
}

TEST_F(BwWriterTest, CountsAreTheRecordsWrittenWhenTheHeaderFileIsShorter) {
  FixtureMessage post;
  for (int m = 0; m < 3; ++m) fixture::WriteMessage(rig_.MsgDir(), "CUT", post);
  const uint64_t cut = rig_.AddBase(fixture::LocalBase("CUT", 1, "Cut Short"));
  Start({1});
  // The scan saw five chosen personal messages; two have gone since.
  ScanAreaEntry& entry = rig_.SetArea(BaseArea(cut), Chosen(5, kIsPersonal));
  entry.PersonalCount = 5;
  ASSERT_TRUE(Write());
  const fixture::BwPacket packet = Packet();
  ASSERT_EQ(AreaNumbers(packet), (std::vector<std::string>{"2"}));
  EXPECT_EQ(packet.areas[0].mix.Get(MixRec::TotalMessages), 3);
  EXPECT_EQ(packet.areas[0].mix.Get(MixRec::PersonalMessages), 3);
}

// No e-mail is written, so the e-mail base has no files. That is no abort: the writer goes on to
// GENERAL, number 7 and thus area 8, and still returns true.
TEST_F(BwWriterTest, MissingEmailFilesShowAnErrorAndLeaveThePseudoAreasOut) {
  const uint64_t base = rig_.AddBase(fixture::LocalBase("GENERAL", 7, "General"));
  fixture::WriteMessage(rig_.MsgDir(), "GENERAL", FixtureMessage{});
  Start({7});
  rig_.SetArea(kPrivateMailArea, "");
  rig_.SetArea(BaseArea(base), Chosen(1));
  ASSERT_TRUE(Write());
  EXPECT_EQ(AreaNumbers(Packet()), std::vector<std::string>{"8"});
  EXPECT_NE(rig_.Transcript().find("Error"), std::string::npos);
}

TEST_F(BwWriterTest, UnreadableTextGoesInAsNone) {
  const uint64_t base = rig_.AddBase(fixture::LocalBase("GENERAL", 7, "General"));
  FixtureMessage post;
  MsgHeaderRec header = fixture::HeaderOf(post);
  // A whole line, length byte 2 and then "hi", but the header below claims 200 bytes for it. Even
  // with the next message's text added after it, the file ends long before that.
  header.Set(MsgHeaderRec::TextStart, fixture::WriteRawText(rig_.MsgDir(), "GENERAL", "\x02hi"));
  header.Set(MsgHeaderRec::TextLength, 200);  // beyond the end of the .DAT
  fixture::WriteRawHeader(rig_.MsgDir(), "GENERAL", header);
  fixture::WriteMessage(rig_.MsgDir(), "GENERAL", post);
  Start({7});
  rig_.SetArea(BaseArea(base), Chosen(2));
  ASSERT_TRUE(Write());
  const fixture::BwPacket packet = Packet();
  ASSERT_EQ(packet.areas.size(), 1u);
  ASSERT_EQ(packet.areas[0].messages.size(), 2u);
  EXPECT_EQ(packet.areas[0].messages[0].fti.Get(FtiRec::FtiTextLength), 0);
  EXPECT_EQ(packet.areas[0].messages[1].lines, std::vector<std::string>{"Hello there."});
}

// The runs go from no base at all to more bases than the bar has blocks, so a full bar cannot come
// from drawing one block for each base.
TEST(BwWriterBarTest, BarEndsWithFortyTwoBlocksWhateverTheAreas) {
  for (int bases : {0, 1, 5, 60}) {
    fixture::PacketRig rig;
    rig.bbs().setup().Set(SetupRec::NewFilesList, "");
    rig.bbs().WriteAll();
    std::vector<uint16_t> selected;
    for (int b = 1; b <= bases; ++b) {
      const std::string stem = "B" + std::to_string(b);
      rig.AddBase(fixture::LocalBase(stem, static_cast<uint16_t>(b), stem));
      // Base b gets b % 4 messages: 1, 2, 3, none, and so on. A base that gets none has no files
      // at all, since writing the first message is what makes them.
      for (int m = 0; m < b % 4; ++m) fixture::WriteMessage(rig.MsgDir(), stem, FixtureMessage{});
      selected.push_back(static_cast<uint16_t>(b));
    }
    rig.Start(selected);
    // Base numbers start at 1 and scan rows go by record number from 0, so base b is record b - 1.
    // Its row has as many bytes as it has messages.
    for (int b = 1; b <= bases; ++b)
      rig.SetArea(AreaOfBaseRecord(static_cast<uint32_t>(b - 1)), Chosen(b % 4));
    BlueWaveFiles files;
    WrittenAreaList areas;
    WrittenEmailList emails;
    PreparePacketFiles(rig.session(), &files);
    WriteInfHeader(rig.session(), files);
    ASSERT_TRUE(BundleBlueWave(rig.session(), rig.table(), files, areas, emails));
    ClosePacketFiles(&files);
    const std::string sent = rig.Transcript();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), '\xDB'), 42) << bases << " bases";
    // Every fourth base has no files, and no record.
    EXPECT_EQ(fixture::ReadBwPacket(rig.WorkDir(), "KOVABBS").areas.size(),
              static_cast<size_t>(bases - bases / 4));
  }
}

TEST(BwWriterAbortTest, BlankAbortsOtherKeysAreThrownAway) {
  // What a waiting key should lead to: whether the packet is finished, how many messages FIRST has
  // and how many areas there are. A blank leaves one area with 0 messages, since FIRST is already
  // begun when the key is seen and SECOND is not reached.
  struct Case {
    std::string keys;
    bool done;
    size_t first_area_messages;
    size_t areas;
  };
  // The keyboard is looked at before a base's first message.
  const Case cases[] = {{"x", true, 3, 2}, {" ", false, 0, 1}};
  for (const Case& c : cases) {
    fixture::PacketRig rig;
    rig.bbs().setup().Set(SetupRec::NewFilesList, "");
    rig.bbs().WriteAll();
    rig.AddBase(fixture::LocalBase("FIRST", 1, "First"));
    rig.AddBase(fixture::LocalBase("SECOND", 2, "Second"));
    for (int m = 0; m < 3; ++m) fixture::WriteMessage(rig.MsgDir(), "FIRST", FixtureMessage{});
    for (int m = 0; m < 3; ++m) fixture::WriteMessage(rig.MsgDir(), "SECOND", FixtureMessage{});
    rig.Start({1, 2});
    rig.session().log.OpenLog(LogVisit{1, true, "Linux", "John Q Public", "JOHNNY PUBLIC"});
    rig.SetArea(AreaOfBaseRecord(0), Chosen(3));
    rig.SetArea(AreaOfBaseRecord(1), Chosen(3));
    BlueWaveFiles files;
    WrittenAreaList areas;
    WrittenEmailList emails;
    PreparePacketFiles(rig.session(), &files);
    WriteInfHeader(rig.session(), files);
    // Pressed before the writer starts, so the key is already waiting at the first look, before
    // message 0 of FIRST.
    rig.keyboard().Press(c.keys);
    EXPECT_EQ(BundleBlueWave(rig.session(), rig.table(), files, areas, emails), c.done);
    ClosePacketFiles(&files);
    const fixture::BwPacket packet = fixture::ReadBwPacket(rig.WorkDir(), "KOVABBS");
    ASSERT_EQ(packet.areas.size(), c.areas) << c.keys;
    EXPECT_EQ(packet.areas[0].messages.size(), c.first_area_messages) << c.keys;
    const std::string log = rig.NativeFile(rig.bbs().NativeDir("temp") + "TEMPLOG.1");
    EXPECT_EQ(log.find(" Bundling aborted!") != std::string::npos, !c.done);
    EXPECT_EQ(rig.Transcript().find("Aborted.") != std::string::npos, !c.done);
  }
}

TEST(BwPacketFilesTest, PreparedFilesAreNeverWrittenThroughWhatStandsThere) {
  fixture::ExpectPacketFilesRefuseLinks<BlueWaveFiles>(
      {"KOVABBS.DAT", "KOVABBS.INF", "KOVABBS.FTI", "KOVABBS.MIX"}, PreparePacketFiles,
      ClosePacketFiles);
}

// Pieces of every size, appended, made in place or handed over (copied
// when small), written on the file's thread or at once: the same bytes, and
// no space set aside is left behind the end.
TEST(BwPacketFilesTest, WrittenFileHoldsWhatWasPutInWhateverTheThreading) {
  fixture::TempDir dir;
  fixture::Random random(5);
  std::string expected;
  while (expected.size() < 5 * PacketFileWriter::kBufferBytes + 12345) {
    std::string piece(random.Below(70000), '\0');
    for (char& c : piece) c = static_cast<char>(random.Below(256));
    expected += piece;
  }
  for (Threading threading : {Threading::kWorkers, Threading::kOneThread}) {
    const std::string name = dir.path() + (threading == Threading::kWorkers ? "W.DAT" : "O.DAT");
    PacketFileWriter file;
    file.SetThreading(threading);
    ASSERT_EQ(file.Create({}, name), 0);
    // Seeded anew in each pass, so both threadings get the same pieces in the same ways. About 33
    // in 100 go through Append, and the other 67 are split evenly between HandOver and Extend.
    fixture::Random sizes(9);
    for (size_t at = 0; at < expected.size();) {
      const size_t length = std::min<size_t>(sizes.Below(300000), expected.size() - at);
      if (sizes.Percent(33)) {
        file.Append(std::string_view(expected).substr(at, length));
      } else if (sizes.Percent(50)) {
        // Made elsewhere, with bytes after the piece that are not its.
        std::string made = expected.substr(at, length) + "not put in";
        // The length given, not the size of the string, says what goes in: the ten bytes after it
        // must be missing from the file. The string is emptied even when its bytes were copied.
        file.HandOver(&made, length);
        EXPECT_TRUE(made.empty());
      } else {
        // Made in place, with room to spare given back.
        char* to = file.Extend(length + 100);
        std::memcpy(to, expected.data() + at, length);
        // Extend has set aside 100 bytes more than the piece; giving them back before Appended
        // leaves size() at the end of the piece.
        file.Unextend(100);
        file.Appended();
      }
      at += length;
      ASSERT_EQ(file.size(), at);
    }
    file.Finish();
    file.Close();
    std::string written;
    ASSERT_EQ(platform::ReadWholeFile({}, name, &written), 0);
    // Compared as a truth and not with EXPECT_EQ, which would print the raw bytes on a failure;
    // the two sizes are enough.
    EXPECT_TRUE(written == expected) << written.size() << " of " << expected.size();
  }
}

TEST_F(BwWriterTest, PacketOfManyMegabytesIsWholeAndInOrder) {
  const uint64_t base = rig_.AddBase(fixture::LocalBase("BIG", 1, "Big"));
  FixtureMessage post;
  const int kMessages = 300;
  for (int m = 0; m < kMessages; ++m) {
    post.lines.assign(60, std::string(200, static_cast<char>('a' + m % 26)));
    // The letter repeats every 26 messages, so 0 and 26 look alike; the number in the first line
    // tells them apart if the order goes wrong.
    post.lines[0] = "message " + std::to_string(m);
    fixture::WriteMessage(rig_.MsgDir(), "BIG", post);
  }
  Start({1});
  rig_.SetArea(BaseArea(base), Chosen(kMessages));
  ASSERT_TRUE(Write());
  const fixture::BwPacket packet = Packet();
  ASSERT_EQ(packet.areas.size(), 1u);
  ASSERT_EQ(packet.areas[0].messages.size(), static_cast<size_t>(kMessages));
  EXPECT_GT(rig_.WorkFile("KOVABBS.DAT").size(), 3 * PacketFileWriter::kBufferBytes);
  for (int m = 0; m < kMessages; ++m) {
    const fixture::BwMessage& message = packet.areas[0].messages[static_cast<size_t>(m)];
    ASSERT_EQ(message.lines.size(), 60u) << m;
    EXPECT_EQ(message.lines[0], "message " + std::to_string(m));
    EXPECT_EQ(message.lines[59], std::string(200, static_cast<char>('a' + m % 26)));
    EXPECT_EQ(message.fti.Get(FtiRec::MsgNumber), m);
  }
}

// Stretches made on worker threads and put in in order give the bytes of
// the same work done on one thread: over several areas, stretches with
// nothing chosen and a base that ends early.
TEST(BwWriterThreadsTest, WorkersWriteTheBytesOfOneThread) {
  std::vector<std::string> packets[2];
  for (Threading threading : {Threading::kWorkers, Threading::kOneThread}) {
    fixture::PacketRig rig;
    rig.bbs().setup().Set(SetupRec::NewFilesList, "");
    rig.bbs().WriteAll();
    // The same seed in both passes, so both packets are made from the same messages and a
    // difference comes from the threading.
    fixture::Random random(77);
    std::vector<uint16_t> selected;
    const int counts[] = {1300, 0, 40, 2100, 700};
    for (int b = 0; b < 5; ++b) {
      const std::string stem = "B" + std::to_string(b);
      rig.AddBase(fixture::LocalBase(stem, static_cast<uint16_t>(b + 1), stem));
      for (int m = 0; m < counts[b]; ++m) {
        FixtureMessage post;
        post.posted_at = 1000 + m;
        post.lines.assign(random.Below(8), std::string(random.Below(90), 'a' + m % 26));
        fixture::WriteMessage(rig.MsgDir(), stem, post);
      }
      selected.push_back(static_cast<uint16_t>(b + 1));
    }
    rig.Start(selected);
    for (int b = 0; b < 5; ++b) {
      std::string bytes;
      // Of each 700 headers the first 520 are all chosen, and of the other 180 only the records
      // that are multiples of 3. In the base of 2100 that rules out 2099 and 2098, so 2097 is the
      // last one chosen.
      for (int m = 0; m < counts[b]; ++m)
        bytes += static_cast<char>(m % 700 < 520 || m % 3 == 0 ? kChosen : kNotChosen);
      // The last base's scan saw more headers than its file holds now.
      if (b == 4) bytes += std::string(600, kChosen);
      rig.SetArea(AreaOfBaseRecord(static_cast<uint32_t>(b)), bytes);
    }
    BlueWaveFiles files;
    WrittenAreaList areas;
    WrittenEmailList emails;
    PreparePacketFiles(rig.session(), &files);
    WriteInfHeader(rig.session(), files);
    ASSERT_TRUE(BundleBlueWave(rig.session(), rig.table(), files, areas, emails, threading));
    ClosePacketFiles(&files);
    const fixture::BwPacket packet = fixture::ReadBwPacket(rig.WorkDir(), "KOVABBS");
    EXPECT_EQ(packet.areas.size(), 4u);  // the base without messages has no files
    std::vector<std::string>& bytes = packets[threading == Threading::kWorkers ? 0 : 1];
    for (const char* name : {"KOVABBS.INF", "KOVABBS.MIX", "KOVABBS.FTI", "KOVABBS.DAT"})
      bytes.push_back(rig.WorkFile(name));
    std::string last;
    for (const WrittenAreaEntry& entry : areas.Filled())
      last += std::to_string(entry.BaseIndex) + ":" + std::to_string(entry.LastIndex) + " ";
    bytes.push_back(last);
  }
  ASSERT_EQ(packets[0].size(), packets[1].size());
  for (size_t f = 0; f < packets[0].size(); ++f)
    EXPECT_TRUE(packets[0][f] == packets[1][f]) << "file " << f;
  // Base 1 has no entry because nothing could be written for it. The last base's row runs to 1299
  // but its file ends after 700 headers, so its last record is 699, a multiple of 3.
  EXPECT_EQ(packets[0].back(), "0:1299 2:39 3:2097 4:699 ");
}

}  // namespace
}  // namespace ks

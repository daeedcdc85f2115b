/*
 * Builds small message bases in a fixture tree, has WriteQwkPacket bundle them and reads the
 * packet back from disk as an offline reader would. A test adds its bases and messages, starts the
 * session, overrides the scan bytes per area with SetArea and then writes, so the scan can be made
 * to disagree with the files on purpose. PrepareQwkFiles has to run before the writer, and
 * CloseQwkFiles before anything is read back. ReadPacket checks the structure that holds for any
 * packet, while the tests compare contents, the lists of what was written, the screen and the log.
 */
#include "door/qwk/qwk_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "common/host/msg_email.h"
#include "common/platform/directory.h"
#include "common/util/date_time.h"
#include "common/util/failure.h"
#include "common/util/text.h"
#include "common/util/version.h"
#include "door/qwk/mbf.h"
#include "door/qwk/qwk_block.h"
#include "door/qwk/qwk_index.h"
#include "tests/fixture/packet_test_rig.h"

namespace ks {
namespace {

using fixture::BbsFixture;
using fixture::Chosen;
using fixture::FixtureMessage;

// Chosen without kIsPersonal: in the private mail area this stands for mail to someone else, which
// goes into the packet but must stay out of the written e-mail list.
constexpr char kChosen = kIsNew | kIsSelected;
constexpr char kChosenPersonal = kIsNew | kIsSelected | kIsPersonal;
constexpr char kNotChosen = kIsNew;

// One message as a reader finds it in MESSAGES.DAT.
struct PacketMessage {
  // Block 1 is the producer block, so the first message has block 2. This is the value the index
  // records hold, which lets ReadPacket compare the two directly.
  uint32_t block = 0;  // 1-based number of its header block
  QwkHeaderRec header;
  std::vector<std::string> lines;
};

// What a reader finds in the packet, after the structural checks: every
// header block carries a block count that fits the file, the last text
// block ends in zero bytes, and every index record points at a header
// block of its conference, one record per message, in file order.
struct Packet {
  // One entry per line, without its CR LF.
  std::vector<std::string> control;
  std::vector<PacketMessage> messages;
};

// Walks MESSAGES.DAT by the block counts alone, without help from the index, and then compares the
// block numbers found with those in the .NDX files. The checks are EXPECTs, so after a failure the
// caller still gets whatever was parsed, and tests that index into messages must check the size
// first.
Packet ReadPacket(fixture::PacketRig& rig) {
  Packet packet;
  const std::string control = rig.WorkFile("CONTROL.DAT");
  size_t start = 0;
  // Each turn leaves start just past a CR LF. Text after the last CR LF is never pushed, and start
  // then falls short of the file size, which the check below reports.
  for (size_t end; (end = control.find("\r\n", start)) != std::string::npos; start = end + 2)
    packet.control.push_back(control.substr(start, end - start));
  EXPECT_EQ(start, control.size()) << "CONTROL.DAT ends without CR LF";

  const std::string data = rig.WorkFile("MESSAGES.DAT");
  EXPECT_EQ(data.size() % kQwkBlockSize, 0u);
  const size_t blocks = data.size() / kQwkBlockSize;
  EXPECT_GE(blocks, 1u);
  EXPECT_EQ(data.substr(0, 21), "Produced by Kovasend.");
  std::map<uint16_t, std::vector<uint32_t>> by_conference;
  // Starts at 1 to pass over the producer block. pos counts blocks from 0, hence the + 1 for
  // message.block.
  for (size_t pos = 1; pos < blocks;) {
    PacketMessage message;
    message.block = static_cast<uint32_t>(pos + 1);
    message.header = QwkHeaderRec(data.substr(pos * kQwkBlockSize, kQwkBlockSize));
    // The block count is decimal text padded with blanks, such as "3     ", and includes the
    // header block itself, so 1 means a message without text.
    const int32_t n = TextNumber(TrimTrailing(message.header.Get(QwkHeaderRec::BlockCount), ' '));
    EXPECT_GE(n, 1) << "block " << pos;
    EXPECT_LE(pos + n, blocks) << "block " << pos;
    EXPECT_EQ(message.header.Get(QwkHeaderRec::Active), QwkHeaderRec::kActive);
    // The EXPECTs above do not stop the walk, so this must: a count of 0 would leave pos where it
    // is and loop forever, and one past the end would read text that is not there.
    if (n < 1 || pos + n > blocks) break;
    if (n > 1) {
      std::string text = data.substr((pos + 1) * kQwkBlockSize, (n - 1) * kQwkBlockSize);
      // A zero must follow even when the text fills its blocks exactly. A line of 127 characters
      // and its line end take 128 bytes, so one more block of zeros is needed: header, text and
      // zeros make a count of 3.
      EXPECT_EQ(text.back(), '\0') << "block " << pos;
      text.erase(text.find_last_not_of('\0') + 1);
      EXPECT_EQ(text.back(), kQwkLineEnd);
      // Every line is closed by kQwkLineEnd, the last one too, so empty lines survive the split:
      // "one", "" and "three" come back as three entries.
      for (size_t from = 0, at; (at = text.find(kQwkLineEnd, from)) != std::string::npos;
           from = at + 1)
        message.lines.push_back(text.substr(from, at - from));
    }
    // Appending during the walk keeps the blocks in file order, which the index must match record
    // for record.
    by_conference[message.header.Get(QwkHeaderRec::Conference)].push_back(message.block);
    packet.messages.push_back(message);
    pos += n;
  }

  std::map<uint16_t, std::vector<uint32_t>> indexed;
  for (const platform::FoundFile& found : platform::FindFiles({}, rig.WorkDir() + "*.NDX")) {
    // Cuts off the four characters of ".NDX" and reads the rest as the number, so "018.NDX" gives
    // 18. Turning the number back into a name below catches a file named in another form.
    const uint16_t conference =
        static_cast<uint16_t>(TextNumber(found.name.substr(0, found.name.size() - 4)));
    EXPECT_EQ(found.name, QwkIndexName(conference));
    const std::string ndx = rig.WorkFile(found.name);
    EXPECT_EQ(ndx.size() % QwkIndexRec::kSize, 0u);
    // Taking the reference creates the entry even when the file has no records, so an empty index
    // is compared as well.
    std::vector<uint32_t>& entries = indexed[conference];
    for (size_t at = 0; at + QwkIndexRec::kSize <= ndx.size(); at += QwkIndexRec::kSize) {
      QwkIndexRec rec(ndx.substr(at, QwkIndexRec::kSize));
      const std::string mbf = rec.Get(QwkIndexRec::Block);
      // The block number is stored as a four-byte Microsoft binary float, exponent byte last: 00
      // 00 00 82 is 2.0. The casts keep bytes above 7Fh from turning negative where char is
      // signed.
      entries.push_back(
          DecodeMbfSingle({static_cast<uint8_t>(mbf[0]), static_cast<uint8_t>(mbf[1]),
                           static_cast<uint8_t>(mbf[2]), static_cast<uint8_t>(mbf[3])}));
      // The index record has a single byte for the conference, so only the low byte can match: 300
      // is stored as 44.
      EXPECT_EQ(rec.Get(QwkIndexRec::Conference), conference & 0xFF);
    }
  }
  // Every conference with messages has its index; an index of a conference
  // without messages is empty.
  for (const auto& [conference, headers] : by_conference) EXPECT_EQ(indexed[conference], headers);
  // The opposite direction of the loop above. Looking up a conference that has no messages creates
  // an empty list, so its index passes only when it is empty too.
  for (const auto& [conference, entries] : indexed) EXPECT_EQ(entries, by_conference[conference]);
  return packet;
}

// Carries one session from Start through Write to the checks. The written lists begin empty and
// are filled by WriteQwkPacket, so after Write they hold what that single packet contained.
class QwkWriterTest : public ::testing::Test {
 protected:
  // The two tests about the new files list replace this with a path of their own before they call
  // Start.
  QwkWriterTest() { rig_.bbs().setup().Set(SetupRec::NewFilesList, ""); }

  // Takes the conference numbers the caller has selected, not area numbers. The packet files are
  // left open, so a test that does not go on to Write has to call CloseQwkFiles itself before
  // reading them.
  void Start(const std::vector<uint16_t>& selected) {
    rig_.Start(selected);
    rig_.session().users.user().Set(DoorUserRec::ScanPrivateMail, 1);
    rig_.session().log.OpenLog(LogVisit{1, true, "Linux", "John Q Public", "JOHNNY PUBLIC"});
    PrepareQwkFiles(rig_.session(), &files_);
  }
  // Closes the files after an aborted packet as well as a finished one, because the checks read
  // them from disk; the result is held back until that is done.
  bool Write() {
    const bool done = WriteQwkPacket(rig_.session(), rig_.table(), files_, areas_, emails_);
    CloseQwkFiles(&files_);
    return done;
  }
  // Scan table areas and base records are numbered differently, as private mail has an area of its
  // own. Tests therefore convert the record number AddBase returned instead of using it directly.
  uint32_t BaseArea(uint64_t record) { return AreaOfBaseRecord(static_cast<uint32_t>(record)); }
  std::string Log() { return rig_.NativeFile(rig_.bbs().NativeDir("temp") + "TEMPLOG.1"); }

  fixture::PacketRig rig_;
  QwkFiles files_;
  WrittenAreaList areas_;
  WrittenEmailList emails_;
};

// Follows one packet with private mail and two bases through every output: CONTROL.DAT, message
// headers and texts, index files, both written lists and the progress bar.
TEST_F(QwkWriterTest, WholePacketIsConsistent) {
  const std::string msgs = rig_.MsgDir();
  const uint64_t general = rig_.AddBase(fixture::LocalBase("GENERAL", 7, fixture::kColoredTitle));
  const uint64_t tech = rig_.AddBase(fixture::LocalBase("TECH", 300, "Tech Talk"));
  rig_.AddBase(fixture::LocalBase("BIG", 1234, "Big Base"));  // readable, not selected
  MsgBaseRec secret = fixture::LocalBase("SECRET", 5, "Sysops Only");
  // The caller does not meet this condition. Conference 5 is selected in Start below and must
  // still be absent from CONTROL.DAT, whereas BIG is listed there without being selected.
  secret.Set(MsgBaseRec::ReadCondition, "s255");
  rig_.AddBase(secret);

  FixtureMessage mail;
  mail.to = "John Q Public";
  mail.from = "Mary Smith";
  mail.subject = "For you";
  mail.lines = {"Hi John."};
  fixture::WriteEmail(msgs, mail);
  mail.to = "Mary Smith";
  mail.from = "Sam Sysop";
  mail.subject = "Not for John";
  fixture::WriteEmail(msgs, mail);
  // The caller's second name, which counts as his just like the real name in the first mail.
  // Sender and subject are left over from the mail before, so only the addressee can make it
  // personal.
  mail.to = "JOHNNY PUBLIC";
  fixture::WriteEmail(msgs, mail);

  FixtureMessage post;
  post.posted_at = SecondsOf(2001, 3, 5, 9, 7, 0);
  post.lines = {std::string(254, 'x')};
  fixture::WriteMessage(msgs, "GENERAL", post);
  // A message without text, which must come out as a header block alone.
  post.lines = {};
  fixture::WriteMessage(msgs, "GENERAL", post);
  post.lines = {"not chosen"};
  fixture::WriteMessage(msgs, "GENERAL", post);
  post.lines = {std::string(127, 'y')};  // exactly one block with its E3h
  // Moves the time on to 09:08:00. The TECH messages below reuse post, so both written area
  // entries are expected to carry this time.
  post.posted_at += 60;
  fixture::WriteMessage(msgs, "GENERAL", post);
  post.lines = {"one", "", "three"};
  fixture::WriteMessage(msgs, "TECH", post);
  fixture::WriteMessage(msgs, "TECH", post);

  Start({7, 300, 5});
  // One byte per mail in file order: all three are chosen, but only the first and third are
  // personal, which is why the e-mail list must be {1, 3}.
  rig_.SetArea(kPrivateMailArea, std::string{kChosenPersonal, kChosen, kChosenPersonal});
  // The gap at the third message shows that numbers follow the header records and not the count of
  // messages written: they must be 1, 2, 4.
  rig_.SetArea(BaseArea(general), std::string{kChosen, kChosen, kNotChosen, kChosen});
  rig_.SetArea(BaseArea(tech), Chosen(2));
  ASSERT_TRUE(Write());

  const Packet packet = ReadPacket(rig_);
  // The "3" before the first conference is the number of conferences less one: private mail, 7,
  // 300 and 1234 are four. After it each conference takes two lines, its number and its title, the
  // title of GENERAL without its color codes.
  const std::vector<std::string> control_start = {"Kovasend Test BBS",
                                                  "",
                                                  "555-555-0100",
                                                  "Sam Sysop, Sysop",
                                                  "0,KOVABBS",
                                                  "03-05-2001,12:00",
                                                  "JOHN Q PUBLIC",
                                                  "",
                                                  "0",
                                                  "0",
                                                  "3",
                                                  "0",
                                                  "Private Mail",
                                                  "7",
                                                  "Local Chat",
                                                  "300",
                                                  "Tech Talk",
                                                  "1234",
                                                  "Big Base",
                                                  "WELCOME",
                                                  "NEWS",
                                                  "GOODBYE"};
  EXPECT_EQ(packet.control, control_start);

  // Three mails, three of the four GENERAL messages and two from TECH. It is an ASSERT because the
  // checks below index up to message 7.
  ASSERT_EQ(packet.messages.size(), 8u);
  // The first message's header is block 1: index value 2.0.
  EXPECT_EQ(rig_.WorkFile("000.NDX").substr(0, 5), std::string("\x00\x00\x00\x82\x00", 5));
  const char* statuses = "***-----";
  const uint16_t conferences[] = {0, 0, 0, 7, 7, 7, 300, 300};
  // Mail has i + 2, so records 0 to 2 give 2, 3, 4. Base messages have i + 1, so GENERAL's records
  // 0, 1 and 3 give 1, 2, 4.
  const char* numbers[] = {"2", "3", "4", "1", "2", "4", "1", "2"};
  for (size_t m = 0; m < packet.messages.size(); ++m) {
    const QwkHeaderRec& h = packet.messages[m].header;
    EXPECT_EQ(h.Get(QwkHeaderRec::Status)[0], statuses[m]) << m;
    EXPECT_EQ(h.Get(QwkHeaderRec::Conference), conferences[m]) << m;
    EXPECT_EQ(TrimTrailing(h.Get(QwkHeaderRec::Number), ' '), numbers[m]) << m;
  }
  // Names are put in upper case and padded with blanks to the 25 characters of the field.
  EXPECT_EQ(packet.messages[1].header.Get(QwkHeaderRec::To), PadRight("MARY SMITH", 25));
  // 254 characters: blocks of 128 and 127 bytes and a zero, N = 3.
  EXPECT_EQ(packet.messages[3].header.Get(QwkHeaderRec::BlockCount), "3     ");
  EXPECT_EQ(packet.messages[3].lines, std::vector<std::string>{std::string(254, 'x')});
  EXPECT_EQ(packet.messages[3].header.Get(QwkHeaderRec::Date), "03-05-01");
  EXPECT_EQ(packet.messages[3].header.Get(QwkHeaderRec::Time), "09:07");
  EXPECT_EQ(packet.messages[4].header.Get(QwkHeaderRec::BlockCount), "1     ");
  // The line of 127 characters: its text fills one block exactly, and the block of zeros after it
  // brings the count to 3.
  EXPECT_EQ(packet.messages[5].header.Get(QwkHeaderRec::BlockCount), "3     ");
  EXPECT_EQ(packet.messages[6].lines, (std::vector<std::string>{"one", "", "three"}));

  // Only the mail addressed to the caller is marked for deletion.
  EXPECT_EQ(emails_, (WrittenEmailList{1, 3}));
  ASSERT_EQ(areas_.Filled().size(), 2u);
  // The last message written has header record 3, counted from 0, although only three were
  // written. The skipped record still counts.
  EXPECT_EQ(areas_.Filled()[0], (WrittenAreaEntry{1, 0, 3, SecondsOf(2001, 3, 5, 9, 8, 0)}));
  EXPECT_EQ(areas_.Filled()[1], (WrittenAreaEntry{1, 1, 1, SecondsOf(2001, 3, 5, 9, 8, 0)}));

  // The bar ends full: 42 cells drawn in all.
  const std::string sent = rig_.Transcript();
  EXPECT_NE(sent.find("Bundling mail: "), std::string::npos);
  EXPECT_EQ(std::count(sent.begin(), sent.end(), '\xDB'), 42);
}

// Both mails go into the packet, but only the one flagged personal may reach the e-mail list,
// since MarkEmailDeleted acts on that list afterwards.
TEST_F(QwkWriterTest, OthersMailReadWithReadAnyPrivateAcsIsNeverDeleted) {
  const std::string msgs = rig_.MsgDir();
  FixtureMessage mail;
  mail.to = "Mary Smith";
  fixture::WriteEmail(msgs, mail);
  mail.to = "John Q Public";
  fixture::WriteEmail(msgs, mail);
  // Starts the count of waiting mail at 0 although a mail is about to be deleted, so that taking
  // one off would take it below zero.
  rig_.bbs().user(BbsFixture::kCaller).Set(HostUserRec::WaitingMail, 0);
  rig_.bbs().WriteAll();
  Start({});
  rig_.SetArea(kPrivateMailArea, std::string{kChosen, kChosenPersonal});
  ASSERT_TRUE(Write());
  EXPECT_EQ(ReadPacket(rig_).messages.size(), 2u);
  // Record numbers in this list count from 1: 2 is the second mail, stored[1] below.
  ASSERT_EQ(emails_, WrittenEmailList{2});

  Session& session = rig_.session();
  EXPECT_EQ(MarkEmailDeleted(session.drives, session.host_config, BbsFixture::kCaller,
                             &session.host_user, emails_),
            1);
  const auto stored = fixture::ReadMessages(msgs, "EMAIL");
  EXPECT_FALSE(stored[0].header.HasStatus(MsgHeaderRec::kDeleted));
  EXPECT_TRUE(stored[1].header.HasStatus(MsgHeaderRec::kDeleted));
  // His count was 0 already: it does not go below.
  EXPECT_EQ(session.host_user.Get(HostUserRec::WaitingMail), 0);
}

// One base has damaged records and the other has more headers than were scanned. Neither may stop
// the packet or leave a message without its index record or block count.
TEST_F(QwkWriterTest, DamagedOrChangedHeaderFilesKeepThePacketConsistent) {
  const std::string msgs = rig_.MsgDir();
  const uint64_t damaged = rig_.AddBase(fixture::LocalBase("DAMAGED", 9, "Damaged"));
  const uint64_t grown = rig_.AddBase(fixture::LocalBase("GROWN", 10, "Grown"));

  FixtureMessage post;
  fixture::WriteMessage(msgs, "DAMAGED", post);
  // The header itself is readable, so the message is kept. Only its text is dropped, which leaves
  // a block count of 1.
  MsgHeaderRec beyond = fixture::HeaderOf(post);  // text far past the .DAT file
  beyond.Set(MsgHeaderRec::TextStart, 1000000);
  beyond.Set(MsgHeaderRec::TextLength, 50);
  fixture::WriteRawHeader(msgs, "DAMAGED", beyond);
  MsgHeaderRec broken = fixture::HeaderOf(post);  // second line's length runs past
  // Each line is a length byte and its characters: 3 and "abc", then 40h, which promises 64
  // characters where 2 are left. Only "abc" is expected back. The literal is split because a hex
  // escape takes in all hex digits after it, and "abc" would be read as part of \x03.
  broken.Set(MsgHeaderRec::TextStart, fixture::WriteRawText(msgs, "DAMAGED",
                                                            "\x03"
                                                            "abc\x40xy"));
  // The whole raw text: 1 + 3 bytes for the first line, 1 + 2 for the broken one.
  broken.Set(MsgHeaderRec::TextLength, 7);
  fixture::WriteRawHeader(msgs, "DAMAGED", broken);
  {  // a header cut off by a writer that died
    platform::File hdr;
    ASSERT_EQ(hdr.OpenNative(msgs + "DAMAGED.HDR", platform::OpenMode::kReadWrite), 0);
    uint64_t size = 0;
    ASSERT_EQ(hdr.Size(&size), 0);
    // Appends 100 bytes, less than a whole header, behind the three good ones. The base must end
    // at the third although the scan below claims six.
    ASSERT_EQ(hdr.WriteAt(size, std::string(100, '\x7F').data(), 100), 0);
  }
  for (int m = 0; m < 5; ++m) fixture::WriteMessage(msgs, "GROWN", post);

  Start({9, 10});
  rig_.SetArea(BaseArea(damaged), Chosen(6));  // more bytes than whole headers
  rig_.SetArea(BaseArea(grown), Chosen(3));    // two headers posted since the scan
  ASSERT_TRUE(Write());

  const Packet packet = ReadPacket(rig_);
  // Three from each base: DAMAGED ends at its last whole header, GROWN where the scan bytes end.
  ASSERT_EQ(packet.messages.size(), 6u);
  EXPECT_EQ(packet.messages[1].header.Get(QwkHeaderRec::BlockCount), "1     ");
  EXPECT_EQ(packet.messages[2].lines, std::vector<std::string>{"abc"});
  ASSERT_EQ(areas_.Filled().size(), 2u);
  EXPECT_EQ(areas_.Filled()[0].LastIndex, 2u);
  EXPECT_EQ(areas_.Filled()[1].LastIndex, 2u);
}

// Each base has one reason of its own for being left out: skipped by the caller, not selected, no
// text file, nothing chosen, or no files whatever.
TEST_F(QwkWriterTest, AreasThatDoNotTakePartAreLeftOut) {
  const std::string msgs = rig_.MsgDir();
  FixtureMessage post;
  const uint64_t skipped = rig_.AddBase(fixture::LocalBase("SKIPPED", 1, "Skipped"));
  const uint64_t unselected = rig_.AddBase(fixture::LocalBase("UNSEL", 2, "Not selected"));
  const uint64_t no_text = rig_.AddBase(fixture::LocalBase("NOTEXT", 3, "No text file"));
  const uint64_t none_chosen = rig_.AddBase(fixture::LocalBase("NONE", 4, "None chosen"));
  const uint64_t no_files = rig_.AddBase(fixture::LocalBase("NOFILES", 6, "No files"));
  for (const char* stem : {"SKIPPED", "UNSEL", "NOTEXT", "NONE"})
    fixture::WriteMessage(msgs, stem, post);
  ASSERT_EQ(platform::DeleteFile({}, msgs + "NOTEXT.DAT"), 0);

  // Conference 2 is missing here, so UNSEL stays out in spite of its chosen message.
  Start({1, 3, 4, 6});  // no EMAIL.HDR either
  rig_.SetArea(kPrivateMailArea, "");
  rig_.SetArea(BaseArea(skipped), Chosen(1), kScannedMode | kSkipped);
  rig_.SetArea(BaseArea(unselected), Chosen(1));
  rig_.SetArea(BaseArea(no_text), Chosen(1));
  rig_.SetArea(BaseArea(none_chosen), std::string(1, kNotChosen));
  rig_.SetArea(BaseArea(no_files), Chosen(1));
  ASSERT_TRUE(Write());

  EXPECT_TRUE(ReadPacket(rig_).messages.empty());
  // A base that takes no part must not leave an empty index file behind either.
  EXPECT_TRUE(platform::FindFiles({}, rig_.WorkDir() + "*.NDX").empty());
  EXPECT_TRUE(areas_.empty());
  EXPECT_NE(rig_.Transcript().find("Error"), std::string::npos);  // the missing e-mail base
}

// Index files are made new; two bases of one number (a sysop's slip) share
// an index name, and the later base's index replaces the earlier one's.
TEST_F(QwkWriterTest, TwoBasesOfOneNumberStillMakeAPacket) {
  FixtureMessage post;
  const uint64_t first = rig_.AddBase(fixture::LocalBase("FIRST", 5, "First"));
  const uint64_t second = rig_.AddBase(fixture::LocalBase("SECOND", 5, "Second"));
  fixture::WriteMessage(rig_.MsgDir(), "FIRST", post);
  for (int m = 0; m < 2; ++m) fixture::WriteMessage(rig_.MsgDir(), "SECOND", post);
  Start({5});
  rig_.SetArea(kPrivateMailArea, "");
  rig_.SetArea(BaseArea(first), Chosen(1));
  rig_.SetArea(BaseArea(second), Chosen(2));
  ASSERT_TRUE(Write());
  // Two records are those of SECOND alone. Three would mean that its index had been appended to
  // that of FIRST.
  EXPECT_EQ(rig_.WorkFile("005.NDX").size(), 2 * QwkIndexRec::kSize);
}

// Enough small bases that they are opened on worker threads: the packet,
// the written lists and the screen are those of one thread, over a base
// without files, one whose scan record cannot be read, one cut short since
// the scan and one of several stretches.
TEST(QwkWriterThreadsTest, ManySmallBasesOpenedOnWorkersWriteTheBytesOfOneThread) {
  // Flattens a run into strings, so that two runs made in separate fixture trees can be compared
  // whole.
  struct Written {
    std::string files, lists, screen;
  };
  Written written[2];
  for (Threading threading : {Threading::kWorkers, Threading::kOneThread}) {
    fixture::PacketRig rig;
    rig.bbs().setup().Set(SetupRec::NewFilesList, "");
    rig.bbs().WriteAll();
    std::vector<uint16_t> selected;
    std::vector<int> counts;
    for (int b = 0; b < 40; ++b) {
      const std::string stem = "B" + std::to_string(b);
      rig.AddBase(fixture::LocalBase(stem, static_cast<uint16_t>(b + 1), stem));
      // Most bases get 0 to 5 messages. Base 17 gets 1300, enough for several stretches. The count
      // is pushed before the continue below, which keeps counts[b] in step with b.
      counts.push_back(b == 17 ? 1300 : b % 6);
      // Leaves out the push onto selected as well, so conference 10 is not among those given to
      // Start.
      if (b == 9) continue;  // no files at all
      for (int m = 0; m < counts.back(); ++m) {
        FixtureMessage post;
        post.posted_at = 1000 + m;
        // Line count, length and letter vary with base and message, so messages swapped or taken
        // from the wrong base change the packet's bytes.
        post.lines.assign(1 + m % 4, std::string(10 + b, static_cast<char>('a' + m % 26)));
        fixture::WriteMessage(rig.MsgDir(), stem, post);
      }
      selected.push_back(static_cast<uint16_t>(b + 1));
    }
    platform::DriveMap drives;
    // A directory under the name of the scan file: it exists but cannot be read as a record.
    ASSERT_EQ(platform::MakeDirectory(drives, rig.MsgDir() + "B13.SCN"), 0);
    rig.Start(selected);
    for (int b = 0; b < 40; ++b) {
      std::string bytes;
      // Every fifth message, starting with the third, is not chosen, so the stretches of the large
      // base have gaps in them.
      for (int m = 0; m < counts[b]; ++m) bytes += m % 5 == 2 ? kNotChosen : kChosen;
      if (b == 9) bytes = std::string(3, kChosen);
      // Base 26 has 2 messages and now 6 scan bytes. It must end after the second and still get
      // its index.
      if (b == 26) bytes += std::string(4, kChosen);  // headers gone since the scan
      rig.SetArea(AreaOfBaseRecord(static_cast<uint32_t>(b)), bytes);
    }
    QwkFiles files;
    WrittenAreaList areas;
    WrittenEmailList emails;
    PrepareQwkFiles(rig.session(), &files);
    ASSERT_TRUE(WriteQwkPacket(rig.session(), rig.table(), files, areas, emails, threading));
    CloseQwkFiles(&files);
    // Element 0 holds the run with workers and element 1 the one on a single thread, whatever the
    // order of the loop.
    Written& out = written[threading == Threading::kWorkers ? 0 : 1];
    for (const platform::FoundFile& found : platform::FindFiles({}, rig.WorkDir() + "*.*"))
      out.files += found.name + " " + rig.WorkFile(found.name) + "\n";
    for (const WrittenAreaEntry& entry : areas.Filled())
      out.lists += std::to_string(entry.BaseIndex) + " " + std::to_string(entry.LastIndex) + "\n";
    out.screen = rig.Transcript();
  }
  // Compared inside EXPECT_TRUE so that a mismatch does not print two whole binary packets.
  EXPECT_TRUE(written[0].files == written[1].files);
  EXPECT_EQ(written[0].lists, written[1].lists);
  EXPECT_EQ(written[0].screen, written[1].screen);
  // The bases without files or scan record are left out; the others are in.
  EXPECT_EQ(written[1].files.find("010.NDX"), std::string::npos);
  // Conference numbers are one higher than b: 014 is base 13 with the unreadable scan record, 018
  // the large base and 027 the one cut short.
  EXPECT_EQ(written[1].files.find("014.NDX"), std::string::npos);
  EXPECT_NE(written[1].files.find("018.NDX"), std::string::npos);
  EXPECT_NE(written[1].files.find("027.NDX"), std::string::npos);
}

// A key waiting before the first base either ends the packet with no messages or has no effect;
// the screen and the log must agree with the return value.
TEST(QwkWriterAbortTest, BlankAbortsOtherKeysAreThrownAway) {
  FixtureMessage post;
  struct Case {
    std::string keys;
    bool done;
    size_t messages;
  };
  const Case cases[] = {{"x", true, 6}, {" ", false, 0}};
  for (const Case& c : cases) {
    fixture::PacketRig rig;  // a fresh tree per case
    rig.AddBase(fixture::LocalBase("FIRST", 1, "First"));
    rig.AddBase(fixture::LocalBase("SECOND", 2, "Second"));
    for (int m = 0; m < 3; ++m) fixture::WriteMessage(rig.MsgDir(), "FIRST", post);
    for (int m = 0; m < 3; ++m) fixture::WriteMessage(rig.MsgDir(), "SECOND", post);
    rig.Start({1, 2});
    rig.session().log.OpenLog(LogVisit{1, true, "Linux", "John Q Public", "JOHNNY PUBLIC"});
    rig.SetArea(AreaOfBaseRecord(0), Chosen(3));
    rig.SetArea(AreaOfBaseRecord(1), Chosen(3));
    QwkFiles files;
    WrittenAreaList areas;
    WrittenEmailList emails;
    PrepareQwkFiles(rig.session(), &files);
    // Pressed after the files are prepared and before the writer runs, so the key is already there
    // at the first look, ahead of any message. That is why the blank gives 0 messages and not 3.
    rig.keyboard().Press(c.keys);
    EXPECT_EQ(WriteQwkPacket(rig.session(), rig.table(), files, areas, emails), c.done);
    CloseQwkFiles(&files);
    // ReadPacket also applies its structural checks to the aborted packet, which must still have
    // its producer block and a matching index.
    EXPECT_EQ(ReadPacket(rig).messages.size(), c.messages) << c.keys;
    const std::string log = rig.NativeFile(rig.bbs().NativeDir("temp") + "TEMPLOG.1");
    EXPECT_EQ(log.find(" Bundling aborted!") != std::string::npos, !c.done);
    EXPECT_EQ(rig.Transcript().find("Aborted.") != std::string::npos, !c.done);
  }
}

TEST_F(QwkWriterTest, PreparedFilesCarryTheNewFilesList) {
  const std::string list = rig_.bbs().NativeDir("data") + "NEWFILES.TXT";
  std::string listed;
  // Adds up to 20,890 bytes, so the copy is checked over far more than a few lines.
  for (int i = 0; i < 1000; ++i) listed += "FILE" + std::to_string(i) + ".ZIP  A file\r\n";
  ASSERT_EQ(platform::WriteWholeFile({}, list, listed), 0);
  rig_.bbs().setup().Set(SetupRec::NewFilesList, list);
  rig_.bbs().WriteAll();
  Start({});
  CloseQwkFiles(&files_);

  EXPECT_EQ(rig_.WorkFile("NEWFILES.DAT"), listed);
  // Preparing only creates the file. The producer block comes with WriteQwkPacket, which this test
  // never calls.
  EXPECT_EQ(rig_.WorkFile("MESSAGES.DAT"), "");
  EXPECT_EQ(rig_.WorkFile("DOOR.ID"), std::string("DOOR = Kovasend\r\nVERSION = ") + VersionText() +
                                          "\r\nSYSTEM = Renegade\r\n");
  EXPECT_TRUE(rig_.WorkFileExists("TOREADER.EXT"));
  EXPECT_EQ(rig_.WorkFile("TOREADER.EXT"), "");
  EXPECT_TRUE(rig_.WorkFileExists("CONTROL.DAT"));
}

TEST(QwkPacketFilesTest, PreparedFilesAreNeverWrittenThroughWhatStandsThere) {
  fixture::ExpectPacketFilesRefuseLinks<QwkFiles>(
      {"CONTROL.DAT", "DOOR.ID", "TOREADER.EXT", "MESSAGES.DAT"}, PrepareQwkFiles, CloseQwkFiles);
}

// A path to a list that does not exist must not fail the preparation, nor leave an empty
// NEWFILES.DAT in the packet, unlike TOREADER.EXT, which is made even though it is empty.
TEST_F(QwkWriterTest, MissingNewFilesListIsLeftOut) {
  rig_.bbs().setup().Set(SetupRec::NewFilesList, rig_.bbs().NativeDir("data") + "NOSUCH.TXT");
  rig_.bbs().WriteAll();
  Start({});
  CloseQwkFiles(&files_);
  EXPECT_FALSE(rig_.WorkFileExists("NEWFILES.DAT"));
}

}  // namespace
}  // namespace ks

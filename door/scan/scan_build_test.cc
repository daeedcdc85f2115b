/*
 * Runs whole scans over message files built by a rig and checks the area entries, selection bytes,
 * screen text and log they leave. The usual order is posts and settings, then Open, the scan and
 * the checks. The table holds one byte per header: 0x01 new, 0x02 personal, 0x04 to ALL, 0x08
 * keyword hit, 0x10 filter hit, 0x40 selected, 0x80 ineligible. All but the last two tests call
 * ScanAreas directly, which leaves the table file readable unless the caller aborts; those two use
 * BuildScanTable, which deletes it at the end.
 */
#include "door/scan/scan_build.h"

#include <gtest/gtest.h>

#include "common/platform/directory.h"
#include "door/scan/scan_stretch.h"
#include "tests/fixture/scan_rig.h"

namespace ks {
namespace {

using fixture::FixtureMessage;
using fixture::ScanRig;

// The default time of 5000 lies above the last-read value of 100 used with it, so a message is new
// unless a test passes an earlier time.
FixtureMessage From(std::string from, std::string to, int32_t posted_at = 5000) {
  FixtureMessage message;
  message.from = std::move(from);
  message.to = std::move(to);
  message.posted_at = posted_at;
  return message;
}

// Counts the bytes that have all of the given bits set, not just one of them: for a mask of 0x41,
// 0x45 counts and 0x05 does not.
uint32_t CountBits(const std::string& bytes, uint8_t bits) {
  uint32_t n = 0;
  for (char c : bytes)
    if ((static_cast<uint8_t>(c) & bits) == bits) ++n;
  return n;
}

class ScanBuildTest : public ::testing::Test {
 protected:
  // The empty writer will do even for a Blue Wave scan: ScanAreas tests AreaRecord before calling
  // it and never uses WritePacket.
  bool Scan(bool qwk = true) { return ScanAreas(rig.session(), rig.table, qwk, {}); }
  ScanRig rig;
};

TEST_F(ScanBuildTest, FreshAreaIsMarkedNAndEverythingNewIsChosen) {
  uint32_t area = rig.AddBase(fixture::LocalBase("GEN", 1, "|09General ^3Chat"));
  rig.PostMany("GEN", 3, 100);
  rig.PostMany("GEN", 2, 900);
  rig.SetLastRead("GEN", 500);
  rig.Open();
  ASSERT_TRUE(Scan());

  const ScanAreaEntry& entry = rig.entry(area);
  EXPECT_EQ(entry.Mode, 0x0121);
  EXPECT_EQ(entry.TotalCount, 5u);
  EXPECT_EQ(entry.NewCount, 2u);
  EXPECT_EQ(entry.DownloadCount, 2u);
  EXPECT_EQ(entry.MessageCount, 5u);
  // Old messages keep their place in the table, so that a byte's position is the header's index.
  // The three posts at 100 lie below the last-read 500 and get only 0x04 (to ALL); the two at 900
  // get 0x04 + 0x01 + 0x40 = 0x45.
  EXPECT_EQ(rig.Bytes(area), std::string("\x04\x04\x04\x45\x45", 5));
  EXPECT_EQ(rig.table.SelectedTotal, 2u);
  EXPECT_EQ(rig.table.TotalDownload, 2u);
  // The row fills a line: number, stripped title, status, total and counts.
  EXPECT_NE(rig.view.text().find("   3 General Chat              --N---     5     2"),
            std::string::npos)
      << rig.view.text();
  EXPECT_NE(rig.LogText().find(" Scanning totals:  5 total, 2 new, 0 personal."),
            std::string::npos);
}

TEST_F(ScanBuildTest, KeywordAndFilterScanShowOnlyWhenASlotIsFilled) {
  rig.Open();
  ASSERT_TRUE(Scan());
  EXPECT_NE(rig.view.text().find("Keyword Scan: OFF"), std::string::npos);
  EXPECT_NE(rig.view.text().find("Filters Scan: OFF"), std::string::npos);

  ScanRig other;
  // One slot well past the first must be enough to turn the keyword row ON, while the filter row
  // stays OFF: the two are judged separately.
  other.door_user().Set(DoorUserRec::Keyword(6), "HELLO");
  other.Open();
  ASSERT_TRUE(ScanAreas(other.session(), other.table, true, {}));
  EXPECT_NE(other.view.text().find("Keyword Scan: ON"), std::string::npos);
  EXPECT_NE(other.view.text().find("Filters Scan: OFF"), std::string::npos);
}

TEST_F(ScanBuildTest, ClassifiesEachMessage) {
  rig.door_user().Set(DoorUserRec::Keyword(2), "PASCAL");
  rig.door_user().Set(DoorUserRec::Filter(0), "SPAM");
  uint32_t area = rig.AddBase(fixture::LocalBase("GEN", 1, "General"));
  FixtureMessage keyword = From("Mary Smith", "Bob");
  keyword.subject = "Turbo Pascal tips";
  // The filter SPAM is found inside the sender's name and the keyword PASCAL inside a subject, in
  // both cases as part of a longer text and whatever the case of the letters.
  FixtureMessage filtered = From("Spammer", "Bob");
  FixtureMessage deleted = From("Mary Smith", "All");
  deleted.status_bits = MsgHeaderRec::kDeleted;
  FixtureMessage unvalidated = From("Mary Smith", "All");
  unvalidated.status_bits = MsgHeaderRec::kUnvalidated;
  rig.Post("GEN", From("Mary Smith", "JOHN Q PUBLIC"));  // 0 personal (real name, any case)
  rig.Post("GEN", From("Mary Smith", "john q public"));  // 1 personal
  rig.Post("GEN", From("Mary Smith", "  all  "));        // 2 to ALL
  rig.Post("GEN", keyword);                              // 3 keyword hit
  rig.Post("GEN", filtered);                             // 4 filter hit
  rig.Post("GEN", deleted);                              // 5 total only
  rig.Post("GEN", unvalidated);                          // 6 total only
  rig.Post("GEN", From("Mary Smith", "Bob", 10));        // 7 old: bits only
  rig.SetLastRead("GEN", 100);
  rig.Open();
  ASSERT_TRUE(Scan());

  // Every new eligible message holds 0x41 plus its kind: 0x43 personal, 0x45 to ALL, 0x49 keyword,
  // 0x51 filter. A filter hit is therefore still chosen by the scan, only marked. Deleted and
  // unvalidated messages hold 0x80 alone, and the old one to Bob has no bit at all.
  EXPECT_EQ(rig.Bytes(area), std::string("\x43\x43\x45\x49\x51\x80\x80\x00", 8));
  const ScanAreaEntry& entry = rig.entry(area);
  // A base's total is its number of headers, so the two ineligible messages and the old one count
  // here, but not in NewCount: 8 - 2 - 1 = 5.
  EXPECT_EQ(entry.TotalCount, 8u);
  EXPECT_EQ(entry.NewCount, 5u);
  EXPECT_EQ(entry.DownloadCount, 5u);
  EXPECT_EQ(entry.PersonalCount, 2u);
  EXPECT_EQ(entry.ToAllCount, 1u);
  EXPECT_EQ(entry.KeywordCount, 1u);
  EXPECT_EQ(entry.FilterCount, 1u);
}

// Runs the same three posts without and with the flag. The caller's own messages are known by
// logon name and by real name alike, so that with the flag only Mary Smith's is left to download,
// while the total stays 3.
TEST_F(ScanBuildTest, OwnMessagesAreLeftOutOnlyWhenAsked) {
  for (bool skip_own : {false, true}) {
    ScanRig own;
    if (skip_own) own.door_user().Set(DoorUserRec::Flags, DoorUserRec::kSkipOwnMessages);
    uint32_t area = own.AddBase(fixture::LocalBase("GEN", 1, "General"));
    own.Post("GEN", From("johnny public", "All"));  // by logon name
    own.Post("GEN", From("John Q Public", "All"));  // by real name
    own.Post("GEN", From("Mary Smith", "All"));
    own.Open();
    ASSERT_TRUE(ScanAreas(own.session(), own.table, true, {}));
    EXPECT_EQ(own.entry(area).DownloadCount, skip_own ? 1u : 3u) << skip_own;
    EXPECT_EQ(own.entry(area).TotalCount, 3u);
  }
}

TEST_F(ScanBuildTest, PrivateMessagesOfOthersNeedReadAnyPrivate) {
  for (bool read_any : {false, true}) {
    ScanRig priv;
    if (read_any) priv.setup().Set(SetupRec::ReadAnyPrivateAcs, "");
    uint32_t area = priv.AddBase(fixture::PrivateAllowedBase("PRV", 1, "Private Base"));
    FixtureMessage to_other = From("Mary Smith", "Bob");
    to_other.status_bits = MsgHeaderRec::kPrivate;
    FixtureMessage to_caller = From("Mary Smith", "Johnny Public");
    to_caller.status_bits = MsgHeaderRec::kPrivate;
    priv.Post("PRV", to_other);
    priv.Post("PRV", to_caller);
    priv.Open();
    ASSERT_TRUE(ScanAreas(priv.session(), priv.table, true, {}));
    // Without the right, the message to Bob is ineligible (0x80). With it, the message is new and
    // selected but not personal (0x41). The one to the caller is 0x43 both times.
    EXPECT_EQ(priv.Bytes(area), read_any ? std::string("\x41\x43", 2) : std::string("\x80\x43", 2));
  }
}

TEST_F(ScanBuildTest, AreaLimitChoosesTheFirstNewMessagesAndSaysSo) {
  rig.setup().Set(SetupRec::MaxAreaMessages, 10);
  uint32_t area = rig.AddBase(fixture::LocalBase("GEN", 1, "General"));
  rig.PostMany("GEN", 25);
  rig.Open();
  ASSERT_TRUE(Scan());

  std::string bytes = rig.Bytes(area);
  EXPECT_EQ(bytes.substr(0, 10), std::string(10, '\x45'));
  // The limit takes away only the selected bit: 0x45 without 0x40 is 0x05. These 15 messages stay
  // marked new, and NewCount includes them because it is raised before the limit is asked.
  EXPECT_EQ(bytes.substr(10), std::string(15, '\x05'));
  EXPECT_EQ(rig.entry(area).NewCount, 25u);
  EXPECT_EQ(rig.entry(area).DownloadCount, 10u);
  EXPECT_TRUE(rig.table.AreaLimitHit);
  EXPECT_NE(rig.view.text().find("Maximum messages per base limit of 10 reached.\r\n\r\n"),
            std::string::npos);
}

TEST_F(ScanBuildTest, PacketLimitSpansBasesAndLeavesPrivateMailOut) {
  rig.setup().Set(SetupRec::MaxPacketMessages, 50);
  // Private mail is scanned here without being switched on by the test; netmail, in the tests that
  // need it, has to be.
  for (int i = 0; i < 5; ++i) rig.Mail(From("Mary Smith", "Johnny Public"));
  uint32_t first = rig.AddBase(fixture::LocalBase("ONE", 1, "One"));
  uint32_t second = rig.AddBase(fixture::LocalBase("TWO", 2, "Two"));
  rig.PostMany("ONE", 30);
  rig.PostMany("TWO", 30);
  rig.Open();
  ASSERT_TRUE(Scan());

  EXPECT_EQ(rig.entry(kPrivateMailArea).DownloadCount, 5u);
  EXPECT_EQ(rig.entry(first).DownloadCount, 30u);
  // SelectedTotal runs on from base to base: ONE takes 30 of the 50, so TWO gets the 20 that are
  // left. The five private messages never enter SelectedTotal, but they do count in the download
  // total, which makes 55.
  EXPECT_EQ(rig.entry(second).DownloadCount, 20u);
  EXPECT_EQ(rig.table.SelectedTotal, 50u);
  EXPECT_EQ(rig.table.TotalDownload, 55u);
  EXPECT_TRUE(rig.table.PacketLimitHit);
  EXPECT_FALSE(rig.table.AreaLimitHit);
  EXPECT_NE(rig.view.text().find("Maximum total messages limit of 50 reached."), std::string::npos);
}

TEST_F(ScanBuildTest, PrivateAreasHoldOnlyTheCallersMail) {
  rig.door_user().Set(DoorUserRec::ScanPrivateNetmail, 1);
  FixtureMessage netmail = From("Mary Smith", "Johnny Public");
  netmail.status_bits = MsgHeaderRec::kNetmail;
  FixtureMessage deleted = From("Mary Smith", "Johnny Public");
  deleted.status_bits = MsgHeaderRec::kDeleted;
  rig.Mail(From("Mary Smith", "Johnny Public"));
  rig.Mail(From("Johnny Public", "Mary Smith"));
  rig.Mail(netmail);
  rig.Mail(deleted);
  rig.Open();
  // It has to be a Blue Wave scan, since a QWK scan leaves the netmail area out.
  ASSERT_TRUE(Scan(false));

  // Both private areas are read from the same e-mail file, so each has a byte for all four
  // headers. The netmail bit decides which area takes a message: header 0 is mail, header 2
  // netmail, and each is ineligible in the other area.
  EXPECT_EQ(rig.Bytes(kPrivateMailArea), std::string("\x43\x80\x80\x80", 4));
  EXPECT_EQ(rig.Bytes(kPrivateNetmailArea), std::string("\x80\x80\x43\x80", 4));
  // Unlike a base, a private area counts only eligible messages in its total: 1 of the 4 headers.
  EXPECT_EQ(rig.entry(kPrivateMailArea).TotalCount, 1u);
  EXPECT_EQ(rig.entry(kPrivateMailArea).ByteSize, rig.entry(kPrivateNetmailArea).ByteSize);
  EXPECT_GT(rig.entry(kPrivateMailArea).ByteSize, 326u);
  EXPECT_EQ(rig.table.SelectedTotal, 0u);
}

TEST_F(ScanBuildTest, NetmailIsNeverScannedForQwk) {
  rig.door_user().Set(DoorUserRec::ScanPrivateNetmail, 1);
  FixtureMessage netmail = From("Mary Smith", "Johnny Public");
  netmail.status_bits = MsgHeaderRec::kNetmail;
  rig.Mail(netmail);
  rig.Open();
  ASSERT_TRUE(Scan(true));
  // The area is passed over before its entry is touched, so the mode stays 0 although the caller
  // asked for netmail.
  EXPECT_EQ(rig.entry(kPrivateNetmailArea).Mode, 0);
  EXPECT_EQ(rig.entry(kPrivateNetmailArea).MessageCount, 0u);
}

TEST_F(ScanBuildTest, MissingFilesLeaveEmptyAreasAndTheScanGoesOn) {
  // No e-mail is ever written here: EMAIL.HDR does not exist.
  uint32_t empty = rig.AddBase(fixture::LocalBase("NONE", 1, "No Headers"));
  uint32_t full = rig.AddBase(fixture::LocalBase("GEN", 2, "General"));
  rig.PostMany("GEN", 2);
  rig.Open();
  ASSERT_TRUE(Scan());

  // The status is written and the mode set before the header file is opened, so an area whose file
  // is missing still shows as scanned, with zero counts.
  EXPECT_NE(rig.view.text().find("Private Mail              --N--- Error"), std::string::npos);
  EXPECT_EQ(rig.entry(kPrivateMailArea).Mode, 0x0121);
  EXPECT_EQ(rig.entry(kPrivateMailArea).MessageCount, 0u);
  EXPECT_EQ(rig.entry(empty).Mode, 0x0121);
  EXPECT_EQ(rig.entry(empty).TotalCount, 0u);
  EXPECT_EQ(rig.entry(full).DownloadCount, 2u);
}

TEST_F(ScanBuildTest, UnreadableScanRecordSkipsTheArea) {
  uint32_t area = rig.AddBase(fixture::LocalBase("GEN", 1, "General"));
  rig.PostMany("GEN", 2);
  // A directory where the host's scan file should be cannot be read.
  platform::DriveMap drives;
  ASSERT_EQ(platform::MakeDirectory(drives, rig.msg_dir() + "GEN.SCN"), 0);
  rig.Open();
  ASSERT_TRUE(Scan());
  EXPECT_NE(rig.view.text().find("Error in .SCN\r\n"), std::string::npos);
  EXPECT_NE(rig.LogText().find(" Error in GEN.SCN; area skipped"), std::string::npos);
  EXPECT_EQ(rig.entry(area).Mode, 0x0121);
  // The base is given up before its counts are set, so the total is 0 although two messages were
  // posted.
  EXPECT_EQ(rig.entry(area).TotalCount, 0u);
}

// Enough bases that they are opened on worker threads: the rows, the log
// and the table are those of the scan on one thread, over bases without a
// header file, with an unreadable scan record, and of several stretches.
TEST(ScanBuildThreadsTest, ManyBasesOpenedOnWorkersScanAsOnOneThread) {
  struct Scanned {
    std::string screen, log, entries;
  };
  Scanned scanned[2];
  for (Threading threading : {Threading::kWorkers, Threading::kOneThread}) {
    ScanRig rig;
    std::vector<uint32_t> areas;
    for (int b = 0; b < 48; ++b) {
      const std::string stem = "B" + std::to_string(b);
      areas.push_back(rig.AddBase(fixture::LocalBase(stem, static_cast<uint16_t>(b + 1), stem)));
      if (b % 11 == 5) continue;  // no header file
      // Base 30 fills two stretches and puts 7 headers in a third, so that it needs stretches
      // beyond the one read with its opening. The others hold 0 to 6 messages.
      rig.PostMany(stem, b == 30 ? 2 * kScanStretchHeaders + 7 : b % 7, 1000);
      // B20 gets no last-read value, because its .SCN name goes to a directory below.
      if (b != 20) rig.SetLastRead(stem, 1000 + b % 3);
    }
    platform::DriveMap drives;
    ASSERT_EQ(platform::MakeDirectory(drives, rig.msg_dir() + "B20.SCN"), 0);
    rig.Open();
    ASSERT_TRUE(ScanAreas(rig.session(), rig.table, true, {}, threading));
    Scanned& out = scanned[threading == Threading::kWorkers ? 0 : 1];
    out.screen = rig.view.text();
    out.log = rig.LogText();
    for (uint32_t area : areas) {
      const ScanAreaEntry& entry = rig.entry(area);
      // The offset shows the order in which bytes were appended: a base taken out of turn would
      // move the offsets even if its own bytes were right.
      out.entries += std::to_string(entry.Mode) + " " + std::to_string(entry.TotalCount) + " " +
                     std::to_string(entry.NewCount) + " " + std::to_string(entry.DownloadCount) +
                     " " + std::to_string(entry.SelectionOffset) + " " + rig.Bytes(area) + "\n";
    }
  }
  EXPECT_EQ(scanned[0].screen, scanned[1].screen);
  EXPECT_EQ(scanned[0].log, scanned[1].log);
  EXPECT_EQ(scanned[0].entries, scanned[1].entries);
  // Two scans that both skipped the hard cases would compare equal. These checks make sure that
  // the unreadable scan record was met and that at least one full stretch of chosen messages went
  // through.
  EXPECT_NE(scanned[1].screen.find("Error in .SCN"), std::string::npos);
  EXPECT_NE(scanned[1].entries.find(std::string(kScanStretchHeaders, '\x45')), std::string::npos);
}

TEST_F(ScanBuildTest, UnselectedOrUnreadableBasesAreNotScanned) {
  uint32_t unselected = rig.AddBase(fixture::LocalBase("ONE", 1, "One"), false);
  MsgBaseRec closed = fixture::LocalBase("TWO", 2, "Two");
  closed.Set(MsgBaseRec::ReadCondition, fixture::kSysopOnly);
  uint32_t unreadable = rig.AddBase(closed);
  rig.PostMany("ONE", 2);
  rig.PostMany("TWO", 2);
  rig.Open();
  ASSERT_TRUE(Scan());
  // Neither base gets a row or an entry, one for want of selection, the other for want of read
  // access; the mode of 0 is what tells them from scanned areas without messages.
  EXPECT_EQ(rig.entry(unselected).Mode, 0);
  EXPECT_EQ(rig.entry(unreadable).Mode, 0);
  EXPECT_EQ(rig.table.TotalDownload, 0u);
}

TEST_F(ScanBuildTest, BlankAbortsTheScanAndDeletesTheTable) {
  rig.AddBase(fixture::LocalBase("GEN", 1, "General"));
  rig.PostMany("GEN", 3);
  // The x is read and dropped, and the blank after it aborts: the abort check reads on through the
  // waiting keys until it finds a blank.
  rig.keyboard.Press("x ");
  rig.Open();
  EXPECT_FALSE(Scan());
  EXPECT_NE(rig.view.text().find("\r\nAborted.\r\n"), std::string::npos);
  EXPECT_NE(rig.LogText().find(" Scanning aborted!"), std::string::npos);
  EXPECT_EQ(rig.clock.slept_ms(), 1500);
  EXPECT_FALSE(platform::RegularFileExists(platform::DriveMap{}, rig.ScanTablePath()));
}

TEST_F(ScanBuildTest, HeaderLostMidScanKeepsWhatWasClassified) {
  // Stretches of headers are read ahead of the one being counted, at most
  // eight; the file is cut beyond their reach.
  constexpr uint32_t kKept = 8 * kScanStretchHeaders + 5;
  uint32_t cut = rig.AddBase(fixture::LocalBase("CUT", 1, "Cut Short"));
  uint32_t next = rig.AddBase(fixture::LocalBase("GEN", 2, "General"));
  rig.PostMany("CUT", 10 * kScanStretchHeaders);
  rig.PostMany("GEN", 2);
  rig.Open();
  // Another node cuts the header file to kKept and a half headers once the
  // scan has counted it: the key check at the first stretch is the moment.
  rig.session().terminal->handlers().LocalKey = [&](int key) {
    // Runs inside the scan's own key check, after the message count was taken. Returning the key
    // unchanged lets the scan see an x, which does not abort it.
    platform::File file;
    EXPECT_EQ(file.OpenNative(rig.msg_dir() + "CUT.HDR", platform::OpenMode::kReadWrite), 0);
    EXPECT_EQ(file.Truncate(uint64_t{kKept} * MsgHeaderRec::kSize + 100), 0);
    return key;
  };
  rig.keyboard.Press("x");
  ASSERT_TRUE(Scan());

  // The count first taken, ten stretches, is lowered to what was classified: eight full stretches
  // and 5 headers of the ninth. The half header after them is not a message.
  EXPECT_EQ(rig.entry(cut).MessageCount, kKept);
  EXPECT_EQ(rig.Bytes(cut).size(), kKept);
  EXPECT_EQ(rig.entry(cut).DownloadCount, kKept);
  // The lost headers leave no bytes behind, so the next base starts right after the last one kept.
  EXPECT_EQ(rig.entry(next).SelectionOffset, rig.entry(cut).SelectionOffset + kKept);
  EXPECT_EQ(rig.Bytes(next), std::string("\x45\x45", 2));
}

TEST_F(ScanBuildTest, HugeOrDamagedHeaderFilesKeepTheTableConsistent) {
  uint32_t huge = rig.AddBase(fixture::LocalBase("HUGE", 1, "Huge"));
  uint32_t junk = rig.AddBase(fixture::LocalBase("JUNK", 2, "Junk"));
  uint32_t last = rig.AddBase(fixture::LocalBase("GEN", 3, "General"));
  // More headers than 16 bits count (zero headers: old, to nobody).
  constexpr uint32_t kHuge = 70000;
  {
    platform::File file;
    ASSERT_EQ(file.OpenNative(rig.msg_dir() + "HUGE.HDR", platform::OpenMode::kCreate), 0);
    ASSERT_EQ(file.Truncate(uint64_t{kHuge} * MsgHeaderRec::kSize), 0);
  }
  // Bytes of every value, with lengths beyond their fields and a partial
  // record at the end.
  std::string noise;
  // Since 37 is odd, the low byte runs through all 256 values before it repeats: 11, 48, 85 and so
  // on. The pattern is fixed, so each run sees the same damage.
  for (int i = 0; i < 3 * 326 + 17; ++i) noise += static_cast<char>((i * 37 + 11) & 0xFF);
  ScanRig::WriteNative(rig.msg_dir() + "JUNK.HDR", noise);
  rig.PostMany("GEN", 2);
  rig.Open();
  ASSERT_TRUE(Scan());

  EXPECT_EQ(rig.entry(huge).MessageCount, kHuge);
  // A count kept in 16 bits would come out as 70000 - 65536 = 4464.
  EXPECT_EQ(rig.entry(huge).TotalCount, kHuge);
  EXPECT_EQ(rig.entry(junk).MessageCount, 3u);
  EXPECT_EQ(rig.entry(junk).SelectionOffset, rig.entry(huge).SelectionOffset + kHuge);
  EXPECT_EQ(rig.entry(last).SelectionOffset, rig.entry(junk).SelectionOffset + 3);
  EXPECT_EQ(rig.Bytes(last), std::string("\x45\x45", 2));
  uint64_t size = 0;
  platform::File file;
  ASSERT_EQ(file.OpenNative(rig.ScanTablePath(), platform::OpenMode::kRead), 0);
  ASSERT_EQ(file.Size(&size), 0);
  // One byte per whole header of the three bases: 70000 + 3 + 2 = 70005. Private mail adds none,
  // as no e-mail was posted.
  EXPECT_EQ(size, uint64_t{kHuge} + 3 + 2);
  EXPECT_EQ(CountBits(rig.Bytes(huge), kIsNew), 0u);
}

TEST_F(ScanBuildTest, AutomaticDownloadWritesThePacketAndDeletesTheTable) {
  uint32_t area = rig.AddBase(fixture::LocalBase("GEN", 1, "General"));
  rig.PostMany("GEN", 3);
  rig.Open();
  rig.session().state.AutoDownload = true;
  std::vector<uint32_t> records;
  ScanPacketWriter writer;
  // Only a Blue Wave scan calls this, which is why the download below is not QWK. It is called for
  // each base record, scanned or not.
  writer.AreaRecord = [&](uint32_t record, const MsgBaseRec&) { records.push_back(record); };
  std::string seen;
  writer.WritePacket = [&](ScanTable& table) {
    EXPECT_TRUE(table.AreaBundled(area));
    // The selection is read back while the writer runs, because the table file is deleted as soon
    // as the writer returns.
    table.LoadSelection(area);
    seen = table.selection();
    table.FreeSelection();
    return true;
  };
  EXPECT_TRUE(BuildScanTable(rig.session(), rig.table, false, writer));
  EXPECT_EQ(seen, std::string(3, '\x45'));
  // Records count from 0 and cover bases only: this one is record 0 but area 3, after the two
  // private areas.
  EXPECT_EQ(records, std::vector<uint32_t>{0});
  EXPECT_NE(rig.LogText().find(" BUNDLING BLUE WAVE MAIL PACKET"), std::string::npos);
  EXPECT_FALSE(platform::RegularFileExists(platform::DriveMap{}, rig.ScanTablePath()));
  // The entries stay for the lastread update.
  EXPECT_TRUE(rig.entry(area).Has(kUpdateLastRead));
}

TEST_F(ScanBuildTest, QAtThePromptAbortsTheDownload) {
  rig.AddBase(fixture::LocalBase("GEN", 1, "General"));
  rig.PostMany("GEN", 3);
  // Without the delay the scan's abort check could read the q and drop it, and the prompt would
  // never get it.
  rig.keyboard.Press("q\r", 1000);  // typed once the table is shown
  rig.Open();
  bool wrote = false;
  ScanPacketWriter writer;
  writer.WritePacket = [&](ScanTable&) { return wrote = true; };
  EXPECT_FALSE(BuildScanTable(rig.session(), rig.table, true, writer));
  EXPECT_FALSE(wrote);
  EXPECT_NE(rig.view.text().find("Aborted.\r\n\r\n"), std::string::npos);
  std::string log = rig.LogText();
  EXPECT_NE(log.find(" Download session aborted!"), std::string::npos);
  EXPECT_NE(log.find(" Lastread pointers NOT updated"), std::string::npos);
  EXPECT_FALSE(platform::RegularFileExists(platform::DriveMap{}, rig.ScanTablePath()));
}

}  // namespace
}  // namespace ks

// The exact bytes of a whole QWK packet, from the scan through the writer:
// a few bases and some e-mail, generated from a fixed seed with the awkward
// cases mixed in (names and subjects longer than their QWK fields, length
// bytes beyond their capacity, lines of every length, texts that run past
// their end, texts out of file order and far ahead, no text, dates before
// 1970 and across the turn of the century, deleted and private messages),
// large enough that the writer's buffers and the text window fill several
// times. Each file is pinned by its size and an FNV-1a hash, so that any
// change in the bytes the packet is made of shows up here. The packet is made
// both with the worker threads and on one thread, to the same bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "common/doorfiles/host_scan_rec.h"
#include "common/platform/directory.h"
#include "common/util/date_time.h"
#include "door/qwk/packet_test_rig.h"
#include "door/qwk/qwk_files.h"
#include "door/qwk/qwk_writer.h"
#include "door/scan/scan_build.h"
#include "tests/fixture/random.h"

namespace ks {
namespace {

using fixture::BbsFixture;
using fixture::FixtureMessage;
using fixture::Random;

uint64_t Fnv1a(std::string_view bytes) {
  uint64_t hash = 0xCBF29CE484222325ull;
  for (char c : bytes) {
    hash ^= static_cast<uint8_t>(c);
    hash *= 0x100000001B3ull;
  }
  return hash;
}

const char* const kNames[] = {
    "Mary Smith",
    "sam sysop",
    "JOHN Q PUBLIC",
    "John Q Public",
    "johnny public",
    "A Name Far Longer Than Twenty-Five",
    "x",
    "All",
    "  all  ",
    "Zoe O'Brien-Nakamura",
};

std::string RandomText(Random& random, size_t max_length, bool any_bytes) {
  std::string text(random.Below(static_cast<uint32_t>(max_length) + 1), ' ');
  for (char& c : text) {
    c = any_bytes ? static_cast<char>(random.Below(256))
                  : static_cast<char>(' ' + random.Below(95));
  }
  return text;
}

// Stored lines: empty ones, short ones, full 255-character ones, and now and
// then bytes of every value.
std::string RandomStoredText(Random& random) {
  std::string stored;
  const uint32_t lines = random.Below(40);
  for (uint32_t k = 0; k < lines; ++k) {
    const uint32_t kind = random.Below(10);
    std::string line = kind == 0   ? std::string()
                       : kind == 1 ? RandomText(random, 255, true)
                       : kind == 2 ? std::string(255, static_cast<char>('a' + random.Below(26)))
                                   : RandomText(random, 80, false);
    stored.push_back(static_cast<char>(line.size()));
    stored += line;
  }
  return stored;
}

// A base's .HDR and .DAT put together in memory: sound messages, and with
// Add(true) now and then one damaged in one of the ways a reader meets.
class BaseBuilder {
 public:
  BaseBuilder(Random& random, int32_t first_posted) : random_(random), posted_at_(first_posted) {}

  void Add(bool allow_damage) {
    FixtureMessage message;
    message.from = kNames[random_.Below(std::size(kNames))];
    message.to = kNames[random_.Below(std::size(kNames))];
    message.subject = RandomText(random_, random_.Percent(30) ? 40 : 20, false);
    message.posted_at = posted_at_;
    posted_at_ += static_cast<int32_t>(random_.Below(20000));
    if (random_.Percent(3)) message.status_bits |= MsgHeaderRec::kDeleted;
    if (random_.Percent(3)) message.status_bits |= MsgHeaderRec::kPrivate;
    MsgHeaderRec header = fixture::HeaderOf(message);

    std::string stored = RandomStoredText(random_);
    const uint32_t damage = allow_damage ? random_.Below(40) : 99;
    if (damage == 0 && !stored.empty()) stored.resize(stored.size() - 1);  // last line cut short
    if (damage == 1) stored.clear();                                       // no text
    // Length bytes beyond the capacity of their fields.
    if (damage == 2) header.Set(ByteField{MsgHeaderRec::Subject.offset}, 200);
    if (damage == 3) {
      header.Set(ByteField{MsgHeaderRec::InSender(MsgPartyRec::ShownName).offset}, 255);
    }
    if (damage == 4) {
      header.Set(ByteField{MsgHeaderRec::InRecipient(MsgPartyRec::ShownName).offset}, 37);
    }
    if (damage == 5 && !texts_.empty()) {
      // A text earlier in the file, read again.
      header.Set(MsgHeaderRec::TextStart,
                 1 + static_cast<int32_t>(random_.Below(static_cast<uint32_t>(texts_.size()))));
      header.Set(MsgHeaderRec::TextLength, static_cast<uint16_t>(random_.Below(3000)));
      headers_.append(header.view());
      return;
    }
    if (damage == 6) {
      // Far ahead of the window: filler the headers never point at.
      texts_.append(3 << 19, '\x01');
    }
    if (damage == 7) {
      header.Set(MsgHeaderRec::TextStart, 0);
      header.Set(MsgHeaderRec::TextLength, static_cast<uint16_t>(stored.size()));
      headers_.append(header.view());
      return;
    }
    if (damage == 8) header.Set(MsgHeaderRec::PostedAt, -86400 * 3 - 5);  // before 1970
    header.Set(MsgHeaderRec::TextStart, static_cast<int32_t>(texts_.size() + 1));
    header.Set(MsgHeaderRec::TextLength, static_cast<uint16_t>(stored.size()));
    texts_ += stored;
    if (damage == 9) header.Set(MsgHeaderRec::TextLength, uint16_t{60000});  // beyond the file
    headers_.append(header.view());
  }

  void Write(const std::string& msg_dir, const std::string& stem) {
    WriteNative(msg_dir + stem + ".HDR", headers_);
    WriteNative(msg_dir + stem + ".DAT", texts_);
  }
  static void WriteNative(const std::string& path, std::string_view bytes) {
    platform::File file;
    ASSERT_EQ(file.OpenNative(path, platform::OpenMode::kCreate), 0);
    ASSERT_EQ(file.WriteAt(0, bytes.data(), bytes.size()), 0);
    ASSERT_EQ(file.Close(), 0);
  }

 private:
  Random& random_;
  int32_t posted_at_;
  std::string headers_;
  std::string texts_;
};

// The caller's lastread pointer of a base.
void WriteLastRead(const std::string& msg_dir, const std::string& stem, int32_t last_read) {
  std::string bytes;
  for (uint16_t user = 1; user <= BbsFixture::kCaller; ++user) {
    HostScanRec rec = HostScanRec::Fresh();
    if (user == BbsFixture::kCaller) rec.Set(HostScanRec::LastRead, last_read);
    bytes += std::string(rec.view());
  }
  BaseBuilder::WriteNative(msg_dir + stem + ".SCN", bytes);
}

class QwkPacketBytesTest : public ::testing::TestWithParam<Threading> {};

TEST_P(QwkPacketBytesTest, GeneratedPacketKeepsItsExactBytes) {
  fixture::PacketRig rig;
  rig.bbs().setup().Set(SetupRec::NewFilesList, "");
  const std::string msgs = rig.MsgDir();
  Random random(19991231);

  // 1999-12-30: the dates cross into 2000.
  const int32_t start = SecondsOf(1999, 12, 30, 22, 0, 0);
  rig.AddBase(fixture::LocalBase("ALPHA", 7, "Alpha"));
  BaseBuilder alpha(random, start);
  for (int i = 0; i < 2600; ++i) alpha.Add(true);
  alpha.Write(msgs, "ALPHA");
  WriteLastRead(msgs, "ALPHA", 0);

  rig.AddBase(fixture::PrivateAllowedBase("BETA", 1234, "Beta"));
  BaseBuilder beta(random, start + 1000);
  for (int i = 0; i < 400; ++i) beta.Add(false);
  beta.Write(msgs, "BETA");
  // Half of it read already.
  WriteLastRead(msgs, "BETA", start + 1000 + 200 * 10000);

  rig.AddBase(fixture::NetworkedBase("GAMMA", 300, "Gamma"));  // selected, no messages
  rig.AddBase(fixture::LocalBase("DELTA", 12, "Delta"));       // not selected
  BaseBuilder delta(random, start);
  for (int i = 0; i < 10; ++i) delta.Add(false);
  delta.Write(msgs, "DELTA");

  for (int i = 0; i < 30; ++i) {
    FixtureMessage mail;
    mail.from = kNames[random.Below(std::size(kNames))];
    mail.to = i % 3 == 0 ? "John Q Public" : kNames[random.Below(std::size(kNames))];
    mail.subject = RandomText(random, 40, false);
    mail.posted_at = start + i * 4000;
    mail.lines = {RandomText(random, 200, false), "", RandomText(random, 30, true)};
    if (i % 7 == 0) mail.status_bits |= MsgHeaderRec::kNetmail;
    if (i % 11 == 0) mail.status_bits |= MsgHeaderRec::kDeleted;
    fixture::WriteEmail(msgs, mail);
  }

  rig.Start({7, 1234, 300});
  Session& session = rig.session();
  session.host_strings = rig.bbs().strings();
  session.state.AutoDownload = true;
  session.users.user().Set(DoorUserRec::ScanPrivateMail, 1);
  session.log.OpenLog(LogVisit{1, true, "Linux", "John Q Public", "JOHNNY PUBLIC"});

  QwkFiles files;
  PrepareQwkFiles(session, &files);
  WrittenAreaList areas;
  WrittenEmailList emails;
  ScanPacketWriter writer;
  writer.WritePacket = [&](ScanTable& table) {
    return WriteQwkPacket(session, table, files, areas, emails, GetParam());
  };
  ASSERT_TRUE(BuildScanTable(session, rig.table(), true, writer, GetParam()));
  CloseQwkFiles(&files);

  std::string fingerprint;
  for (const char* name :
       {"MESSAGES.DAT", "CONTROL.DAT", "000.NDX", "007.NDX", "1234.NDX", "300.NDX", "012.NDX"}) {
    const bool exists = rig.WorkFileExists(name);
    const std::string bytes = rig.WorkFile(name);
    char line[96];
    std::snprintf(line, sizeof line, "%s %s %zu %016llx\n", name, exists ? "yes" : "no",
                  bytes.size(), static_cast<unsigned long long>(Fnv1a(bytes)));
    fingerprint += line;
  }
  for (uint64_t record : emails) fingerprint += "mail " + std::to_string(record) + "\n";
  for (const WrittenAreaEntry& entry : areas.Filled()) {
    fingerprint += "area " + std::to_string(entry.Written) + " " + std::to_string(entry.BaseIndex) +
                   " " + std::to_string(entry.LastIndex) + " " +
                   std::to_string(entry.LastPostedAt) + "\n";
  }
  EXPECT_EQ(fingerprint,
            "MESSAGES.DAT yes 7231360 43aad5d9c9c0d4d6\n"
            "CONTROL.DAT yes 194 7adc8b1012cf47f2\n"
            "000.NDX yes 115 d0ea79984bfb1091\n"
            "007.NDX yes 12215 cd1f44b2b0ec8e7c\n"
            "1234.NDX yes 890 8d5a13e5436c05cd\n"
            "300.NDX no 0 cbf29ce484222325\n"
            "012.NDX no 0 cbf29ce484222325\n"
            "mail 4\nmail 7\nmail 10\nmail 13\nmail 16\nmail 19\n"
            "mail 25\nmail 26\nmail 27\nmail 28\nmail 30\n"
            "area 1 0 2599 972275335\n"
            "area 1 1 399 950350672\n");
}

INSTANTIATE_TEST_SUITE_P(Threads, QwkPacketBytesTest,
                         ::testing::Values(Threading::kWorkers, Threading::kOneThread),
                         [](const ::testing::TestParamInfo<Threading>& info) {
                           return info.param == Threading::kWorkers ? "Workers" : "OneThread";
                         });

}  // namespace
}  // namespace ks

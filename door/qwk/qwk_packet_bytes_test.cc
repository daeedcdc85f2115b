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
//
// A hash alone says only that something changed. So that a failure also
// says where, tests/golden/qwk_packet_bytes.map keeps a 32-bit hash of every
// unit of the expected files: each 128-byte block of MESSAGES.DAT, each
// 5-byte index record, each CONTROL.DAT line. On a mismatch the test names
// the first unit that differs in each file and shows it as produced: for
// MESSAGES.DAT the block in hex and text, and the header of the message it
// belongs to, decoded. When the bytes change on purpose, update the hashes
// below and rewrite the map by running the test once with
// KOVASEND_WRITE_PACKET_MAP=1; a map that no longer matches hashes that do
// fails the test, so the two cannot drift apart.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/doorfiles/host_scan_rec.h"
#include "common/platform/directory.h"
#include "common/util/date_time.h"
#include "door/qwk/qwk_block.h"
#include "door/qwk/qwk_files.h"
#include "door/qwk/qwk_writer.h"
#include "door/scan/scan_build.h"
#include "tests/fixture/packet_test_rig.h"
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

// --- The map of units behind the hashes ---

const char kMapFile[] = KOVASEND_SOURCE_DIR "/tests/golden/qwk_packet_bytes.map";

// The units a file is compared by: blocks, index records or lines.
std::vector<std::string_view> UnitsOf(std::string_view name, std::string_view bytes) {
  std::vector<std::string_view> units;
  const std::string_view kind(name);
  if (kind == "CONTROL.DAT") {
    while (!bytes.empty()) {
      const size_t end = std::min(bytes.find('\n'), bytes.size() - 1) + 1;
      units.push_back(bytes.substr(0, end));
      bytes.remove_prefix(end);
    }
    return units;
  }
  const size_t unit = kind == "MESSAGES.DAT" ? 128 : 5;
  for (size_t at = 0; at < bytes.size(); at += unit) units.push_back(bytes.substr(at, unit));
  return units;
}

uint32_t UnitHash(std::string_view unit) { return static_cast<uint32_t>(Fnv1a(unit)); }

// The map: per file, its unit count and each unit's hash, 32-bit
// little-endian, in the order the test lists the files.
using UnitMap = std::vector<std::vector<uint32_t>>;

std::string EncodeMap(const UnitMap& map) {
  std::string bytes;
  auto put = [&](uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>(value >> (8 * i)));
  };
  for (const auto& hashes : map) {
    put(static_cast<uint32_t>(hashes.size()));
    for (uint32_t hash : hashes) put(hash);
  }
  return bytes;
}

UnitMap DecodeMap(std::string_view bytes, size_t files) {
  UnitMap map;
  size_t at = 0;
  auto get = [&](uint32_t* value) {
    if (at + 4 > bytes.size()) return false;
    *value = 0;
    for (int i = 0; i < 4; ++i)
      *value |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + i])) << (8 * i);
    at += 4;
    return true;
  };
  for (size_t f = 0; f < files; ++f) {
    uint32_t count = 0;
    if (!get(&count)) return {};
    std::vector<uint32_t> hashes(count);
    for (uint32_t& hash : hashes)
      if (!get(&hash)) return {};
    map.push_back(std::move(hashes));
  }
  return map;
}

// Sixteen bytes a line, in hex and as text.
std::string HexDump(std::string_view bytes) {
  std::string dump;
  for (size_t row = 0; row < bytes.size(); row += 16) {
    char line[100];
    int n = std::snprintf(line, sizeof line, "  %04zx ", row);
    std::string text;
    for (size_t i = row; i < row + 16; ++i) {
      if (i < bytes.size()) {
        const auto byte = static_cast<uint8_t>(bytes[i]);
        n += std::snprintf(line + n, sizeof line - n, " %02x", byte);
        text += byte >= 32 && byte < 127 ? static_cast<char>(byte) : '.';
      } else {
        n += std::snprintf(line + n, sizeof line - n, "   ");
      }
    }
    dump += std::string(line) + "  " + text + "\n";
  }
  return dump;
}

// The header of the message that block `block` of MESSAGES.DAT belongs to,
// found by walking the produced file from block 1 by the headers' block
// counts.
std::string MessageOfBlock(std::string_view messages, size_t block) {
  size_t header = 1;
  while ((header + 1) * 128 <= messages.size()) {
    const QwkHeaderRec rec(messages.substr(header * 128, 128));
    const size_t count = std::strtoul(rec.Get(QwkHeaderRec::BlockCount).c_str(), nullptr, 10);
    if (count == 0) return "(block " + std::to_string(header) + " is no message header)";
    if (block < header + count) {
      return "block " + std::to_string(block - header) + " of the message whose header is block " +
             std::to_string(header) + ": number [" + rec.Get(QwkHeaderRec::Number) + "] to [" +
             rec.Get(QwkHeaderRec::To) + "] from [" + rec.Get(QwkHeaderRec::From) + "] subject [" +
             rec.Get(QwkHeaderRec::Subject) + "] conference " +
             std::to_string(rec.Get(QwkHeaderRec::Conference)) + ", " + std::to_string(count) +
             " blocks";
    }
    header += count;
  }
  return block == 0 ? "the packet's first block" : "(past the last message)";
}

// Where `bytes` (file `name`) first departs from `expected` hashes.
std::string FirstDifference(std::string_view name, std::string_view bytes,
                            const std::vector<uint32_t>& expected) {
  const std::vector<std::string_view> units = UnitsOf(name, bytes);
  const bool messages = std::string_view(name) == "MESSAGES.DAT";
  const char* unit = messages                                  ? "block"
                     : std::string_view(name) == "CONTROL.DAT" ? "line"
                                                               : "record";
  std::string out = std::string(name) + ": " + std::to_string(units.size()) + " " + unit +
                    "s, expected " + std::to_string(expected.size()) + "\n";
  for (size_t i = 0; i < std::max(units.size(), expected.size()); ++i) {
    if (i < units.size() && i < expected.size() && UnitHash(units[i]) == expected[i]) continue;
    out += "  first differing " + std::string(unit) + ": " + std::to_string(i) + "\n";
    if (i >= units.size()) return out + "  (the file ends before it)\n";
    if (i >= expected.size()) out += "  (the expected file ended before it)\n";
    if (messages) out += "  " + MessageOfBlock(bytes, i) + "\n";
    return out + "  as produced:\n" + HexDump(units[i]);
  }
  return out + "  (every unit as expected)\n";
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
  session.host_texts = rig.bbs().texts();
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

  const char* const names[] = {"MESSAGES.DAT", "CONTROL.DAT", "000.NDX", "007.NDX",
                               "1234.NDX",     "300.NDX",     "012.NDX"};
  std::vector<std::string> produced;
  std::string fingerprint;
  for (const char* name : names) {
    const bool exists = rig.WorkFileExists(name);
    produced.push_back(rig.WorkFile(name));
    const std::string& bytes = produced.back();
    char line[96];
    std::snprintf(line, sizeof line, "%s %s %zu %016llx\n", name, exists ? "yes" : "no",
                  bytes.size(), static_cast<unsigned long long>(Fnv1a(bytes)));
    fingerprint += line;
  }
  UnitMap produced_map;
  for (size_t f = 0; f < std::size(names); ++f) {
    std::vector<uint32_t> hashes;
    for (std::string_view unit : UnitsOf(names[f], produced[f])) hashes.push_back(UnitHash(unit));
    produced_map.push_back(std::move(hashes));
  }
  if (std::getenv("KOVASEND_WRITE_PACKET_MAP") != nullptr) {
    std::ofstream(kMapFile, std::ios::binary) << EncodeMap(produced_map);
  }
  std::ifstream map_file(kMapFile, std::ios::binary);
  const UnitMap expected_map = DecodeMap(
      std::string(std::istreambuf_iterator<char>(map_file), std::istreambuf_iterator<char>()),
      std::size(names));
  std::string where;
  if (expected_map.size() != std::size(names)) {
    where = std::string("no unit map at ") + kMapFile + "\n";
  } else {
    for (size_t f = 0; f < std::size(names); ++f) {
      if (produced_map[f] != expected_map[f])
        where += FirstDifference(names[f], produced[f], expected_map[f]);
    }
  }
  for (uint64_t record : emails) fingerprint += "mail " + std::to_string(record) + "\n";
  for (const WrittenAreaEntry& entry : areas.Filled()) {
    fingerprint += "area " + std::to_string(entry.Written) + " " + std::to_string(entry.BaseIndex) +
                   " " + std::to_string(entry.LastIndex) + " " +
                   std::to_string(entry.LastPostedAt) + "\n";
  }
  const std::string expected =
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
      "area 1 1 399 950350672\n";
  EXPECT_EQ(fingerprint, expected) << "Where the files depart from the expected ones:\n" << where;
  // The map belongs to these hashes: when they match, it must too.
  if (fingerprint == expected) {
    EXPECT_EQ(where, "") << "tests/golden/qwk_packet_bytes.map does not match the packet; "
                            "rewrite it by running this test with KOVASEND_WRITE_PACKET_MAP=1";
  }
}

INSTANTIATE_TEST_SUITE_P(Threads, QwkPacketBytesTest,
                         ::testing::Values(Threading::kWorkers, Threading::kOneThread),
                         [](const ::testing::TestParamInfo<Threading>& info) {
                           return info.param == Threading::kWorkers ? "Workers" : "OneThread";
                         });

}  // namespace
}  // namespace ks

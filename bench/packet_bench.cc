// The scan and QWK bundling of a whole BBS, against reading its message
// files with cat.
//
//   packet_bench generate DIR BASES PER_BASE
//   packet_bench measure DIR
//   packet_bench bundle DIR RUNS [KEEP_DIR]
//
// `generate` writes the fixture tree (BbsFixture) into the empty directory
// DIR and BASES message bases of PER_BASE messages each: texts of 10 to 60
// stored lines, each 30 to 75 characters cut back to a whole word or blank,
// two in five of them replies that quote a few lines of the message before
// ("MS> "), mostly to All, some to other users and to the caller, a few
// subjects about modems, doors and things for sale. Headers come from the fixture's HeaderOf; the
// files are written a base at a time rather than through WriteMessage, which opens both files for
// every message. Every base has a host scan file in which the caller has NewScan set and lastread
// 0, and `measure` selects every base: every message is new and goes into the packet.
//
// `measure` reads every .HDR and .DAT once with cat to warm the cache, then
// five times, in turn (each bundling and each dd after a sync, so that
// nothing is left to write back, and then the removal of the files of the
// run before, which frees the memory the new files are written into; on a
// virtual machine whose host takes back memory left free for a while,
// touching such memory again costs far more than the writing itself):
//   - cat of the same files to /dev/null (the floor: reading them once);
//   - a QWK download through the door's own code with no keywords and no
//     filters: PrepareQwkFiles, BuildScanTable (an automatic download, so no
//     bundling prompt) with WriteQwkPacket as its writer, CloseQwkFiles;
//     archiving is left out;
//   - the same with two keywords and a filter;
//   - dd writing as many bytes as the packet into the work directory: what
//     writing the packet costs the system, whoever writes it.
// It prints the best time of each, the ratios to cat, and the peak resident
// size of the process (getrusage) before and after the bundling. The
// process does nothing else (cat runs in a child and the BBS was generated
// by another process), so the second figure is the bundling's peak.
//
// `bundle` runs only the plain bundling, RUNS times, and prints each time:
// the program to run under a profiler. With KEEP_DIR the last packet's files
// are moved there, to compare the packets of two builds byte for byte.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/doorfiles/door_user_rec.h"
#include "common/doorfiles/host_scan_rec.h"
#include "common/host/msg_base_list.h"
#include "common/host/msg_base_rec.h"
#include "common/host/msg_header_rec.h"
#include "common/platform/directory.h"
#include "common/platform/file.h"
#include "door/qwk/qwk_files.h"
#include "door/qwk/qwk_index.h"
#include "door/qwk/qwk_writer.h"
#include "door/qwk/written_lists.h"
#include "door/scan/scan_build.h"
#include "door/scan/scan_table.h"
#include "door/session/session.h"
#include "tests/fixture/bbs_fixture.h"
#include "tests/fixture/fake_clock.h"
#include "tests/fixture/fake_keyboard.h"
#include "tests/fixture/fake_line.h"
#include "tests/fixture/message_fixture.h"
#include "tests/fixture/random.h"

namespace ks {
namespace {

using fixture::BbsFixture;
using fixture::Random;

constexpr int kRuns = 5;
// The fake clock of the session: 5 March 2001 12:00.
constexpr int64_t kNow = 983793600;
// The first message was posted on 1 January 2000; one every 17 seconds.
constexpr int32_t kFirstPosted = 946684800;
constexpr int32_t kPostInterval = 17;

// --- Text ---

constexpr std::string_view kWords[] = {
    "the",     "a",        "and",    "to",      "of",      "in",      "is",       "it",
    "that",    "for",      "you",    "was",     "on",      "with",    "I",        "have",
    "this",    "but",      "not",    "are",     "they",    "be",      "at",       "one",
    "from",    "or",       "had",    "by",      "what",    "all",     "we",       "when",
    "your",    "can",      "said",   "there",   "use",     "an",      "each",     "which",
    "do",      "how",      "their",  "if",      "will",    "up",      "about",    "out",
    "many",    "then",     "them",   "these",   "so",      "some",    "would",    "make",
    "like",    "time",     "has",    "look",    "two",     "more",    "write",    "go",
    "see",     "number",   "no",     "way",     "could",   "people",  "my",       "than",
    "first",   "been",     "call",   "who",     "its",     "now",     "find",     "long",
    "down",    "day",      "did",    "get",     "come",    "made",    "may",      "part",
    "modem",   "board",    "sysop",  "door",    "callers", "upload",  "download", "file",
    "baud",    "node",     "echo",   "netmail", "packet",  "reader",  "offline",  "message",
    "system",  "program",  "line",   "dialing", "busy",    "last",    "night",    "weekend",
    "really",  "think",    "know",   "thanks",  "anyone",  "help",    "problem",  "works",
    "config",  "setup",    "disk",   "drive",   "megs",    "memory",  "card",     "port",
    "Zmodem",  "archive",  "zipped", "version", "new",     "old",     "better",   "faster",
    "network", "FidoNet",  "games",  "BBS",     "list",    "numbers", "area",     "local",
    "long",    "distance", "bill",   "phone",   "month",   "year",    "again",    "yet",
    "just",    "also",     "still",  "maybe",   "sure",    "right",   "wrong",    "good",
};

constexpr std::string_view kNames[] = {
    "Mary Smith",   "Sam Sysop",    "Dave Miller",   "Linda Carter",   "Bob Jones",
    "Karen White",  "Tom Baker",    "Nancy Drew",    "Rick Dangerous", "Pete Morris",
    "Sue Ellen",    "Gary Newman",  "Alice Cooper",  "Frank Castle",   "Joe Modem",
    "Wanda Vision", "Carl Sagan",   "Helen Troy",    "Ivan Drago",     "Jill Valentine",
    "Kurt Russell", "Laura Palmer", "Mike Hammer",   "Nora Charles",   "Oscar Wilde",
    "Paula Abdul",  "Quinn Fabray", "Ray Stantz",    "Sarah Connor",   "Ted Logan",
    "Uma Thurman",  "Vic Mackey",   "Walt Kowalski", "Xena Warrior",   "Yuri Gagarin",
    "Zack Morris",  "The Wizard",   "Night Owl",     "Data Lord",      "Phone Phreak",
};

constexpr std::string_view kSubjects[] = {
    "Hello all",         "New caller here",      "Modem trouble",
    "Best door games?",  "For sale: 2400 modem", "Zmodem keeps failing",
    "Local BBS list",    "Weekend plans",        "Echo rules",
    "Offline readers",   "Hard drive died",      "Looking for a file",
    "Door of the month", "Upgrading to 14.4",    "Chat tonight",
    "FOR SALE: old PC",  "Long distance bills",  "Which reader do you use",
    "Sysop wanted",      "Node 2 is down",       "Net mail delays",
    "Game scores",       "Help with setup",      "Thanks everyone",
};

constexpr std::string_view kTopics[] = {
    "General Chat", "Programming", "Hardware", "Modems", "Door Games", "For Sale",
    "Sysops",       "Movies",      "Music",    "Sports", "Politics",   "Help Desk",
};

// One megabyte of words that lines are cut from.
class WordSoup {
 public:
  WordSoup() {
    Random random(7);
    while (text_.size() < kSize) {
      starts_.push_back(static_cast<uint32_t>(text_.size()));
      text_ += kWords[random.Below(std::size(kWords))];
      text_ += random.Percent(8) ? ". " : random.Percent(6) ? ", " : " ";
    }
    // Starts that leave room for the longest line.
    while (!starts_.empty() && starts_.back() + 100 > text_.size()) starts_.pop_back();
  }
  // Words filling at most `length` characters, ending with a whole word.
  std::string_view Line(Random& random, size_t length) const {
    std::string_view line(text_.data() + starts_[random.Below(starts_.size())], length);
    if (text_[static_cast<size_t>(line.data() - text_.data()) + length] != ' ') {
      size_t cut = line.find_last_of(' ');
      if (cut != std::string_view::npos && cut > 0) line = line.substr(0, cut);
    }
    while (!line.empty() && (line.back() == ' ' || line.back() == ',')) line.remove_suffix(1);
    return line;
  }

 private:
  static constexpr size_t kSize = 1 << 20;
  std::string text_;
  std::vector<uint32_t> starts_;
};

// The initials of a name, for quoted lines (" MS> ").
std::string Initials(std::string_view name) {
  std::string initials;
  bool start = true;
  for (char c : name) {
    if (start && c != ' ') initials += c;
    start = c == ' ';
  }
  return initials;
}

void AddStoredLine(std::string& text, std::string_view prefix, std::string_view line) {
  size_t length = std::min<size_t>(prefix.size() + line.size(), 255);
  text.push_back(static_cast<char>(length));
  text.append(prefix);
  text.append(line.substr(0, length - prefix.size()));
}

// --- The BBS ---

std::string Stem(int base) {
  char stem[16];
  std::snprintf(stem, sizeof stem, "B%04d", base);
  return stem;
}

void WriteNative(const std::string& path, std::string_view bytes) {
  platform::File file;
  if (file.OpenNative(path, platform::OpenMode::kCreate) != 0 ||
      file.WriteAt(0, bytes.data(), bytes.size()) != 0 || file.Close() != 0) {
    throw std::runtime_error("cannot write " + path);
  }
}

class BaseWriter {
 public:
  BaseWriter(const WordSoup& soup, uint64_t seed) : soup_(soup), random_(seed) {}

  // Writes msg_dir + stem + ".HDR", ".DAT" and ".SCN"; returns the text bytes.
  uint64_t Write(const std::string& msg_dir, const std::string& stem, int messages,
                 int32_t* posted_at) {
    headers_.clear();
    texts_.clear();
    std::string previous_from = std::string(kNames[0]);
    for (int i = 0; i < messages; ++i) {
      fixture::FixtureMessage message;
      message.from = kNames[random_.Below(std::size(kNames))];
      uint32_t to = random_.Below(100);
      message.to = to < 65   ? std::string("All")
                   : to < 95 ? std::string(kNames[random_.Below(std::size(kNames))])
                             : std::string("John Q Public");
      const bool reply = i > 0 && random_.Percent(40);
      message.subject = std::string(reply ? "Re: " : "") +
                        std::string(kSubjects[random_.Below(std::size(kSubjects))]);
      message.posted_at = *posted_at;
      *posted_at += kPostInterval;
      message.lines.clear();

      const size_t start = texts_.size();
      int lines = static_cast<int>(random_.Between(10, 60));
      if (reply) {
        AddStoredLine(texts_, "", previous_from + " wrote to " + message.from + ":");
        AddStoredLine(texts_, "", "");
        const std::string prefix = " " + Initials(previous_from) + "> ";
        int quoted = static_cast<int>(random_.Between(2, 8));
        for (int k = 0; k < quoted; ++k)
          AddStoredLine(texts_, prefix, soup_.Line(random_, random_.Between(30, 70)));
        AddStoredLine(texts_, "", "");
        lines = std::max(lines - quoted - 3, 3);
      }
      for (int k = 0; k < lines; ++k) {
        if (k > 0 && random_.Percent(8)) {
          AddStoredLine(texts_, "", "");
        } else {
          AddStoredLine(texts_, "", soup_.Line(random_, random_.Between(30, 75)));
        }
      }
      MsgHeaderRec header = fixture::HeaderOf(message);
      header.Set(MsgHeaderRec::TextStart, static_cast<int32_t>(start + 1));
      header.Set(MsgHeaderRec::TextLength, static_cast<uint16_t>(texts_.size() - start));
      headers_.append(header.view());
      previous_from = message.from;
    }
    WriteNative(msg_dir + stem + ".HDR", headers_);
    WriteNative(msg_dir + stem + ".DAT", texts_);
    // The caller's record: NewScan 1, lastread 0; the users before him alike.
    std::string scan;
    for (uint16_t user = 1; user <= BbsFixture::kCaller; ++user)
      scan += std::string(HostScanRec::Fresh().view());
    WriteNative(msg_dir + stem + ".SCN", scan);
    return texts_.size();
  }

 private:
  const WordSoup& soup_;
  Random random_;
  std::string headers_;
  std::string texts_;
};

int Generate(const std::string& root, int bases, int per_base) {
  BbsFixture bbs(root);
  bbs.WriteAll();
  const std::string data_dir = bbs.NativeDir("data");
  const std::string msg_dir = bbs.NativeDir("msgs");
  WordSoup soup;
  BaseWriter writer(soup, 20010305);
  int32_t posted_at = kFirstPosted;
  uint64_t text_bytes = 0;
  for (int b = 1; b <= bases; ++b) {
    const std::string stem = Stem(b);
    const std::string title =
        std::string(kTopics[static_cast<size_t>(b - 1) % std::size(kTopics)]) + " " +
        std::to_string(b);
    const uint16_t number = static_cast<uint16_t>(b);
    fixture::AddMessageBase(data_dir, b % 4 == 0 ? fixture::NetworkedBase(stem, number, title)
                                                 : fixture::LocalBase(stem, number, title));
    text_bytes += writer.Write(msg_dir, stem, per_base, &posted_at);
  }
  std::printf("generated %d bases x %d messages: %.1f MB of headers, %.1f MB of texts\n", bases,
              per_base, static_cast<double>(bases) * per_base * MsgHeaderRec::kSize / 1e6,
              text_bytes / 1e6);
  return 0;
}

// --- Measuring ---

double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

long PeakRssKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// A screen nobody looks at: nothing kept.
class NullView : public ScreenView {
 public:
  void Present(const platform::ScreenCells&, int, int) override {}
  void Transcript(std::string_view) override {}
};

struct BbsFiles {
  std::vector<std::string> paths;  // every .HDR and .DAT, in MBASES.DAT order
  std::vector<uint16_t> base_numbers;
  uint64_t bytes = 0;
};

BbsFiles FindFiles(const std::string& root) {
  BbsFixture bbs(root);
  MsgBaseFile bases;
  if (OpenMessageBases(bbs.Drives(), bbs.config(), &bases) != 0)
    throw std::runtime_error("no MBASES.DAT in " + root);
  BbsFiles files;
  const uint64_t count = CountMessageBases(bases);
  MsgBaseRec base{GenerationA()};
  for (uint64_t r = 0; r < count; ++r) {
    ReadMessageBase(bases, r, &base);
    files.base_numbers.push_back(base.Get(MsgBaseRec::BaseNumber));
    for (const char* kind : {".HDR", ".DAT"}) {
      std::string path = bbs.NativeDir("msgs") + base.Get(MsgBaseRec::FileStem) + kind;
      files.bytes += std::filesystem::file_size(path);
      files.paths.push_back(std::move(path));
    }
  }
  return files;
}

// The node's work directory, and the packet files a run left in it.
std::filesystem::path WorkDir(const std::string& root) {
  return BbsFixture(root).NativeDir("temp") + "1";
}

void Settle() {
  if (std::system("sync") != 0) throw std::runtime_error("sync failed");
}

// Writing `bytes` into a new file of the node's work directory with dd, in
// writes of a megabyte (what the packet's writing costs the system alone),
// after a sync and the removal of what the run before left there.
double WriteOnce(const std::string& root, uint64_t bytes) {
  Settle();
  std::filesystem::remove_all(WorkDir(root));
  std::filesystem::create_directories(WorkDir(root));
  const std::string command = "dd if=/dev/zero of='" + (WorkDir(root) / "WRITTEN.DAT").string() +
                              "' bs=1M count=" + std::to_string((bytes + (1 << 20) - 1) >> 20) +
                              " status=none";
  auto start = std::chrono::steady_clock::now();
  if (std::system(command.c_str()) != 0) throw std::runtime_error("dd failed");
  return Seconds(std::chrono::steady_clock::now() - start);
}

double CatOnce(const std::string& command) {
  auto start = std::chrono::steady_clock::now();
  if (std::system(command.c_str()) != 0) throw std::runtime_error("cat failed");
  return Seconds(std::chrono::steady_clock::now() - start);
}

struct Bundled {
  double seconds = 0;
  double cpu_seconds = 0;
  double scan_seconds = 0;  // up to the writer's start
  uint64_t messages = 0;    // index records written
  uint64_t packet_bytes = 0;
  uint64_t keyword_hits = 0;  // KeywordCount and FilterCount of the scan
  uint64_t filter_hits = 0;
};

// One QWK download of every selected base, as the door makes it, up to the
// archiving. First, outside the time taken, a sync and the removal of the
// packet files of the run before (see `measure`). This run's files are left
// for the next to remove, or moved to `keep` when it is given.
Bundled BundleOnce(const std::string& root, const std::vector<uint16_t>& selected, bool keywords,
                   const std::string& keep = "") {
  Settle();
  std::filesystem::remove_all(WorkDir(root));
  BbsFixture bbs(root);
  fixture::FakeClock clock(kNow);
  fixture::FakeKeyboard keyboard(&clock);
  NullView view;
  Session session(clock);
  session.drives = bbs.Drives();
  session.setup = bbs.setup();
  session.host_config = bbs.config();
  session.host_user = bbs.user(BbsFixture::kCaller);
  session.host_texts = bbs.texts();
  session.state.UserNumber = BbsFixture::kCaller;
  session.state.NodeWorkDir = bbs.RecordDir("temp") + "1/";
  session.state.AutoDownload = true;
  platform::MakeDirectory(session.drives, session.state.NodeWorkDir);
  if (OpenMessageBases(session.drives, session.host_config, &session.message_bases) != 0)
    throw std::runtime_error("cannot open MBASES.DAT");
  DoorUserRec& user = session.users.user();
  if (keywords) {
    user.Set(DoorUserRec::Keyword(0), "MODEM");
    user.Set(DoorUserRec::Keyword(1), "DOOR");
    user.Set(DoorUserRec::Filter(0), "FOR SALE");
  }
  session.screen.SetView(&view);
  session.terminal = std::make_unique<Terminal>(session.screen, clock, &keyboard);
  TerminalState& state = session.terminal->state();
  state.Emulation = TerminalEmulation::kAnsi;
  state.ComPort = 1;
  state.LineSpeed = 38400;
  state.NodeNumber = 1;
  state.SecondsLeft = 3600;
  session.terminal->OpenLine(std::make_unique<fixture::FakeLine>(&clock), 25);
  session.areas.SelectedList() = selected;
  session.areas.NumberReadableBases(
      session.message_bases, [&session](const MsgBaseRec& base) { return session.CanRead(base); });

  Bundled result;
  const double cpu_start = CpuSeconds();
  auto start = std::chrono::steady_clock::now();
  QwkFiles files;
  PrepareQwkFiles(session, &files);
  ScanTable table;
  WrittenAreaList areas;
  WrittenEmailList emails;
  ScanPacketWriter writer;
  writer.WritePacket = [&](ScanTable& scanned) {
    result.scan_seconds = Seconds(std::chrono::steady_clock::now() - start);
    return WriteQwkPacket(session, scanned, files, areas, emails);
  };
  const bool written = BuildScanTable(session, table, true, writer);
  CloseQwkFiles(&files);
  result.seconds = Seconds(std::chrono::steady_clock::now() - start);
  result.cpu_seconds = CpuSeconds() - cpu_start;
  if (!written) throw std::runtime_error("no packet was written");
  for (uint32_t area = kFirstBaseArea; area <= table.AreaCount(); ++area) {
    result.keyword_hits += table.Entry(area).KeywordCount;
    result.filter_hits += table.Entry(area).FilterCount;
  }

  const std::filesystem::path work = WorkDir(root);
  for (const auto& file : std::filesystem::directory_iterator(work)) {
    const uint64_t size = file.file_size();
    result.packet_bytes += size;
    if (file.path().extension() == ".NDX") result.messages += size / QwkIndexRec::kSize;
  }
  if (!keep.empty()) std::filesystem::rename(work, keep);
  return result;
}

void PrintRuns(const char* what, const std::vector<double>& runs) {
  std::printf("%-44s best %8.3f s   (runs:", what, *std::min_element(runs.begin(), runs.end()));
  for (double run : runs) std::printf(" %.3f", run);
  std::printf(")\n");
}

int Measure(const std::string& root) {
  const BbsFiles files = FindFiles(root);
  std::string cat = "cat --";
  for (const std::string& path : files.paths) cat += " '" + path + "'";
  cat += " > /dev/null";

  std::printf("BBS in %s: %zu bases, %zu .HDR and .DAT files, %.1f MB\n", root.c_str(),
              files.base_numbers.size(), files.paths.size(), files.bytes / 1e6);
  CatOnce(cat);  // the warm-up: every file in the cache
  const long rss_before = PeakRssKb();

  std::vector<double> cat_runs, plain_runs, keyword_runs, write_runs;
  Bundled plain, keyword;
  // Nothing of the generated BBS is left to write back to the disk, which
  // would compete with whatever runs next; each bundling and each dd syncs
  // again after removing the files of the run before.
  Settle();
  for (int run = 0; run < kRuns; ++run) {
    cat_runs.push_back(CatOnce(cat));
    plain = BundleOnce(root, files.base_numbers, false);
    plain_runs.push_back(plain.seconds);
    keyword = BundleOnce(root, files.base_numbers, true);
    keyword_runs.push_back(keyword.seconds);
    write_runs.push_back(WriteOnce(root, plain.packet_bytes));
  }
  std::filesystem::remove_all(WorkDir(root));
  const long rss_after = PeakRssKb();

  const double best_cat = *std::min_element(cat_runs.begin(), cat_runs.end());
  const double best_plain = *std::min_element(plain_runs.begin(), plain_runs.end());
  const double best_keyword = *std::min_element(keyword_runs.begin(), keyword_runs.end());
  const double best_write = *std::min_element(write_runs.begin(), write_runs.end());
  PrintRuns("cat of every .HDR and .DAT to /dev/null", cat_runs);
  PrintRuns("scan + QWK bundling", plain_runs);
  PrintRuns("scan + QWK bundling, 2 keywords + 1 filter", keyword_runs);
  PrintRuns("dd of the packet's size into the work dir", write_runs);
  std::printf("messages bundled: %llu (with keywords: %llu), packet %.1f MB, %.0f messages/s\n",
              static_cast<unsigned long long>(plain.messages),
              static_cast<unsigned long long>(keyword.messages), plain.packet_bytes / 1e6,
              plain.messages / best_plain);
  std::printf("keyword hits: %llu, filter hits: %llu (none without keywords: %llu, %llu)\n",
              static_cast<unsigned long long>(keyword.keyword_hits),
              static_cast<unsigned long long>(keyword.filter_hits),
              static_cast<unsigned long long>(plain.keyword_hits),
              static_cast<unsigned long long>(plain.filter_hits));
  std::printf("cpu of the last bundling: %.3f s (with keywords: %.3f s)\n", plain.cpu_seconds,
              keyword.cpu_seconds);
  std::printf("ratio bundling / cat: %.2f\n", best_plain / best_cat);
  std::printf("ratio bundling with keywords and filter / cat: %.2f\n", best_keyword / best_cat);
  std::printf("ratio dd / cat: %.2f (writing the packet alone)\n", best_write / best_cat);
  std::printf("ratio bundling / dd: %.2f\n", best_plain / best_write);
  std::printf("peak RSS before bundling: %ld KB\n", rss_before);
  std::printf("peak RSS of the bundling: %ld KB\n", rss_after);
  return 0;
}

// Only the bundling, `runs` times, for a profiler: no cat and no report
// beyond the times. The last run's packet files are moved to `keep` when
// it is given (a directory that does not exist yet), to compare them.
int Bundle(const std::string& root, int runs, const std::string& keep) {
  const BbsFiles files = FindFiles(root);
  for (int run = 0; run < runs; ++run) {
    const Bundled plain =
        BundleOnce(root, files.base_numbers, false, run + 1 == runs ? keep : std::string());
    std::printf("bundling %d: %.3f s (cpu %.3f s), of which the scan %.3f s\n", run + 1,
                plain.seconds, plain.cpu_seconds, plain.scan_seconds);
  }
  if (keep.empty()) std::filesystem::remove_all(WorkDir(root));
  return 0;
}

int Usage() {
  std::fprintf(stderr,
               "usage: packet_bench generate DIR BASES PER_BASE\n"
               "       packet_bench measure DIR\n"
               "       packet_bench bundle DIR RUNS [KEEP_DIR]\n");
  return 2;
}

int Main(const std::vector<std::string>& args) {
  if (args.size() == 4 && args[0] == "generate") {
    const int bases = std::stoi(args[2]);
    const int per_base = std::stoi(args[3]);
    if (bases < 1 || bases > 65535 || per_base < 1) return Usage();
    return Generate(args[1], bases, per_base);
  }
  if (args.size() == 2 && args[0] == "measure") return Measure(args[1]);
  if ((args.size() == 3 || args.size() == 4) && args[0] == "bundle")
    return Bundle(args[1], std::stoi(args[2]), args.size() == 4 ? args[3] : "");
  return Usage();
}

}  // namespace
}  // namespace ks

int main(int argc, char** argv) {
  try {
    return ks::Main(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "packet_bench: %s\n", e.what());
    return 1;
  }
}

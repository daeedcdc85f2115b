// The duplicate check of a toss against a full DUPES.KS.
//
// A toss of 10,000 new replies against a file of 32,767 records, through
// DupeDatabase (the file read once, then one look at the grown tail and one
// append per reply), against the floor of appending the same records without
// any check. A third case rescans the whole file for every reply, the way a
// check that keeps nothing in memory must, over fewer replies: compare the
// time per reply (items per second). The ratios of the time per reply are
// printed at the end.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/doorfiles/dupe_database.h"
#include "common/platform/file.h"
#include "common/util/record_append.h"

namespace ks {
namespace {

constexpr int kFileRecords = 32767;
constexpr int kReplies = 10000;
constexpr int kRescanReplies = 100;
constexpr int32_t kBaseTime = 946684800;

// Distinct fingerprints: record i was posted at kBaseTime + i.
DupeRec Fingerprint(int i) {
  MsgHeaderRec header;
  header.Set(MsgHeaderRec::InSender(MsgPartyRec::ShownName), "User " + std::to_string(i % 500));
  header.Set(MsgHeaderRec::InRecipient(MsgPartyRec::ShownName), "All");
  header.Set(MsgHeaderRec::Subject, "Subject " + std::to_string(i % 97));
  header.Set(MsgHeaderRec::PostedAt, kBaseTime + i);
  return QwkDupeRec(header, static_cast<uint16_t>(1 + i % 40), kBaseTime + i, "\x05Hello");
}

class DupesFile {
 public:
  DupesFile() {
    namespace fs = std::filesystem;
    dir_ = fs::temp_directory_path() / ("ks-dupe-bench-" + std::to_string(std::random_device()()));
    fs::create_directories(dir_);
    door_path_ = dir_.string() + "/";
    for (int i = 0; i < kFileRecords; ++i) contents_.append(Fingerprint(i).view());
    for (int i = 0; i < kReplies; ++i) replies_.push_back(Fingerprint(kFileRecords + i));
  }
  ~DupesFile() {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  // DUPES.KS as it stands before the toss.
  void Reset() {
    if (platform::WriteWholeFile(drives_, DupesFileName(door_path_), contents_) != 0) {
      throw std::runtime_error("cannot write DUPES.KS");
    }
  }

  const platform::DriveMap& drives() const { return drives_; }
  const std::string& door_path() const { return door_path_; }
  const std::vector<DupeRec>& replies() const { return replies_; }

 private:
  std::filesystem::path dir_;
  std::string door_path_;
  platform::DriveMap drives_;
  std::string contents_;
  std::vector<DupeRec> replies_;
};

DupesFile& File() {
  static DupesFile file;
  return file;
}

void CheckedToss(benchmark::State& state) {
  DupesFile& file = File();
  for (auto _ : state) {
    state.PauseTiming();
    file.Reset();
    state.ResumeTiming();
    DupeDatabase dupes(file.drives(), file.door_path());
    for (const DupeRec& reply : file.replies()) {
      if (dupes.CheckAndAdd(reply)) state.SkipWithError("a new reply counted as a duplicate");
    }
    dupes.Close();
  }
  state.SetItemsProcessed(state.iterations() * kReplies);
}

void AppendOnly(benchmark::State& state) {
  DupesFile& file = File();
  for (auto _ : state) {
    state.PauseTiming();
    file.Reset();
    state.ResumeTiming();
    platform::File dupes;
    if (dupes.Open(file.drives(), DupesFileName(file.door_path()),
                   platform::OpenMode::kReadWrite) != 0) {
      state.SkipWithError("cannot open DUPES.KS");
      break;
    }
    for (const DupeRec& reply : file.replies()) {
      uint64_t landed = 0;
      if (AppendOnRecordBoundary(dupes, DupeRec::kSize, reply.view(), &landed) != 0) {
        state.SkipWithError("append failed");
      }
    }
    dupes.Close();
  }
  state.SetItemsProcessed(state.iterations() * kReplies);
}

// Every reply reads the whole file in blocks of 200 records and compares.
void RescanPerReply(benchmark::State& state) {
  constexpr size_t kBlock = 200 * DupeRec::kSize;
  DupesFile& file = File();
  std::string block(kBlock, '\0');
  for (auto _ : state) {
    state.PauseTiming();
    file.Reset();
    state.ResumeTiming();
    for (int r = 0; r < kRescanReplies; ++r) {
      const DupeRec& reply = file.replies()[static_cast<size_t>(r)];
      platform::File dupes;
      if (dupes.Open(file.drives(), DupesFileName(file.door_path()),
                     platform::OpenMode::kReadWrite) != 0) {
        state.SkipWithError("cannot open DUPES.KS");
        break;
      }
      bool found = false;
      size_t got = 0;
      for (uint64_t at = 0; !found; at += got) {
        if (dupes.ReadAt(at, block.data(), block.size(), &got) != 0 || got < DupeRec::kSize) break;
        for (size_t i = 0; i + DupeRec::kSize <= got && !found; i += DupeRec::kSize) {
          found = std::string_view(block).substr(i, DupeRec::kKeySize) == reply.Key();
        }
      }
      uint64_t landed = 0;
      if (found || AppendOnRecordBoundary(dupes, DupeRec::kSize, reply.view(), &landed) != 0) {
        state.SkipWithError("rescan failed");
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * kRescanReplies);
}

// The first check of a toss alone: opening and reading the whole file.
void FirstCheck(benchmark::State& state) {
  DupesFile& file = File();
  for (auto _ : state) {
    state.PauseTiming();
    file.Reset();
    state.ResumeTiming();
    DupeDatabase dupes(file.drives(), file.door_path());
    if (dupes.CheckAndAdd(file.replies()[0])) state.SkipWithError("counted as a duplicate");
    dupes.Close();
  }
}

// The console report, keeping the time per item of each case for the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter() : ConsoleReporter(OO_None) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      auto items = run.counters.find("items_per_second");
      if (run.error_occurred || items == run.counters.end()) continue;
      per_item_[run.benchmark_name()] = 1.0 / items->second.value;
    }
  }
  // With repetitions, the medians are compared.
  void PrintRatio(const std::string& name, const std::string& base) const {
    double a = PerItem(name);
    double b = PerItem(base);
    if (a > 0 && b > 0) std::printf("%s / %s per reply: %.2f\n", name.c_str(), base.c_str(), a / b);
  }

 private:
  double PerItem(const std::string& name) const {
    for (const std::string& key : {name + "_median", name}) {
      if (auto found = per_item_.find(key); found != per_item_.end()) return found->second;
    }
    return 0;
  }

  std::map<std::string, double> per_item_;
};

BENCHMARK(CheckedToss)->Unit(benchmark::kMillisecond);
BENCHMARK(AppendOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(RescanPerReply)->Unit(benchmark::kMillisecond);
BENCHMARK(FirstCheck)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ks

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  ks::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio("CheckedToss", "AppendOnly");
  reporter.PrintRatio("RescanPerReply", "CheckedToss");
  benchmark::Shutdown();
  return 0;
}

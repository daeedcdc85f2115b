// The QWK toss of a reply packet, against the floor of appending the same
// messages.
//
//   toss_bench [REPLIES [RUNS]]      (1,000 replies and 7 runs unless given)
//
// Each run builds a fresh fixture BBS in a temporary directory with two
// bases, GENERAL (local) and FIDO (networked, with tear and origin lines),
// and a reply file of REPLIES distinct replies (distinct_test_replies.h):
// every tenth an e-mail to Mary Smith, the others to the two bases in turn.
// It then measures, one after the other and each after a sync:
//   - the toss through the door's own code (TossQwkReplies of a local,
//     automatic upload on a fake terminal): the reply file read, every
//     reply checked against DUPES.KS and posted, one screen row and one log
//     line each, and the counters of the caller, the day and the BBS;
//   - the floor: the same stored texts and headers, as the toss wrote them,
//     appended to the same kind of files in another directory, each message
//     with open, write and close of its .DAT and then of its .HDR.
// It prints each run's times and their ratio, and the minimum, median and
// maximum of each over the runs.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/host/msg_base_list.h"
#include "common/util/failure.h"
#include "door/qwk/qwk_reply_toss.h"
#include "door/session/session.h"
#include "tests/fixture/bbs_fixture.h"
#include "tests/fixture/distinct_test_replies.h"
#include "tests/fixture/message_fixture.h"
#include "tests/fixture/temp_dir.h"
#include "tests/fixture/terminal_rig.h"
#include "tests/fixture/toss_session.h"

namespace ks {
namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kStems[] = {"GENERAL", "FIDO", "EMAIL"};

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string ReplyFile(int replies) {
  std::vector<fixture::TestReply> all;
  uint32_t base_replies = 0;
  uint32_t emails = 0;
  for (int i = 0; i < replies; ++i) {
    const std::string tag = "T" + std::to_string(i);
    if (i % 10 == 9) {
      all.push_back(fixture::DistinctEmail(emails++, tag, "MARY SMITH"));
    } else {
      all.push_back(
          fixture::DistinctBaseReply(base_replies++, tag, static_cast<uint16_t>(1 + i % 2)));
    }
  }
  return fixture::ReplyFile(all);
}

// One toss of `reply_file` into a fresh tree under `root`; the seconds the
// toss took.
double TimeToss(const std::string& root, const std::string& reply_file) {
  fixture::BbsFixture bbs(root);
  bbs.WriteAll();
  fixture::AddMessageBase(bbs.NativeDir("data"), fixture::LocalBase("GENERAL", 1, "General"));
  fixture::AddMessageBase(bbs.NativeDir("data"), fixture::NetworkedBase("FIDO", 2, "Fido"));
  std::filesystem::create_directories(bbs.NativeDir("temp") + "1");
  CheckDos(platform::WriteWholeFile({}, bbs.NativeDir("temp") + "1/KOVABBS.MSG", reply_file));

  fixture::FakeClock clock;
  fixture::FakeKeyboard keyboard(&clock);
  fixture::TranscriptView view;
  Session session(clock);
  fixture::PrepareTossSession(bbs, &keyboard, &view, &session);
  session.terminal->OpenLine(nullptr, 0);
  LogVisit visit;
  visit.node_number = 1;
  session.log.OpenLog(visit);

  sync();
  const Clock::time_point start = Clock::now();
  TossQwkReplies(session);
  return SecondsSince(start);
}

struct Append {
  std::string file;  // path of the .DAT or .HDR
  std::string bytes;
};

// What the toss wrote into the bases of `msg_dir`, message by message, as
// appends to files under `floor_dir`.
std::vector<Append> AppendsOf(const std::string& msg_dir, const std::string& floor_dir,
                              int replies) {
  std::vector<Append> appends;
  size_t messages = 0;
  for (const char* stem : kStems) {
    for (const fixture::StoredMessage& message : fixture::ReadMessages(msg_dir, stem)) {
      appends.push_back({floor_dir + stem + ".DAT", message.text});
      appends.push_back({floor_dir + stem + ".HDR", std::string(message.header.view())});
      ++messages;
    }
  }
  if (messages != static_cast<size_t>(replies)) {
    throw std::runtime_error("the toss posted " + std::to_string(messages) + " of " +
                             std::to_string(replies) + " replies");
  }
  return appends;
}

double TimeFloor(const std::vector<Append>& appends) {
  sync();
  const Clock::time_point start = Clock::now();
  for (const Append& append : appends) {
    const int fd = open(append.file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0 || write(fd, append.bytes.data(), append.bytes.size()) !=
                      static_cast<ssize_t>(append.bytes.size())) {
      throw std::runtime_error("cannot append to " + append.file);
    }
    close(fd);
  }
  return SecondsSince(start);
}

struct Spread {
  double min, median, max;
};

Spread SpreadOf(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
  return {values.front(), median, values.back()};
}

int Main(int replies, int runs) {
  const std::string reply_file = ReplyFile(replies);
  std::vector<double> tosses, floors, ratios;
  for (int run = 0; run < runs; ++run) {
    fixture::TempDir tree;
    const double toss = TimeToss(tree.path(), reply_file);
    fixture::TempDir floor_dir;
    const std::vector<Append> appends = AppendsOf(tree.path() + "msgs/", floor_dir.path(), replies);
    const double floor = TimeFloor(appends);
    tosses.push_back(toss);
    floors.push_back(floor);
    ratios.push_back(toss / floor);
    std::printf("run %d: toss %.2f ms, floor %.2f ms, ratio %.2f\n", run + 1, toss * 1e3,
                floor * 1e3, toss / floor);
  }
  const Spread t = SpreadOf(tosses), f = SpreadOf(floors), r = SpreadOf(ratios);
  std::printf("%d replies, %d runs (min / median / max)\n", replies, runs);
  std::printf("toss:  %.2f / %.2f / %.2f ms (%.1f / %.1f / %.1f us per reply)\n", t.min * 1e3,
              t.median * 1e3, t.max * 1e3, t.min * 1e6 / replies, t.median * 1e6 / replies,
              t.max * 1e6 / replies);
  std::printf("floor: %.2f / %.2f / %.2f ms\n", f.min * 1e3, f.median * 1e3, f.max * 1e3);
  std::printf("toss / floor: %.2f / %.2f / %.2f\n", r.min, r.median, r.max);
  return 0;
}

}  // namespace
}  // namespace ks

int main(int argc, char** argv) {
  try {
    const int replies = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 7;
    if (replies <= 0 || runs <= 0)
      throw std::invalid_argument("usage: toss_bench [REPLIES [RUNS]]");
    return ks::Main(replies, runs);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "toss_bench: %s\n", e.what());
    return 1;
  }
}

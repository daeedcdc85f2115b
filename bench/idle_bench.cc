// How often an idle door wakes up at its main menu.
//
//   idle_bench local|remote SECONDS RUNS PROGRAM...
//   idle_bench startup|startup-new BASES RUNS PROGRAM...
//
// For each run and each PROGRAM (a door program file; several to compare
// builds in the same run, taken in turn), writes the fixture BBS with a
// returning caller into a temporary directory, starts the door on it (a
// local session with the sysop's keys on a pipe, or a remote caller on a
// socket line), waits until it sits at the main menu's prompt, and counts
// with strace, attached for SECONDS, every call in which the door waits or
// sleeps (poll, ppoll, select, pselect6, epoll_wait, nanosleep,
// clock_nanosleep). Each call is one wake-up. Prints, per program, the
// wake-ups per second of every run and their minimum, median and maximum.
//
// `startup` gives the BBS BASES more message bases (empty ones: their
// number is what start-up reads), all of them known to the returning caller,
// and prints, the same way, the milliseconds from starting a remote session
// until its main menu's prompt reached the caller (the door's start-up and
// first screens, as the caller waits for them; its process start included).
// `startup-new` does the same with bases the caller has not seen before, so
// that the door adds every one to his selection and lists them all.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/host/msg_base_list.h"
#include "tests/fixture/bbs_fixture.h"
#include "tests/fixture/door_caller.h"
#include "tests/fixture/message_fixture.h"
#include "tests/fixture/session_harness.h"
#include "tests/fixture/temp_dir.h"

namespace ks {
namespace {

constexpr char kPrompt[] = "Your selection, John Q: ";
constexpr char kPause[] = "[Pause]";
constexpr char kWaits[] = "poll,ppoll,select,pselect6,epoll_wait,nanosleep,clock_nanosleep";

// The calls strace counted in its summary (`-c`): the sum of its "calls"
// column.
long CountedCalls(const std::string& summary_file) {
  std::ifstream in(summary_file);
  std::string line;
  long total = 0;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    double percent, seconds;
    long usecs, calls;
    if (fields >> percent >> seconds >> usecs >> calls) {
      std::string rest;
      // "errors" is optional; the last field is the call's name.
      std::string last;
      while (fields >> rest) last = rest;
      if (last != "total") total += calls;
    }
  }
  return total;
}

// The numbers of every message base of the BBS.
std::vector<uint16_t> BaseNumbers(fixture::BbsFixture& bbs) {
  MsgBaseFile bases;
  if (OpenMessageBases(bbs.Drives(), bbs.config(), &bases) != 0)
    throw std::runtime_error("no MBASES.DAT");
  std::vector<uint16_t> numbers;
  MsgBaseRec base = bases.NewRecord();
  for (uint64_t r = 0; r < CountMessageBases(bases); ++r) {
    ReadMessageBase(bases, r, &base);
    numbers.push_back(base.Get(MsgBaseRec::BaseNumber));
  }
  return numbers;
}

// One idle visit of `program`; wake-ups per second.
// `extra_bases` more message bases; with `startup_ms`, the time to the
// menu is stored there and the visit ends at once.
double IdleWakeUps(bool remote, int seconds, const std::string& program, int extra_bases = 0,
                   double* startup_ms = nullptr, bool bases_known = false) {
  fixture::TempDir dir;
  fixture::BbsFixture bbs(dir.path());
  if (remote) {
    bbs.SetRemote(1, 38400);
  } else {
    bbs.SetLocal();
  }
  bbs.WriteAll();
  for (int b = 0; b < extra_bases; ++b) {
    const auto number = static_cast<uint16_t>(100 + b);
    fixture::AddMessageBase(
        bbs.NativeDir("data"),
        fixture::LocalBase("X" + std::to_string(number), number, "Base " + std::to_string(number)));
  }
  fixture::WriteReturningCaller(bbs, bases_known ? BaseNumbers(bbs) : std::vector<uint16_t>{},
                                [](DoorUserRec&) {});

  // The door runs through a shell that leaves its process number behind
  // and then becomes the door.
  const std::string pid_file = dir.path() + "door.pid";
  const std::string wrapper = dir.path() + "run-door";
  std::ofstream(wrapper) << "#!/bin/sh\necho $$ > '" << pid_file << "'\nexec '" << program
                         << "' \"$@\"\n";
  std::filesystem::permissions(wrapper, std::filesystem::perms::owner_all);

  fixture::SessionOptions options;
  options.program = wrapper;
  options.args = bbs.DoorArguments();
  for (const auto& [name, value] : bbs.Environment()) options.env[name] = value;
  options.line = remote ? fixture::LineKind::kSocket : fixture::LineKind::kLocal;
  fixture::SessionHarness session;
  const auto started = std::chrono::steady_clock::now();
  size_t paused_at = 0;
  session.Start(options);
  // Screens before the menu that pause are passed with Enter as soon as
  // they pause.
  for (;;) {
    if (std::chrono::steady_clock::now() - started > std::chrono::seconds(30))
      throw std::runtime_error("the door never reached its main menu");
    const std::string shown =
        fixture::WithoutEscapes(remote ? session.caller_output() : session.local_output());
    if (shown.find(kPrompt) != std::string::npos) break;
    if (shown.find(kPause, paused_at) != std::string::npos) {
      paused_at = shown.rfind(kPause) + 1;
      if (remote) {
        session.Send("\r");
      } else {
        session.SendLocal("\r");
      }
      continue;
    }
    // One look at the next output, which comes as soon as the door writes.
    remote ? session.WaitFor(kPrompt, 0) : session.WaitForLocal(kPrompt, 0);
  }
  if (startup_ms != nullptr) {
    *startup_ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
            .count();
    session.HangUp();
    session.Wait(10);
    return 0;
  }
  session.WaitUntilWaitingForInput();

  std::ifstream pid_in(pid_file);
  long pid = 0;
  pid_in >> pid;
  if (pid <= 0) throw std::runtime_error("no process number from the door");
  const std::string summary = dir.path() + "strace.txt";
  const std::string command = "timeout -s INT " + std::to_string(seconds) +
                              " strace -f -c -e trace=" + kWaits + " -p " + std::to_string(pid) +
                              " -o '" + summary + "' 2>/dev/null";
  if (std::system(command.c_str()) < 0) throw std::runtime_error("strace did not run");
  session.HangUp();
  session.Wait(10);
  return static_cast<double>(CountedCalls(summary)) / seconds;
}

int Main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr,
                 "usage: idle_bench local|remote SECONDS RUNS PROGRAM...\n"
                 "       idle_bench startup|startup-new BASES RUNS PROGRAM...\n");
    return 2;
  }
  const std::string mode = argv[1];
  const bool startup = mode == "startup" || mode == "startup-new";
  const bool remote = mode != "local";
  const int seconds = std::atoi(argv[2]);
  const int runs = std::atoi(argv[3]);
  std::vector<std::string> programs(argv + 4, argv + argc);
  std::map<std::string, std::vector<double>> figures;
  for (int run = 0; run < runs; ++run)
    for (const std::string& program : programs)
      if (startup) {
        double ms = 0;
        IdleWakeUps(true, 0, program, seconds, &ms, mode == "startup");
        figures[program].push_back(ms);
      } else {
        figures[program].push_back(IdleWakeUps(remote, seconds, program));
      }
  for (const std::string& program : programs) {
    std::vector<double> values = figures[program];
    std::sort(values.begin(), values.end());
    if (startup)
      std::printf("start-up with %d more %sbases, ", seconds, mode == "startup" ? "" : "new ");
    std::printf("%s, %s: %s min %.2f / median %.2f / max %.2f (runs:", argv[1], program.c_str(),
                startup ? "ms to the main menu" : "wake-ups per second", values.front(),
                values[values.size() / 2], values.back());
    for (double value : figures[program]) std::printf(" %.2f", value);
    std::printf(")\n");
  }
  return 0;
}

}  // namespace
}  // namespace ks

int main(int argc, char** argv) {
  try {
    return ks::Main(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "idle_bench: %s\n", e.what());
    return 1;
  }
}

// Throughput of the telnet relay beside a plain pipe, in the same run.
//
// The data is packet-like: random bytes (one in 256 an IAC), 256 MB unless
// a size in MB is given. Each figure moves it once from a writer thread to a
// reader thread, both with 64 KB reads and writes:
//   pipe      through a pipe
//   download  program end of a telnet line's connection -> relay -> the
//             caller's end of the line (IACs doubled on the way)
//   upload    the caller's end (IACs doubled) -> relay -> program end
// The caller agreed to binary mode, as a transfer asks. Each figure is run
// five times (or as often as the second argument says); min, median and max
// in MB/s of the data before coding, and the relay's median over the pipe's.
//
//   relay_bench [megabytes] [runs]
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/platform/line.h"

namespace {

using ks::platform::Line;
using ks::platform::ProgramLink;

constexpr size_t kChunk = 64 * 1024;

std::string PacketBytes(size_t size) {
  std::string bytes(size, '\0');
  uint64_t seed = 88172645463325252ULL;
  for (char& c : bytes) {
    seed ^= seed << 13;
    seed ^= seed >> 7;
    seed ^= seed << 17;
    c = static_cast<char>(seed >> 32);
  }
  return bytes;
}

std::string Doubled(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 128);
  for (char c : bytes) {
    out.push_back(c);
    if (c == '\xFF') out.push_back(c);
  }
  return out;
}

void WriteAll(int fd, const std::string& bytes) {
  for (size_t done = 0; done < bytes.size();) {
    ssize_t n = ::write(fd, bytes.data() + done, std::min(kChunk, bytes.size() - done));
    if (n <= 0) {
      std::perror("write");
      std::exit(1);
    }
    done += static_cast<size_t>(n);
  }
}

void ReadCount(int fd, size_t count) {
  std::vector<char> buffer(kChunk);
  for (size_t got = 0; got < count;) {
    ssize_t n = ::read(fd, buffer.data(), std::min(kChunk, count - got));
    if (n <= 0) {
      std::perror("read");
      std::exit(1);
    }
    got += static_cast<size_t>(n);
  }
}

// Seconds to write `sent` into `in` and read `expected` bytes from `out`.
double Move(int in, int out, const std::string& sent, size_t expected) {
  auto start = std::chrono::steady_clock::now();
  std::thread writer([&] { WriteAll(in, sent); });
  ReadCount(out, expected);
  writer.join();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double PipeRun(const std::string& data) {
  int fds[2];
  if (::pipe(fds) != 0) std::exit(1);
  double seconds = Move(fds[1], fds[0], data, data.size());
  ::close(fds[0]);
  ::close(fds[1]);
  return seconds;
}

// A telnet line on a socket pair whose caller agreed to binary mode; one
// direction of a connection's relay.
double RelayRun(const std::string& data, const std::string& doubled, bool download) {
  int fds[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) std::exit(1);
  const int caller = fds[1];
  std::unique_ptr<Line> line = ks::platform::OpenStreamLine(fds[0], fds[0], true).line;
  ReadCount(caller, 12);  // the offers
  const char answers[] = "\xFF\xFD\x01\xFF\xFD\x03\xFF\xFD\x00\xFF\xFB\x00";
  WriteAll(caller, std::string(answers, sizeof answers - 1));
  line->ReadByte(100);  // takes the answers in
  std::unique_ptr<ProgramLink> link = line->ConnectProgram();
  const int program = ::dup(link->input_fd());
  double seconds = download ? Move(program, caller, data, doubled.size())
                            : Move(caller, program, doubled, data.size());
  ::close(program);
  link->Finish();
  link.reset();
  line.reset();
  ::close(fds[0]);
  ::close(caller);
  return seconds;
}

struct Figures {
  double min, median, max;
};

Figures Of(std::vector<double> rates) {
  std::sort(rates.begin(), rates.end());
  return {rates.front(), rates[rates.size() / 2], rates.back()};
}

}  // namespace

int main(int argc, char** argv) {
  const size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 256;
  const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
  const std::string data = PacketBytes(megabytes << 20);
  const std::string doubled = Doubled(data);
  std::printf("%zu MB, %zu IACs, %d runs each\n", megabytes, doubled.size() - data.size(), runs);

  const double mb = static_cast<double>(megabytes);
  std::vector<double> pipe, down, up;
  for (int run = 0; run < runs; ++run) {
    pipe.push_back(mb / PipeRun(data));
    down.push_back(mb / RelayRun(data, doubled, true));
    up.push_back(mb / RelayRun(data, doubled, false));
  }
  const Figures p = Of(pipe), d = Of(down), u = Of(up);
  std::printf("%-9s %10s %10s %10s  (MB/s)\n", "", "min", "median", "max");
  std::printf("%-9s %10.0f %10.0f %10.0f\n", "pipe", p.min, p.median, p.max);
  std::printf("%-9s %10.0f %10.0f %10.0f\n", "download", d.min, d.median, d.max);
  std::printf("%-9s %10.0f %10.0f %10.0f\n", "upload", u.min, u.median, u.max);
  std::printf("relay / pipe (medians): download %.2f, upload %.2f\n", d.median / p.median,
              u.median / p.median);
  return 0;
}

#include "common/platform/line.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace ks::platform {
namespace {

std::string AllBytes() {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  return all;
}

std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out.push_back(static_cast<char>(v));
  return out;
}

void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    ASSERT_GT(n, 0);
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

// Exactly `count` bytes from `fd`, waiting for them.
std::string ReadCount(int fd, size_t count) {
  std::string out;
  while (out.size() < count) {
    char buffer[512];
    struct pollfd p {
      fd, POLLIN, 0
    };
    if (poll(&p, 1, 10000) <= 0) break;
    ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, count - out.size()));
    if (n <= 0) break;
    out.append(buffer, static_cast<size_t>(n));
  }
  return out;
}

// Reads every byte the line has, waiting up to `timeout_ms` for each.
std::string ReadLine(Line& line, size_t count, int timeout_ms = 10000) {
  std::string out;
  while (out.size() < count) {
    int byte = line.ReadByte(timeout_ms);
    if (byte < 0) break;
    out.push_back(static_cast<char>(byte));
  }
  return out;
}

// A connected pair of stream sockets: the line's end and the caller's end.
class SocketLine : public ::testing::Test {
 protected:
  void SetUp() override {
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
    ours_ = fds[0];
    peer_ = fds[1];
  }
  void TearDown() override {
    line_.reset();
    if (ours_ >= 0) ::close(ours_);
    ClosePeer();
  }
  void ClosePeer() {
    if (peer_ >= 0) ::close(peer_);
    peer_ = -1;
  }
  void OpenFd(const LineOptions& options = {}) {
    LineResult result = OpenLine("fd:" + std::to_string(ours_), 0, options);
    ASSERT_EQ(result.error, "");
    ASSERT_NE(result.line, nullptr);
    line_ = std::move(result.line);
  }
  // A telnet line on the socket, with its opening offers taken off the peer.
  void OpenTelnet() {
    LineResult result = OpenStreamLine(ours_, ours_, true);
    ASSERT_NE(result.line, nullptr) << result.error;
    line_ = std::move(result.line);
    EXPECT_EQ(ReadCount(peer_, 12), Bytes({255, 251, 1, 255, 251, 3, 255, 251, 0, 255, 253, 0}));
  }

  int ours_ = -1;
  int peer_ = -1;
  std::unique_ptr<Line> line_;
};

TEST_F(SocketLine, DescriptorLineCarriesEveryByteUnchangedBothWays) {
  OpenFd();
  EXPECT_EQ(line_->poll_fd(), ours_);
  const std::string all = AllBytes() + AllBytes();
  ASSERT_TRUE(line_->Write(all));
  EXPECT_EQ(ReadCount(peer_, all.size()), all);

  WriteAll(peer_, all);
  EXPECT_EQ(ReadLine(*line_, all.size()), all);
  EXPECT_EQ(line_->ReadByte(0), -1);
  EXPECT_TRUE(line_->Carrier());
}

TEST_F(SocketLine, ByteWaitingAndFlushInput) {
  OpenFd();
  EXPECT_FALSE(line_->ByteWaiting());
  WriteAll(peer_, "abc");
  // Give the bytes time to be seen without consuming them.
  struct pollfd p {
    ours_, POLLIN, 0
  };
  ASSERT_EQ(poll(&p, 1, 10000), 1);
  EXPECT_TRUE(line_->ByteWaiting());
  EXPECT_EQ(line_->ReadByte(0), 'a');
  line_->FlushInput();
  EXPECT_FALSE(line_->ByteWaiting());
  WriteAll(peer_, "z");
  EXPECT_EQ(line_->ReadByte(10000), 'z');
}

TEST_F(SocketLine, PeerCloseIsCarrierLossAfterTheLastBytes) {
  OpenFd();
  WriteAll(peer_, "xy");
  ClosePeer();
  EXPECT_EQ(ReadLine(*line_, 2), "xy");
  EXPECT_EQ(line_->ReadByte(10000), -1);
  EXPECT_FALSE(line_->Carrier());
  EXPECT_EQ(line_->poll_fd(), -1);
  EXPECT_FALSE(line_->Write("late"));
}

TEST_F(SocketLine, CarrierNoticesPeerCloseWithoutAnyRead) {
  OpenFd();
  EXPECT_TRUE(line_->Carrier());
  ClosePeer();
  EXPECT_FALSE(line_->Carrier());
}

TEST_F(SocketLine, WriteToClosedPeerFailsWithoutSignal) {
  OpenFd();
  ClosePeer();
  // A SIGPIPE would end the test program here.
  EXPECT_FALSE(line_->Write(std::string(100000, 'x')));
  EXPECT_FALSE(line_->Carrier());
}

TEST_F(SocketLine, WriteThatCannotProgressCountsAsCarrierLoss) {
  LineOptions options;
  options.write_stall_limit_ms = 100;
  OpenFd(options);
  // The peer never reads: the socket buffers fill and the write stalls.
  EXPECT_FALSE(line_->Write(std::string(16 << 20, 'x')));
  EXPECT_FALSE(line_->Carrier());
}

TEST_F(SocketLine, DroppingDtrClosesTheStream) {
  OpenFd();
  line_->SetDtr(false);
  EXPECT_FALSE(line_->Carrier());
  EXPECT_FALSE(line_->Write("x"));
  char byte;
  EXPECT_EQ(::read(peer_, &byte, 1), 0);  // the caller sees the end
  line_->SetDtr(true);                    // nothing to raise again
  EXPECT_FALSE(line_->Carrier());
}

TEST_F(SocketLine, TelnetDoublesIacOnOutput) {
  OpenTelnet();
  ASSERT_TRUE(line_->Write(Bytes({'a', 255, 'b', 255, 255})));
  EXPECT_EQ(ReadCount(peer_, 8), Bytes({'a', 255, 255, 'b', 255, 255, 255, 255}));
}

TEST_F(SocketLine, TelnetRemovesCommandsEvenWhenSplitAcrossReads) {
  OpenTelnet();
  // Each piece arrives on its own, read before the next is sent.
  const std::string pieces[] = {
      Bytes({'a', 255}),        Bytes({253}),        Bytes({24, 'b', 255, 250, 24}),
      Bytes({1, 255}),          Bytes({240, 'c'}),   Bytes({255}),
      Bytes({255, 'd', 13}),    Bytes({0, 'e', 13}), Bytes({10, 'f', 255, 241, 'g'}),
      Bytes({255, 253, 1, 'h'})};
  std::string got;
  for (const std::string& piece : pieces) {
    WriteAll(peer_, piece);
    struct pollfd p {
      ours_, POLLIN, 0
    };
    ASSERT_EQ(poll(&p, 1, 10000), 1);
    int byte;
    while ((byte = line_->ReadByte(0)) >= 0) got.push_back(static_cast<char>(byte));
  }
  EXPECT_EQ(got, Bytes({'a', 'b', 'c', 255, 'd', 13, 'e', 13, 'f', 'g', 'h'}));
  // DO TERMINAL-TYPE was refused; DO ECHO agrees with the offer: no answer.
  EXPECT_EQ(ReadCount(peer_, 3), Bytes({255, 252, 24}));
  line_->SetDtr(false);
  char rest;
  EXPECT_EQ(::read(peer_, &rest, 1), 0);
}

// After a transfer: input is thrown away until the line is quiet, but not
// for longer than the bound while the caller keeps sending.
TEST_F(SocketLine, DropInputUntilQuietEndsAtQuietOrAtTheBound) {
  OpenFd();
  const auto ms_since = [](std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 start)
        .count();
  };
  // A burst, then quiet: over one quiet stretch after the last byte.
  WriteAll(peer_,
           "**\x18"
           "B0800000000022d\r\n");
  auto start = std::chrono::steady_clock::now();
  line_->DropInputUntilQuiet(200, 2000);
  EXPECT_GE(ms_since(start), 200);
  EXPECT_LT(ms_since(start), 1500);
  // A caller who never stops: the bound.
  std::atomic<bool> stop{false};
  std::thread chatter([&] {
    while (!stop) {
      ::send(peer_, "x", 1, MSG_NOSIGNAL);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
  start = std::chrono::steady_clock::now();
  line_->DropInputUntilQuiet(200, 600);
  const auto took = ms_since(start);
  stop = true;
  chatter.join();
  EXPECT_GE(took, 590);  // whole milliseconds on both sides
  EXPECT_LT(took, 1500);
  // Nothing of it is left as keys: the next byte is the next one sent.
  line_->DropInputUntilQuiet(100, 1000);
  WriteAll(peer_, "q");
  EXPECT_EQ(line_->ReadByte(5000), 'q');
}

TEST(PipeLine, WriteToPipeWithoutReaderFailsWithoutSignal) {
  int to_line[2], from_line[2];
  ASSERT_EQ(pipe2(to_line, O_CLOEXEC), 0);
  ASSERT_EQ(pipe2(from_line, O_CLOEXEC), 0);
  LineResult result = OpenStreamLine(to_line[0], from_line[1], false);
  ASSERT_NE(result.line, nullptr) << result.error;
  ::close(from_line[0]);
  EXPECT_FALSE(result.line->Write("x"));
  EXPECT_FALSE(result.line->Carrier());
  result.line.reset();
  for (int fd : {to_line[0], to_line[1], from_line[1]}) ::close(fd);
}

TEST(PipeLine, EndOfInputPipeIsCarrierLoss) {
  int to_line[2], from_line[2];
  ASSERT_EQ(pipe2(to_line, O_CLOEXEC), 0);
  ASSERT_EQ(pipe2(from_line, O_CLOEXEC), 0);
  LineResult result = OpenStreamLine(to_line[0], from_line[1], false);
  ASSERT_NE(result.line, nullptr) << result.error;
  WriteAll(to_line[1], "k");
  ::close(to_line[1]);
  EXPECT_EQ(result.line->ReadByte(10000), 'k');
  EXPECT_EQ(result.line->ReadByte(10000), -1);
  EXPECT_FALSE(result.line->Carrier());
  result.line.reset();
  for (int fd : {to_line[0], from_line[0], from_line[1]}) ::close(fd);
}

TEST(StdioLine, SettingUsesStandardInputAndOutput) {
  int to_line[2], from_line[2];
  ASSERT_EQ(pipe(to_line), 0);
  ASSERT_EQ(pipe(from_line), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    dup2(to_line[0], 0);
    dup2(from_line[1], 1);
    LineResult result = OpenLine("stdio", 0);
    int byte = result.line ? result.line->ReadByte(10000) : -1;
    bool ok = byte >= 0 && result.line->Write(std::string(1, static_cast<char>(byte + 1)));
    _exit(ok ? 0 : 1);
  }
  ::close(to_line[0]);
  ::close(from_line[1]);
  WriteAll(to_line[1], "A");
  EXPECT_EQ(ReadCount(from_line[0], 1), "B");
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ::close(to_line[1]);
  ::close(from_line[0]);
}

TEST(OpenLine, DescriptorThatIsClosedOrOneWayFails) {
  int fds[2];
  ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
  ::close(fds[1]);
  LineResult closed = OpenLine("fd:" + std::to_string(fds[1]), 0);
  EXPECT_EQ(closed.line, nullptr);
  EXPECT_NE(closed.error, "");
  LineResult one_way = OpenLine("fd:" + std::to_string(fds[0]), 0);
  EXPECT_EQ(one_way.line, nullptr);
  EXPECT_NE(one_way.error, "");
  ::close(fds[0]);
}

TEST(OpenLine, BadSettingsFail) {
  for (const char* setting :
       {"modem", "fd:", "fd:x", "fd:-1", "fd:3x", "fd:99999999999",
        "serial:", "serial:/nonexistent/ttyS9", "serial:/dev/null", "stdio ", "telnet:"}) {
    LineResult result = OpenLine(setting, 38400);
    EXPECT_EQ(result.line, nullptr) << setting;
    EXPECT_NE(result.error, "") << setting;
  }
}

// A pseudo-terminal stands in for a serial port: it has no modem lines, but
// its settings and its hang-up behave as a port's do.
class PtyLine : public ::testing::Test {
 protected:
  void SetUp() override {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
      GTEST_SKIP() << "no pseudo-terminals here";
    }
    char name[128];
    ASSERT_EQ(ptsname_r(master_, name, sizeof name), 0);
    LineResult result = OpenLine(std::string("serial:") + name, 19200);
    ASSERT_NE(result.line, nullptr) << result.error;
    line_ = std::move(result.line);
  }
  void TearDown() override {
    line_.reset();
    if (master_ >= 0) ::close(master_);
  }

  int master_ = -1;
  std::unique_ptr<Line> line_;
};

TEST_F(PtyLine, SerialLineIsRawBothWays) {
  const std::string all = AllBytes();
  WriteAll(master_, all);
  EXPECT_EQ(ReadLine(*line_, all.size()), all);
  ASSERT_TRUE(line_->Write(all));
  line_->Drain();
  EXPECT_EQ(ReadCount(master_, all.size()), all);
  EXPECT_TRUE(line_->Carrier());
}

TEST_F(PtyLine, HangUpIsCarrierLoss) {
  ::close(master_);
  master_ = -1;
  EXPECT_EQ(line_->ReadByte(10000), -1);
  EXPECT_FALSE(line_->Carrier());
}

// A terminal line (a pseudo-terminal on fd:N, its slave side also held by
// the test as the starting process would): dropping DTR sets the output
// speed to 0 for as long as DTR is low, which the master side sees.
TEST(TerminalLine, DroppingDtrSetsOutputSpeedZeroUntilRaised) {
  int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
    GTEST_SKIP() << "no pseudo-terminals here";
  }
  char name[128];
  ASSERT_EQ(ptsname_r(master, name, sizeof name), 0);
  int held = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);  // the starter's copy
  int slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_GE(slave, 0);
  struct termios before;
  ASSERT_EQ(tcgetattr(master, &before), 0);
  ASSERT_NE(cfgetospeed(&before), B0);
  LineResult result = OpenLine("fd:" + std::to_string(slave), 0);
  ASSERT_NE(result.line, nullptr) << result.error;

  result.line->SetDtr(false);
  struct termios during;
  ASSERT_EQ(tcgetattr(master, &during), 0);
  EXPECT_EQ(cfgetospeed(&during), B0);
  EXPECT_FALSE(result.line->Carrier());
  result.line->SetDtr(true);
  struct termios after;
  ASSERT_EQ(tcgetattr(master, &after), 0);
  EXPECT_EQ(cfgetospeed(&after), cfgetospeed(&before));
  // The settings the line found (not its raw mode) are back.
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  result.line.reset();
  for (int fd : {slave, held, master}) ::close(fd);
}

}  // namespace
}  // namespace ks::platform

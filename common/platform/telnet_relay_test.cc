// The relay through its public path: a telnet line's connection for a
// transfer program. The caller's end of the line and the program's end of
// the connection are plain sockets in the test.
#include "common/platform/telnet_relay.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "common/platform/line.h"

namespace ks::platform {
namespace {

std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out.push_back(static_cast<char>(v));
  return out;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Up to `count` bytes from `fd`, each read waiting at most `timeout_ms`;
// fewer at the end of the stream.
std::string ReadCount(int fd, size_t count, int timeout_ms = 10000) {
  std::string out;
  char buffer[8192];
  while (out.size() < count) {
    struct pollfd p {
      fd, POLLIN, 0
    };
    if (poll(&p, 1, timeout_ms) <= 0) break;
    ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, count - out.size()));
    if (n <= 0) break;
    out.append(buffer, static_cast<size_t>(n));
  }
  return out;
}

// A long stretch of every byte value, with runs of IACs and of CRs.
std::string TransferBytes() {
  std::string bytes;
  uint32_t seed = 7;
  for (int i = 0; i < 300000; ++i) {
    seed = seed * 1103515245 + 12345;
    bytes.push_back(static_cast<char>(seed >> 16));
  }
  bytes += std::string(5000, '\xFF') + std::string(3000, '\r') + Bytes({13, 0, 13, 10, 255, 13});
  return bytes;
}

// The telnet coding of what this side sends: IAC doubled, and CR NUL while
// the caller has not agreed to binary mode.
std::string Encoded(std::string_view bytes, bool binary) {
  std::string out;
  for (char c : bytes) {
    out.push_back(c);
    if (c == '\xFF') out.push_back(c);
    if (c == '\r' && !binary) out.push_back('\0');
  }
  return out;
}

class TelnetRelayTest : public ::testing::TestWithParam<bool> {
 protected:
  // A telnet line whose caller agreed to binary mode or refused it.
  void SetUp() override {
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
    ours_ = fds[0];
    caller_ = fds[1];
    LineResult result = OpenStreamLine(ours_, ours_, true);
    ASSERT_NE(result.line, nullptr) << result.error;
    line_ = std::move(result.line);
    ASSERT_EQ(ReadCount(caller_, 12).size(), 12u);  // the offers
    const bool binary = GetParam();
    WriteAll(caller_, binary ? Bytes({255, 253, 0, 255, 251, 0, 255, 253, 1, 255, 253, 3})
                             : Bytes({255, 254, 0, 255, 252, 0, 255, 253, 1, 255, 253, 3}));
    // The agreement is taken in before the transfer, as at a menu.
    EXPECT_EQ(line_->ReadByte(200), -1);
  }
  void TearDown() override {
    line_.reset();
    for (int fd : {ours_, caller_, program_})
      if (fd >= 0) ::close(fd);
  }
  // The program's end: a copy of the connection's descriptor, as the
  // program would hold it.
  void Connect() {
    link_ = line_->ConnectProgram();
    ASSERT_GE(link_->input_fd(), 0);
    EXPECT_EQ(link_->input_fd(), link_->output_fd());
    EXPECT_NE(link_->input_fd(), ours_);
    program_ = ::dup(link_->input_fd());
  }
  void EndProgram() {
    ::close(program_);
    program_ = -1;
  }

  int ours_ = -1;
  int caller_ = -1;
  int program_ = -1;
  std::unique_ptr<Line> line_;
  std::unique_ptr<ProgramLink> link_;
};

// Both ways at once, a third of a megabyte each: neither direction waits
// for the other, and every byte arrives with its coding.
TEST_P(TelnetRelayTest, BothDirectionsAtOnceByteExact) {
  const bool binary = GetParam();
  Connect();
  const std::string down = TransferBytes();
  const std::string up = TransferBytes().substr(1000);
  std::string to_caller, to_program;
  std::thread program([&] {
    WriteAll(program_, down);
    to_program = ReadCount(program_, up.size());
  });
  std::thread caller([&] { WriteAll(caller_, Encoded(up, binary)); });
  to_caller = ReadCount(caller_, Encoded(down, binary).size());
  caller.join();
  program.join();
  EndProgram();
  link_->Finish();
  EXPECT_TRUE(to_caller == Encoded(down, binary)) << "program to caller differs";
  EXPECT_TRUE(to_program == up) << "caller to program differs, " << to_program.size() << " of "
                                << up.size() << " bytes";
  EXPECT_TRUE(line_->Carrier());
}

// Negotiation and AYT during the transfer are taken out and answered; the
// answers never split a doubled IAC or a CR NUL of the program's bytes.
TEST_P(TelnetRelayTest, CommandsAreAnsweredBetweenTheProgramsBytes) {
  const bool binary = GetParam();
  Connect();
  const std::string down(200000, '\xFF');
  std::string to_caller;
  std::thread reader([&] { to_caller = ReadCount(caller_, 2 * down.size() + 3 + 9 + 3, 2000); });
  std::thread program([&] { WriteAll(program_, down); });
  WriteAll(caller_, Bytes({'a', 255, 253, 24, 'b', 255, 246, 'c', 255, 251, 31, 255, 255}));
  EXPECT_EQ(ReadCount(program_, 4), Bytes({'a', 'b', 'c', 255}));
  program.join();
  reader.join();
  EndProgram();
  link_->Finish();
  // Without the answers, the program's bytes as coded; the answers whole.
  std::string answers;
  std::string data;
  for (size_t i = 0; i < to_caller.size(); ++i) {
    const char* answer = nullptr;
    size_t length = 3;
    if (to_caller.compare(i, 3, Bytes({255, 252, 24})) == 0) {
      answer = "wont;";
    } else if (to_caller.compare(i, 3, Bytes({255, 254, 31})) == 0) {
      answer = "dont;";
    } else if (to_caller.compare(i, 9, "\r\n[Yes]\r\n") == 0) {
      answer = "yes;";
      length = 9;
    }
    if (answer == nullptr) {
      data.push_back(to_caller[i]);
      continue;
    }
    answers += answer;
    EXPECT_EQ(data.size() % 2, 0u) << "an answer inside a doubled IAC at " << i;
    i += length - 1;
  }
  EXPECT_EQ(answers, "wont;yes;dont;");
  EXPECT_TRUE(data == Encoded(down, binary)) << data.size();
}

// The program's last bytes reach the caller after it ended; bytes the caller
// sends after that stay on the line for the door.
TEST_P(TelnetRelayTest, FinishPassesOnWhatTheProgramWroteLast) {
  Connect();
  const std::string last = std::string(150000, 'z') + "\xFF" + "end";
  WriteAll(program_, last);
  EndProgram();
  std::string to_caller;
  std::thread reader([&] { to_caller = ReadCount(caller_, last.size() + 1); });
  link_->Finish();
  reader.join();
  EXPECT_EQ(to_caller, Encoded(last, GetParam()));
  WriteAll(caller_, "q");
  EXPECT_EQ(line_->ReadByte(5000), 'q');
}

// The caller hangs up during the run: the program sees the end of its line,
// and afterwards the line has no carrier.
TEST_P(TelnetRelayTest, CarrierLossEndsTheProgramsLine) {
  Connect();
  ::close(caller_);
  caller_ = -1;
  char byte;
  struct pollfd p {
    program_, POLLIN, 0
  };
  ASSERT_EQ(poll(&p, 1, 5000), 1);
  EXPECT_EQ(::read(program_, &byte, 1), 0);
  EXPECT_LT(::send(program_, "x", 1, MSG_NOSIGNAL), 0);
  EndProgram();
  link_->Finish();
  EXPECT_FALSE(line_->Carrier());
}

INSTANTIATE_TEST_SUITE_P(Modes, TelnetRelayTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Binary" : "NotBinary"; });

// Telnet on standard input and output as two pipes: the relay writes the
// one and reads the other, and a caller gone from both ends the program's
// line.
TEST(TelnetRelayPipes, RelaysOnTwoPipesAndNoticesTheCallerGone) {
  int to_line[2], from_line[2];
  ASSERT_EQ(pipe2(to_line, O_CLOEXEC), 0);
  ASSERT_EQ(pipe2(from_line, O_CLOEXEC), 0);
  LineResult result = OpenStreamLine(to_line[0], from_line[1], true);
  ASSERT_NE(result.line, nullptr) << result.error;
  ASSERT_EQ(ReadCount(from_line[0], 12).size(), 12u);
  std::unique_ptr<ProgramLink> link = result.line->ConnectProgram();
  int program = ::dup(link->input_fd());
  ASSERT_TRUE(WriteAll(program, Bytes({'a', 255, 'b'})));
  ASSERT_EQ(::write(to_line[1], "\xFF\xFFz", 3), 3);
  EXPECT_EQ(ReadCount(program, 2), Bytes({255, 'z'}));
  EXPECT_EQ(ReadCount(from_line[0], 4), Bytes({'a', 255, 255, 'b'}));
  ::close(to_line[1]);
  ::close(from_line[0]);
  char byte;
  struct pollfd p {
    program, POLLIN, 0
  };
  ASSERT_EQ(poll(&p, 1, 5000), 1);
  EXPECT_EQ(::read(program, &byte, 1), 0);
  ::close(program);
  link->Finish();
  EXPECT_FALSE(result.line->Carrier());
  result.line.reset();
  ::close(to_line[0]);
  ::close(from_line[1]);
}

// A line without the telnet coding gives the program its own descriptors.
TEST(ProgramLink, PlainLineHandsOverItsDescriptors) {
  int fds[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
  LineResult result = OpenStreamLine(fds[0], fds[0], false);
  ASSERT_NE(result.line, nullptr);
  std::unique_ptr<ProgramLink> link = result.line->ConnectProgram();
  EXPECT_EQ(link->input_fd(), fds[0]);
  EXPECT_EQ(link->output_fd(), fds[0]);
  link->Finish();
  result.line->SetDtr(false);
  EXPECT_EQ(result.line->ConnectProgram()->input_fd(), -1);
  ::close(fds[0]);
  ::close(fds[1]);
}

}  // namespace
}  // namespace ks::platform

#include "common/platform/line.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstring>
#include <deque>
#include <functional>
#include <optional>
#include <system_error>
#include <vector>

#include "common/platform/clock.h"
#include "common/platform/descriptor.h"
#include "common/platform/telnet_codec.h"
#include "common/platform/telnet_relay.h"

namespace ks::platform {
namespace {

constexpr size_t kReadChunk = 4096;
// Input read ahead while the door is not reading (Carrier, ByteWaiting)
// stops at this much, so a caller who floods the line cannot grow it.
constexpr size_t kReadAheadLimit = 64 * 1024;
// FlushInput discards at most this many reads of waiting input.
constexpr int kFlushReads = 16;

// SIGPIPE held back around a write to a pipe or terminal; one the write
// raised is taken without effect. A peer that has gone away is then an EPIPE
// error, and the signal disposition external programs inherit is untouched.
class SigpipeHeld {
 public:
  SigpipeHeld() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    was_pending_ = sigismember(&pending, SIGPIPE) == 1;
    sigprocmask(SIG_BLOCK, &pipe_, &old_);
  }
  ~SigpipeHeld() {
    int saved_errno = errno;
    sigset_t pending;
    sigpending(&pending);
    if (!was_pending_ && sigismember(&pending, SIGPIPE) == 1) {
      struct timespec zero {
        0, 0
      };
      while (sigtimedwait(&pipe_, nullptr, &zero) < 0 && errno == EINTR) {
      }
    }
    sigprocmask(SIG_SETMASK, &old_, nullptr);
    errno = saved_errno;
  }
  SigpipeHeld(const SigpipeHeld&) = delete;
  SigpipeHeld& operator=(const SigpipeHeld&) = delete;

 private:
  sigset_t pipe_;
  sigset_t old_;
  bool was_pending_ = false;
};

// One write that does not wait: the bytes taken, or -1 with errno. A blocking
// descriptor is made non-blocking for the one call only, because it may be
// shared with the programs that handed it over.
ssize_t WriteNoWait(int fd, bool socket, const char* data, size_t length) {
  if (socket) return ::send(fd, data, length, MSG_DONTWAIT | MSG_NOSIGNAL);
  SigpipeHeld held;
  int flags = fcntl(fd, F_GETFL);
  bool toggle = flags >= 0 && (flags & O_NONBLOCK) == 0;
  if (toggle) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  ssize_t n = ::write(fd, data, length);
  int saved_errno = errno;
  if (toggle) fcntl(fd, F_SETFL, flags);
  errno = saved_errno;
  return n;
}

// Raw bytes on a terminal device: no echo, no line editing, no signals, no
// translation of CR, LF or flow-control bytes.
void MakeRaw(struct termios* t) {
  cfmakeraw(t);
  t->c_cc[VMIN] = 1;
  t->c_cc[VTIME] = 0;
}

struct SavedTerminal {
  int fd;
  struct termios settings;
};

// A terminal device's settings kept for restoring, then made raw.
void TakeRaw(int fd, std::vector<SavedTerminal>* saved) {
  SavedTerminal entry{fd, {}};
  if (isatty(fd) != 1 || tcgetattr(fd, &entry.settings) != 0) return;
  struct termios raw = entry.settings;
  MakeRaw(&raw);
  if (tcsetattr(fd, TCSANOW, &raw) == 0) saved->push_back(entry);
}

void Restore(std::vector<SavedTerminal>* saved) {
  for (auto it = saved->rbegin(); it != saved->rend(); ++it) {
    tcsetattr(it->fd, TCSANOW, &it->settings);
  }
  saved->clear();
}

// A terminal device whose output speed is 0 while DTR is low: a copy of its
// descriptor (the line's own may be replaced meanwhile) and its settings.
struct HungUpTerminal {
  int fd;
  struct termios settings;
};

// Output speed 0 on terminal device `fd`, kept for restoring.
void HangUpTerminal(int fd, std::vector<HungUpTerminal>* hung) {
  HungUpTerminal entry{-1, {}};
  if (isatty(fd) != 1 || tcgetattr(fd, &entry.settings) != 0) return;
  struct termios zero = entry.settings;
  if (cfsetospeed(&zero, B0) != 0) return;
  entry.fd = fcntl(fd, F_DUPFD_CLOEXEC, 3);
  if (entry.fd < 0) return;
  if (tcsetattr(entry.fd, TCSANOW, &zero) != 0) {
    ::close(entry.fd);
    return;
  }
  hung->push_back(entry);
}

void RaiseTerminals(std::vector<HungUpTerminal>* hung) {
  for (auto it = hung->rbegin(); it != hung->rend(); ++it) {
    tcsetattr(it->fd, TCSANOW, &it->settings);
    ::close(it->fd);
  }
  hung->clear();
}

// A program on the line's own descriptors.
class DirectLink : public ProgramLink {
 public:
  DirectLink(int in_fd, int out_fd) : in_fd_(in_fd), out_fd_(out_fd) {}
  int input_fd() const override { return in_fd_; }
  int output_fd() const override { return out_fd_; }
  void Finish() override {}

 private:
  int in_fd_;
  int out_fd_;
};

// A program on a socket pair relayed to a telnet line. `lost` is called when
// the caller went during the run.
class RelayedLink : public ProgramLink {
 public:
  RelayedLink(int program_end, std::unique_ptr<TelnetRelay> relay, std::function<void()> lost)
      : program_end_(program_end), relay_(std::move(relay)), lost_(std::move(lost)) {}
  ~RelayedLink() override { Finish(); }
  RelayedLink(const RelayedLink&) = delete;
  RelayedLink& operator=(const RelayedLink&) = delete;

  int input_fd() const override { return program_end_; }
  int output_fd() const override { return program_end_; }
  void Finish() override {
    if (!relay_) return;
    // The door's copy goes first, so that only the program's own held it.
    ::close(program_end_);
    program_end_ = -1;
    bool carrier = relay_->Finish();
    relay_.reset();
    if (!carrier) lost_();
  }

 private:
  int program_end_;
  std::unique_ptr<TelnetRelay> relay_;
  std::function<void()> lost_;
};

// A line on a pair of descriptors (one for both directions is fine).
class StreamLine : public Line {
 public:
  StreamLine(int in_fd, int out_fd, bool owned, bool telnet, const LineOptions& options)
      : in_fd_(in_fd),
        out_fd_(out_fd),
        owned_(owned),
        socket_in_(IsSocket(in_fd)),
        socket_out_(IsSocket(out_fd)),
        stall_limit_ms_(std::max(0, options.write_stall_limit_ms)) {
    if (telnet) telnet_.emplace();
  }
  ~StreamLine() override {
    RaiseTerminals(&hung_up_);
    Restore(&terminals_);
    if (owned_) CloseDescriptors();
  }
  StreamLine(const StreamLine&) = delete;
  StreamLine& operator=(const StreamLine&) = delete;

  // Makes terminal descriptors raw and sends the telnet offers.
  void Start() {
    if (!owned_) {
      TakeRaw(in_fd_, &terminals_);
      if (out_fd_ != in_fd_) TakeRaw(out_fd_, &terminals_);
    }
    if (telnet_) Send(telnet_->Offers());
  }

  bool Write(std::string_view bytes) override {
    if (!carrier_) return false;
    if (telnet_) return Send(TelnetEncode(bytes));
    return Send(bytes);
  }

  int ReadByte(int timeout_ms) override {
    const int64_t deadline = SteadyMs() + std::max(0, timeout_ms);
    while (input_.empty() && carrier_) {
      const int wait = static_cast<int>(std::max<int64_t>(0, deadline - SteadyMs()));
      if (!Pump(wait) && wait == 0) break;
    }
    if (input_.empty()) return -1;
    const auto byte = static_cast<unsigned char>(input_.front());
    input_.pop_front();
    return byte;
  }

  bool ByteWaiting() override {
    while (input_.empty() && Pump(0)) {
    }
    return !input_.empty();
  }

  void FlushInput() override {
    input_.clear();
    if (!carrier_) return;
    if (isatty(in_fd_) == 1) tcflush(in_fd_, TCIFLUSH);
    for (int i = 0; i < kFlushReads && Pump(0); ++i) input_.clear();
    input_.clear();
  }

  bool Carrier() override {
    // Reading ahead is how a closed stream shows itself.
    if (carrier_ && input_.size() < kReadAheadLimit) Pump(0);
    return carrier_;
  }

  void Drain() override {
    if (!carrier_ || isatty(out_fd_) != 1) return;
    while (tcdrain(out_fd_) != 0 && errno == EINTR) {
    }
  }

  void SetDtr(bool on) override {
    if (on) {
      RaiseTerminals(&hung_up_);
      return;
    }
    if (closed_) return;
    closed_ = true;
    carrier_ = false;
    Restore(&terminals_);
    if (socket_in_ || socket_out_) {
      // The peer sees the end of the stream even where others hold the
      // descriptor too.
      if (socket_in_) shutdown(in_fd_, SHUT_RDWR);
      if (socket_out_) shutdown(out_fd_, SHUT_RDWR);
    }
    // A terminal device stays open in the process that started the door;
    // output speed 0 asks whoever holds its other side to hang up.
    HangUpTerminal(in_fd_, &hung_up_);
    if (out_fd_ != in_fd_) HangUpTerminal(out_fd_, &hung_up_);
    if (owned_) {
      CloseDescriptors();
      return;
    }
    // Inherited numbers stay taken (by /dev/null), so nothing opened later
    // lands on standard input or output by accident.
    int null_fd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null_fd < 0) return;
    dup2(null_fd, in_fd_);
    if (out_fd_ != in_fd_) dup2(null_fd, out_fd_);
    ::close(null_fd);
  }

  std::unique_ptr<ProgramLink> ConnectProgram() override {
    if (!carrier_) return std::make_unique<DirectLink>(-1, -1);
    if (!telnet_) return std::make_unique<DirectLink>(in_fd_, out_fd_);
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
      // The program then finds no line and fails as a transfer does.
      return std::make_unique<DirectLink>(-1, -1);
    }
    std::unique_ptr<TelnetRelay> relay;
    try {
      relay = std::make_unique<TelnetRelay>(in_fd_, out_fd_, ends[1], *telnet_, stall_limit_ms_);
    } catch (const std::system_error&) {
      ::close(ends[0]);
      ::close(ends[1]);
      return std::make_unique<DirectLink>(-1, -1);
    }
    return std::make_unique<RelayedLink>(ends[0], std::move(relay), [this] { Lose(); });
  }

  void DropInputUntilQuiet(int quiet_ms, int limit_ms) override {
    const int64_t end = SteadyMs() + std::max(0, limit_ms);
    input_.clear();
    for (;;) {
      const int64_t left = end - SteadyMs();
      if (left <= 0 || !carrier_) break;
      if (!Pump(static_cast<int>(std::min<int64_t>(std::max(0, quiet_ms), left)))) break;
      input_.clear();
    }
    input_.clear();
  }

  int poll_fd() const override { return carrier_ ? in_fd_ : -1; }

 protected:
  void Lose() { carrier_ = false; }
  bool carrier_alive() const { return carrier_; }
  int in_fd() const { return in_fd_; }

 private:
  // Reads what has come, waiting at most `timeout_ms`; false when nothing
  // was read.
  bool Pump(int timeout_ms) {
    if (!carrier_) return false;
    struct pollfd p {
      in_fd_, POLLIN, 0
    };
    int ready = poll(&p, 1, timeout_ms);
    if (ready < 0 && errno != EINTR) Lose();
    if (ready <= 0) return false;
    if (p.revents & POLLNVAL) {
      Lose();
      return false;
    }
    char buffer[kReadChunk];
    ssize_t n = ::read(in_fd_, buffer, sizeof buffer);
    if (n > 0) {
      Take(std::string_view(buffer, static_cast<size_t>(n)));
      return true;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) return false;
    Lose();  // end of file or an error
    return false;
  }

  void Take(std::string_view received) {
    if (!telnet_) {
      input_.insert(input_.end(), received.begin(), received.end());
      return;
    }
    std::string data;
    std::string reply;
    telnet_->Decode(received, &data, &reply);
    input_.insert(input_.end(), data.begin(), data.end());
    if (!reply.empty()) Send(reply);
  }

  // Writes raw bytes; a write that makes no progress for the stall limit is
  // carrier loss.
  bool Send(std::string_view raw) {
    int64_t last_progress = SteadyMs();
    bool hang_up_seen = false;
    size_t done = 0;
    while (done < raw.size()) {
      if (!carrier_) return false;
      ssize_t n = WriteNoWait(out_fd_, socket_out_, raw.data() + done, raw.size() - done);
      if (n > 0) {
        done += static_cast<size_t>(n);
        last_progress = SteadyMs();
        hang_up_seen = false;
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && !hang_up_seen) {
        int64_t left = stall_limit_ms_ - (SteadyMs() - last_progress);
        if (left <= 0) break;
        struct pollfd p {
          out_fd_, POLLOUT, 0
        };
        int ready = poll(&p, 1, static_cast<int>(std::min<int64_t>(left, INT_MAX)));
        if (ready < 0 && errno != EINTR) break;
        if (ready > 0 && (p.revents & (POLLERR | POLLHUP | POLLNVAL))) hang_up_seen = true;
        continue;
      }
      break;  // an error, or a hang-up that still takes nothing
    }
    if (done < raw.size()) Lose();
    return carrier_;
  }

  void CloseDescriptors() {
    if (in_fd_ >= 0) ::close(in_fd_);
    if (out_fd_ >= 0 && out_fd_ != in_fd_) ::close(out_fd_);
    in_fd_ = out_fd_ = -1;
  }

  int in_fd_;
  int out_fd_;
  bool owned_;
  bool socket_in_;
  bool socket_out_;
  int stall_limit_ms_;
  bool carrier_ = true;
  bool closed_ = false;
  std::deque<char> input_;
  std::optional<TelnetDecoder> telnet_;
  std::vector<SavedTerminal> terminals_;
  std::vector<HungUpTerminal> hung_up_;
};

// A serial port: carrier is DCD, hanging up lowers DTR.
class SerialLine : public StreamLine {
 public:
  SerialLine(int fd, const LineOptions& options) : StreamLine(fd, fd, true, false, options) {}

  bool Carrier() override {
    if (!StreamLine::Carrier()) return false;
    int bits = 0;
    if (ioctl(in_fd(), TIOCMGET, &bits) != 0) {
      // A device without modem lines (a pseudo-terminal) shows loss only as
      // a hang-up of the stream.
      if (errno != ENOTTY && errno != EINVAL) Lose();
    } else if ((bits & TIOCM_CAR) == 0) {
      Lose();
    }
    return carrier_alive();
  }

  void SetDtr(bool on) override {
    int bits = TIOCM_DTR;
    ioctl(in_fd(), on ? TIOCMBIS : TIOCMBIC, &bits);
  }
};

struct Speed {
  int32_t bps;
  speed_t code;
};
constexpr Speed kSpeeds[] = {
    {300, B300},     {600, B600},       {1200, B1200},     {2400, B2400},
    {4800, B4800},   {9600, B9600},     {19200, B19200},   {38400, B38400},
    {57600, B57600}, {115200, B115200}, {230400, B230400}, {460800, B460800},
};

LineResult Failed(std::string text) { return {nullptr, std::move(text)}; }

std::string SystemError(int errno_value) { return std::strerror(errno_value); }

// Empty when `fd` is open for reading and/or writing as asked; else why not.
std::string CheckDescriptor(int fd, bool read, bool write) {
  int flags = fcntl(fd, F_GETFL);
  if (flags < 0) return "descriptor " + std::to_string(fd) + " is not open";
  int access = flags & O_ACCMODE;
  bool can_read = access == O_RDONLY || access == O_RDWR;
  bool can_write = access == O_WRONLY || access == O_RDWR;
#ifdef O_PATH
  if (flags & O_PATH) can_read = can_write = false;
#endif
  if (read && write && !(can_read && can_write)) {
    return "descriptor " + std::to_string(fd) + " is not open for reading and writing";
  }
  if (read && !can_read) return "descriptor " + std::to_string(fd) + " is not open for reading";
  if (write && !can_write) {
    return "descriptor " + std::to_string(fd) + " is not open for writing";
  }
  return {};
}

LineResult OpenStdio(bool telnet, const LineOptions& options) {
  LineResult result = OpenStreamLine(STDIN_FILENO, STDOUT_FILENO, telnet, options);
  if (!result.line) result.error = "standard input and output: " + result.error;
  return result;
}

// `setting` is "fd:N" or "telnet-fd:N".
LineResult OpenDescriptor(std::string_view setting, bool telnet, const LineOptions& options) {
  const std::string_view number = setting.substr(setting.find(':') + 1);
  const std::string name = "line " + std::string(setting);
  int fd = -1;
  const char* end = number.data() + number.size();
  auto [stop, status] = std::from_chars(number.data(), end, fd);
  if (number.empty() || number.front() == '-' || status != std::errc() || stop != end) {
    return Failed(name + ": not a descriptor number");
  }
  std::string error = CheckDescriptor(fd, true, true);
  if (!error.empty()) return Failed(name + ": " + error);
  return OpenStreamLine(fd, fd, telnet, options);
}

LineResult OpenSerial(std::string_view device, int32_t speed, const LineOptions& options) {
  const std::string name = "line serial:" + std::string(device);
  if (device.empty()) return Failed(name + ": no device named");
  // Without O_NONBLOCK the open would wait for carrier.
  int fd = ::open(std::string(device).c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return Failed(name + ": " + SystemError(errno));
  auto fail = [&](const std::string& why) {
    ::close(fd);
    return Failed(name + ": " + why);
  };
  if (isatty(fd) != 1) return fail("not a terminal device");
  struct termios t;
  if (tcgetattr(fd, &t) != 0) return fail(SystemError(errno));
  MakeRaw(&t);
  // 8N1, receiver on, carrier watched, DTR kept up when the port closes.
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CLOCAL | HUPCL);
#ifdef CRTSCTS
  t.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS);
#endif
  t.c_cflag |= CS8 | CREAD;
  for (const Speed& s : kSpeeds) {
    if (s.bps == speed) {
      cfsetispeed(&t, s.code);
      cfsetospeed(&t, s.code);
    }
  }
  if (tcsetattr(fd, TCSANOW, &t) != 0) return fail(SystemError(errno));
  int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return fail(SystemError(errno));
  return {std::make_unique<SerialLine>(fd, options), {}};
}

}  // namespace

LineResult OpenStreamLine(int in_fd, int out_fd, bool telnet, const LineOptions& options) {
  std::string error = CheckDescriptor(in_fd, true, false);
  if (error.empty()) error = CheckDescriptor(out_fd, false, true);
  if (!error.empty()) return Failed(error);
  auto line = std::make_unique<StreamLine>(in_fd, out_fd, false, telnet, options);
  line->Start();
  return {std::move(line), {}};
}

void ReportLineFailure(std::string_view setting, std::string_view reason) {
  std::string text =
      "KOVASEND_LINE=\"" + std::string(setting) + "\": " + std::string(reason) + "\n";
  SigpipeHeld held;
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(STDERR_FILENO, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
}

LineResult OpenLine(std::string_view setting, int32_t speed, const LineOptions& options) {
  // A hang-up on a terminal line also sends SIGHUP, which would end the door
  // before its log is appended; the line itself reports the hang-up (end of
  // file or an error), which the door takes as the lost carrier. Programs
  // the door runs get every signal back at its default.
  signal(SIGHUP, SIG_IGN);
  if (setting.empty() || setting == "stdio") return OpenStdio(false, options);
  if (setting == "telnet") return OpenStdio(true, options);
  if (setting.starts_with("fd:")) return OpenDescriptor(setting, false, options);
  if (setting.starts_with("telnet-fd:")) return OpenDescriptor(setting, true, options);
  if (setting.starts_with("serial:")) return OpenSerial(setting.substr(7), speed, options);
  return Failed("unknown line setting \"" + std::string(setting) + "\"");
}

}  // namespace ks::platform

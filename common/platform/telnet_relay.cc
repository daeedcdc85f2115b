#include "common/platform/telnet_relay.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <string>
#include <thread>

#include "common/platform/clock.h"
#include "common/platform/descriptor.h"

namespace ks::platform {

namespace {

constexpr size_t kBufferSize = 64 * 1024;
// Pieces of one gathered write, well below IOV_MAX.
constexpr int kGather = 256;
// Without a wake-up pipe the relay looks for the end this often.
constexpr int kFallbackPollMs = 20;

// The bytes the coding adds after a program byte; they are never written
// to, only pointed at.
const char kIacByte = static_cast<char>(telnet::kIac);
const char kNulByte = '\0';
constexpr char kCr = '\r';

bool WouldBlock(int error) { return error == EAGAIN || error == EWOULDBLOCK || error == EINTR; }

}  // namespace

class TelnetRelay::Worker {
 public:
  Worker(int line_in, int line_out, int program_fd, TelnetDecoder& codec, int stall_limit_ms)
      : line_in_(line_in),
        line_out_(line_out),
        program_(program_fd),
        out_socket_(IsSocket(line_out)),
        codec_(codec),
        stall_limit_ms_(std::max(0, stall_limit_ms)) {
    int flags = fcntl(program_, F_GETFL);
    if (flags >= 0) fcntl(program_, F_SETFL, flags | O_NONBLOCK);
    if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) wake_[0] = wake_[1] = -1;
    thread_ = std::thread([this] { Run(); });
  }
  ~Worker() {
    for (int fd : {wake_[0], wake_[1], program_})
      if (fd >= 0) ::close(fd);
  }
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;

  bool Finish() {
    finishing_.store(true);
    if (wake_[1] >= 0) {
      ssize_t ignored = ::write(wake_[1], "x", 1);
      (void)ignored;
    }
    thread_.join();
    return carrier_;
  }

 private:
  bool DownPending() const { return down_pos_ < down_length_ || insert_ != nullptr; }
  bool UpPending() const { return up_pos_ < up_length_; }

  void Run() {
    // A caller or program gone away is an EPIPE error, never a signal.
    sigset_t pipe_signal;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);
    last_progress_ = SteadyMs();
    while (Step()) {
    }
  }

  // One wait and what it allows; false when the relay is done.
  bool Step() {
    const bool finishing = finishing_.load();
    if (finishing && !carrier_) return false;
    if (finishing && !DownPending() && replies_.empty()) {
      // The program has ended: what it wrote is all in its socket already.
      if (!ReadProgram()) return false;
    }
    const bool output_waiting = carrier_ && (DownPending() || !replies_.empty());
    const bool take_line =
        carrier_ && !finishing && !program_closed_ && !UpPending() && replies_.size() < kBufferSize;
    const bool take_program = carrier_ && !finishing && !program_eof_ && !DownPending();

    struct pollfd fds[4];
    int count = 0;
    int in_slot = -1, out_slot = -1;
    if (carrier_) {
      in_slot = count;
      fds[count++] = {line_in_, static_cast<short>(take_line ? POLLIN : 0), 0};
      if (line_out_ == line_in_) {
        out_slot = in_slot;
        if (output_waiting) fds[in_slot].events |= POLLOUT;
      } else {
        // Only while there is output: a pipe whose reader went reports an
        // error at every wait.
        out_slot = count;
        fds[count++] = {output_waiting ? line_out_ : -1, POLLOUT, 0};
      }
    }
    // The program's end only while there is something to do with it: an
    // end it has closed would report a hang-up at every wait.
    short program_events = 0;
    if (take_program) program_events |= POLLIN;
    if (carrier_ && UpPending()) program_events |= POLLOUT;
    const int program_slot = count;
    fds[count++] = {program_events != 0 ? program_ : -1, program_events, 0};
    const int wake_slot = count;
    fds[count++] = {wake_[0], POLLIN, 0};

    int timeout = -1;
    if (output_waiting) {
      timeout = static_cast<int>(
          std::clamp<int64_t>(stall_limit_ms_ - (SteadyMs() - last_progress_), 0, INT_MAX));
    }
    if (wake_[0] < 0 && !finishing)
      timeout = timeout < 0 ? kFallbackPollMs : std::min(timeout, kFallbackPollMs);
    int ready = poll(fds, static_cast<nfds_t>(count), timeout);
    if (ready < 0) {
      if (errno != EINTR) Lose();
      return true;
    }
    if (fds[wake_slot].revents & POLLIN) {
      char drained[16];
      while (::read(wake_[0], drained, sizeof drained) > 0) {
      }
    }
    if (carrier_) {
      const short in_events = fds[in_slot].revents;
      if (in_events & POLLNVAL) {
        Lose();
      } else if (in_events & POLLIN) {
        ReadLine();
      } else if ((in_events & (POLLHUP | POLLERR)) && !(in_events & POLLOUT)) {
        // A hung-up line with nothing left to read, or one whose bytes the
        // relay has no room for: the caller is gone either way.
        if (take_line) {
          ReadLine();
        } else {
          Lose();
        }
      }
    }
    if (carrier_ && output_waiting) {
      if (fds[out_slot].revents & (POLLOUT | POLLERR | POLLHUP)) WriteLine();
      if (carrier_ && DownPending() && SteadyMs() - last_progress_ >= stall_limit_ms_) Lose();
    }
    const short program_revents = fds[program_slot].revents;
    if (carrier_ && UpPending() && (program_revents & (POLLOUT | POLLERR | POLLHUP)))
      WriteProgram();
    if (carrier_ && take_program && (program_revents & (POLLIN | POLLERR | POLLHUP))) ReadProgram();
    return true;
  }

  // Caller to program: read, then decoded in place.
  void ReadLine() {
    ssize_t n = ::read(line_in_, up_, sizeof up_);
    if (n < 0 && WouldBlock(errno)) return;
    if (n <= 0) {
      Lose();
      return;
    }
    up_pos_ = 0;
    up_length_ = codec_.DecodeInPlace(up_, static_cast<size_t>(n), &replies_, TelnetInput::kData);
  }

  void WriteProgram() {
    ssize_t n = ::send(program_, up_ + up_pos_, up_length_ - up_pos_, MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n > 0) {
      up_pos_ += static_cast<size_t>(n);
    } else if (n < 0 && !WouldBlock(errno)) {
      // The program has closed its end: what the caller sends now is not
      // for it.
      program_closed_ = true;
      up_pos_ = up_length_ = 0;
    }
  }

  // Program to caller: what it wrote, into the one buffer. False when
  // nothing more is to come now.
  bool ReadProgram() {
    ssize_t n = ::read(program_, down_, sizeof down_);
    if (n > 0) {
      down_pos_ = 0;
      down_length_ = static_cast<size_t>(n);
      return true;
    }
    if (n == 0 || !WouldBlock(errno)) program_eof_ = true;
    return false;
  }

  // Writes the pending answers, or the program's bytes from the cursor with
  // their coding. Answers wait while a doubled IAC or a CR NUL is half out.
  void WriteLine() {
    if (!replies_.empty() && insert_ == nullptr) {
      struct iovec piece = {replies_.data(), replies_.size()};
      ssize_t n = WriteOut(&piece, 1);
      if (n > 0) replies_.erase(0, static_cast<size_t>(n));
      return;
    }
    if (!DownPending()) return;
    const bool stuff_cr = !codec_.sends_binary();
    struct iovec pieces[kGather];
    const char* insert_after[kGather];  // the byte the coding adds after a piece
    int count = 0;
    if (insert_ != nullptr) {
      pieces[count] = {const_cast<char*>(insert_), 1};
      insert_after[count++] = nullptr;
    }
    size_t at = down_pos_;
    while (at < down_length_ && count + 2 <= kGather) {
      size_t next = at;
      while (next < down_length_ && down_[next] != kIacByte && !(stuff_cr && down_[next] == kCr))
        ++next;
      if (next == down_length_) {
        pieces[count] = {down_ + at, down_length_ - at};
        insert_after[count++] = nullptr;
        at = down_length_;
        break;
      }
      pieces[count] = {down_ + at, next + 1 - at};
      insert_after[count++] = down_[next] == kIacByte ? &kIacByte : &kNulByte;
      pieces[count] = {const_cast<char*>(insert_after[count - 1]), 1};
      insert_after[count++] = nullptr;
      at = next + 1;
    }
    ssize_t n = WriteOut(pieces, count);
    if (n <= 0) return;
    // Moves the cursor over what went out.
    size_t left = static_cast<size_t>(n);
    for (int i = 0; i < count && left > 0; ++i) {
      const bool is_insert = pieces[i].iov_base == &kIacByte || pieces[i].iov_base == &kNulByte;
      if (left < pieces[i].iov_len) {
        down_pos_ += left;  // part of a data piece; its insert is not due yet
        insert_ = nullptr;
        break;
      }
      left -= pieces[i].iov_len;
      if (is_insert) {
        insert_ = nullptr;
      } else {
        down_pos_ += pieces[i].iov_len;
        insert_ = insert_after[i];
      }
    }
  }

  // One write that does not wait: the bytes taken, or -1 (0 when it would
  // block). An error other than a full line is carrier loss.
  ssize_t WriteOut(struct iovec* pieces, int count) {
    ssize_t n;
    if (out_socket_) {
      struct msghdr message = {};
      message.msg_iov = pieces;
      message.msg_iovlen = static_cast<size_t>(count);
      n = ::sendmsg(line_out_, &message, MSG_DONTWAIT | MSG_NOSIGNAL);
    } else {
      // A descriptor shared with the programs that handed it over is
      // non-blocking for the one call only.
      int flags = fcntl(line_out_, F_GETFL);
      bool toggle = flags >= 0 && (flags & O_NONBLOCK) == 0;
      if (toggle) fcntl(line_out_, F_SETFL, flags | O_NONBLOCK);
      n = ::writev(line_out_, pieces, count);
      int saved = errno;
      if (toggle) fcntl(line_out_, F_SETFL, flags);
      errno = saved;
    }
    if (n > 0) {
      last_progress_ = SteadyMs();
      return n;
    }
    if (n < 0 && WouldBlock(errno)) return 0;
    Lose();
    return -1;
  }

  // The caller is gone: the program sees the end of its line.
  void Lose() {
    if (!carrier_) return;
    carrier_ = false;
    ::shutdown(program_, SHUT_RDWR);
    up_pos_ = up_length_ = down_pos_ = down_length_ = 0;
    insert_ = nullptr;
    replies_.clear();
  }

  const int line_in_;
  const int line_out_;
  const int program_;
  const bool out_socket_;
  TelnetDecoder& codec_;
  const int64_t stall_limit_ms_;
  int wake_[2] = {-1, -1};
  std::atomic<bool> finishing_{false};
  std::thread thread_;

  // Read and written by the relay's thread only, until it is joined.
  bool carrier_ = true;
  bool program_eof_ = false;     // nothing more will come from the program
  bool program_closed_ = false;  // the program takes nothing more
  int64_t last_progress_ = 0;
  char up_[kBufferSize];
  size_t up_pos_ = 0;
  size_t up_length_ = 0;
  char down_[kBufferSize];
  size_t down_pos_ = 0;
  size_t down_length_ = 0;
  // The IAC or NUL owed after the byte before down_pos_, or null.
  const char* insert_ = nullptr;
  std::string replies_;  // negotiation answers waiting to go out
};

TelnetRelay::TelnetRelay(int line_in, int line_out, int program_fd, TelnetDecoder& codec,
                         int stall_limit_ms)
    : worker_(std::make_unique<Worker>(line_in, line_out, program_fd, codec, stall_limit_ms)) {}

TelnetRelay::~TelnetRelay() { Finish(); }

bool TelnetRelay::Finish() {
  if (!finished_) {
    finished_ = true;
    carrier_ = worker_->Finish();
  }
  return carrier_;
}

}  // namespace ks::platform

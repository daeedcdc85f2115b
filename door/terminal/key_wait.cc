// The key wait: GetKey and the waiting, time keeping and watches around it.
//
// The wait blocks on the line and the keyboard with a timeout; a key read
// while waiting is kept for the next GetKey. The time left counts every
// second that passed since the last reading, wherever the door spent it; the
// idle count counts from the last key or from ResumeIdle, so long work with
// the limit suspended never counts as inactivity.
#include <algorithm>
#include <limits>
#include <utility>

#include "common/platform/wait.h"
#include "door/terminal/terminal.h"

namespace ks {

namespace {

// A keyboard without a descriptor (a scripted one) and the line are waited
// on in turns, in slices of this length.
constexpr int kSharedSliceMs = 50;
// Keys waiting on the keyboard are read and thrown away up to this many at
// a time by FlushInput.
constexpr int kMaxFlushedKeys = 4096;

int32_t SubtractSeconds(int32_t value, int64_t seconds) {
  int64_t result = int64_t{value} - seconds;
  return static_cast<int32_t>(std::max<int64_t>(result, std::numeric_limits<int32_t>::min()));
}

}  // namespace

bool Terminal::LocalKeyWaiting() {
  return !pending_local_.empty() || (keyboard_ && keyboard_->KeyWaiting());
}

int Terminal::ReadLocalKey() {
  if (!pending_local_.empty()) {
    int key = pending_local_.front();
    pending_local_.pop_front();
    return key;
  }
  return keyboard_ ? keyboard_->ReadKey(0) : -1;
}

bool Terminal::RemoteKeyWaiting() {
  return !pending_remote_.empty() || (LineUp() && line_->ByteWaiting());
}

int Terminal::ReadRemoteKey() {
  if (!pending_remote_.empty()) {
    int key = pending_remote_.front();
    pending_remote_.pop_front();
    return key;
  }
  return LineUp() ? line_->ReadByte(0) : -1;
}

bool Terminal::KeyWaiting() { return LocalKeyWaiting() || RemoteKeyWaiting(); }

void Terminal::FlushInput() {
  pending_local_.clear();
  pending_remote_.clear();
  if (LineUp()) line_->FlushInput();
  if (!keyboard_) return;
  for (int i = 0; i < kMaxFlushedKeys && keyboard_->KeyWaiting(); ++i)
    if (keyboard_->ReadKey(0) < 0) break;
}

void Terminal::GiveTimeSlice(int timeout_ms) {
  devices_quiet_ = false;
  if (!pending_local_.empty() || !pending_remote_.empty() || timeout_ms <= 0) return;
  int64_t start = clock_.MonotonicMs();
  bool line_waits = LineUp();
  bool keys_wait = keyboard_ && keyboard_->CanWait();
  bool last_wait_quiet = false;
  for (;;) {
    int64_t left = start + timeout_ms - clock_.MonotonicMs();
    if (left <= 0) {
      devices_quiet_ = last_wait_quiet;
      return;
    }
    int wait = static_cast<int>(left);
    const int line_fd = line_waits ? line_->poll_fd() : -1;
    const int key_fd = keys_wait ? keyboard_->poll_fd() : -1;
    if ((line_waits || keys_wait) && (!line_waits || line_fd >= 0) && (!keys_wait || key_fd >= 0)) {
      // Every side that waits has a descriptor: one wait in poll for either,
      // and a side is read only when the wait says it has something.
      constexpr unsigned kLineReady = 1;
      constexpr unsigned kKeysReady = 2;
      const unsigned ready = platform::WaitReadableWhich({line_fd, key_fd}, wait);
      last_wait_quiet = ready == 0;
      if (ready == 0) continue;
      int key = (ready & kKeysReady) ? keyboard_->ReadKey(0) : -1;
      if (key >= 0) pending_local_.push_back(key);
      int byte = (ready & kLineReady) ? line_->ReadByte(0) : -1;
      if (byte >= 0) pending_remote_.push_back(byte);
      if (key >= 0 || byte >= 0) return;
      // Ready without a byte: an end of file or hang-up, or telnet commands.
      if (line_waits && !line_->Carrier()) break;
      if (keys_wait && keyboard_->poll_fd() < 0) keys_wait = false;
      if (!line_waits && !keys_wait) break;
    } else if (line_waits) {
      last_wait_quiet = false;
      int byte = line_->ReadByte(keys_wait ? std::min(wait, kSharedSliceMs) : wait);
      if (byte >= 0) {
        pending_remote_.push_back(byte);
        return;
      }
      if (keys_wait) {
        int key = keyboard_->ReadKey(0);
        if (key >= 0) {
          pending_local_.push_back(key);
          return;
        }
      }
      // A dead line answers at once; the key wait sees to it.
      if (!line_->Carrier()) break;
    } else if (keys_wait) {
      int key = keyboard_->ReadKey(wait);
      if (key >= 0) {
        pending_local_.push_back(key);
        return;
      }
      break;  // a keyboard that answered early has nothing more to give
    } else {
      break;
    }
  }
  int64_t left = start + timeout_ms - clock_.MonotonicMs();
  if (left > 0) clock_.SleepMs(static_cast<int>(left));
}

char Terminal::GetKey() { return static_cast<char>(NextKey(false)); }

int Terminal::NextKey(bool until_line_drops) {
  for (;;) {
    KeepTime();
    // After a quiet wait only keys already read are looked at: the next
    // wait sees anything that came since at once.
    const bool devices_quiet = std::exchange(devices_quiet_, false);
    int key = -1;
    if (devices_quiet ? !pending_local_.empty() : LocalKeyWaiting()) {
      key = ReadLocalKey();
      if (handlers_.LocalKey) {
        key = handlers_.LocalKey(key);
      } else if (key == 0) {
        ReadLocalKey();  // the scan code of an extended key nobody handles
      }
    } else if (devices_quiet ? !pending_remote_.empty() : RemoteKeyWaiting()) {
      key = ReadRemoteKey();
    }
    if (key >= 0) {
      RestartIdle();
    } else {
      // Wait until the next whole second is due at the latest.
      int64_t into_second = (clock_.MonotonicMs() - time_mark_ms_) % 1000;
      GiveTimeSlice(static_cast<int>(1000 - std::max<int64_t>(into_second, 0)));
      KeepTime();
    }
    // A quiet wait on the line has just shown that it has not dropped.
    const bool line_seen_up = devices_quiet_;
    WatchIdle();
    WatchTime();
    if (!line_seen_up) WatchCarrier();
    UpdateStatusLine();
    if (key > 0) return key;
    if (until_line_drops && state_.LineSpeed != 0 && !state_.LineAlive) return 0;
  }
}

void Terminal::KeepTime() {
  int64_t now = clock_.MonotonicMs();
  int64_t seconds = (now - time_mark_ms_) / 1000;
  if (seconds > 0) {
    time_mark_ms_ += seconds * 1000;
    state_.SecondsLeft = SubtractSeconds(state_.SecondsLeft, seconds);
  }
  int64_t idle = (now - idle_mark_ms_) / 1000;
  if (idle > 0) {
    idle_mark_ms_ += idle * 1000;
    int64_t total = int64_t{state_.IdleSeconds} + idle;
    state_.IdleSeconds =
        static_cast<uint32_t>(std::min<int64_t>(total, std::numeric_limits<uint32_t>::max()));
  }
}

void Terminal::RestartIdle() {
  state_.IdleSeconds = 0;
  idle_mark_ms_ = clock_.MonotonicMs();
  idle_warned_ = false;
}

void Terminal::WatchIdle() {
  uint32_t limit = state_.IdleLimit;
  if (limit == 0) return;
  if (state_.IdleSeconds >= limit) {
    UpdateStatusLine();
    if (!handlers_.Inactivity) EndDoor();
    handlers_.Inactivity();
    RestartIdle();
    return;
  }
  // The warning comes a minute before the limit; with a limit of two
  // minutes or less, half way to it, so that a key is never followed by the
  // warning at once.
  uint32_t warn_from = limit >= 120 ? limit - 60 : limit / 2;
  if (state_.IdleSeconds >= warn_from && !idle_warned_) {
    idle_warned_ = true;
    UpdateStatusLine();
    WriteText("\a\a");
    clock_.SleepMs(500);
    WriteText("\a");
  }
}

bool Terminal::KeepTimeAndCarrier() {
  KeepTime();
  WatchCarrier();
  return state_.SecondsLeft > 0;
}

void Terminal::TimeLimitEnd() {
  SetColor(12);
  WriteLines(TimeLeftText(), 1);
  WriteLines("\r\n* Daily time limit has been exceeded!", 1);
  EndDoor();
}

void Terminal::WatchTime() {
  if (state_.SecondsLeft <= 0) TimeLimitEnd();
  if (state_.SecondsLeft > 60) {
    minute_warned_ = false;
  } else if (!minute_warned_) {
    minute_warned_ = true;
    uint8_t previous = state_.CurrentColor;
    WriteText("\a\a");
    SetColor(12);
    WriteLines("\r\n* You have less then 1 minute left online!", 1);
    SetColor(previous);
  }
}

void Terminal::WatchCarrier() {
  if (LineUp() && !line_->Carrier()) CarrierGone();
}

}  // namespace ks

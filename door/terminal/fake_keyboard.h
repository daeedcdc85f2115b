// A sysop's keyboard for tests: scripted keys, each arriving at a moment of
// the fake clock; a read that finds nothing due advances the clock by its
// timeout (or to the next arrival).
#pragma once

#include <cstdint>
#include <deque>
#include <string_view>
#include <utility>

#include "door/terminal/local_keyboard.h"
#include "tests/fixture/fake_clock.h"

namespace ks::fixture {

class FakeKeyboard : public LocalKeyboard {
 public:
  explicit FakeKeyboard(FakeClock* clock = nullptr) : clock_(clock) {}

  // Keys that arrive now, or `after_ms` after the previous scripted arrival.
  void Press(std::string_view keys, int64_t after_ms = 0) {
    int64_t at = (keys_.empty() ? Now() : keys_.back().first) + after_ms;
    for (char c : keys) keys_.emplace_back(at, static_cast<unsigned char>(c));
  }
  // An extended key: 0 and the scan code.
  void PressExtended(int scan_code, int64_t after_ms = 0) {
    Press(std::string_view("\0", 1), after_ms);
    keys_.emplace_back(keys_.back().first, scan_code);
  }

  int ReadKey(int timeout_ms) override {
    if (KeyWaiting()) return Pop();
    if (timeout_ms <= 0) return -1;
    int64_t until = Now() + timeout_ms;
    if (!keys_.empty() && keys_.front().first <= until) {
      AdvanceTo(keys_.front().first);
      return Pop();
    }
    AdvanceTo(until);
    return -1;
  }
  bool KeyWaiting() override { return !keys_.empty() && keys_.front().first <= Now(); }
  bool CanWait() const override { return true; }

 private:
  int64_t Now() const { return clock_ ? clock_->MonotonicMs() : 0; }
  void AdvanceTo(int64_t at) {
    if (clock_ && at > Now()) clock_->Advance(at - Now());
  }
  int Pop() {
    int key = keys_.front().second;
    keys_.pop_front();
    return key;
  }

  FakeClock* clock_;
  std::deque<std::pair<int64_t, int>> keys_;
};

}  // namespace ks::fixture

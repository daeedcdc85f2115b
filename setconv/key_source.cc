#include "setconv/key_source.h"

#include <cstdint>

namespace ks {

namespace {
constexpr int kWaitMs = 1000;
}  // namespace

int ConsoleKeys::NextKey() {
  for (;;) {
    int64_t start = clock_.MonotonicMs();
    int key = console_.ReadKey(kWaitMs);
    if (key >= 0) return key;
    // A console without keys, or whose input has ended, answers at once; a
    // live one only after the whole wait.
    if (clock_.MonotonicMs() - start < kWaitMs / 2) return -1;
  }
}

}  // namespace ks

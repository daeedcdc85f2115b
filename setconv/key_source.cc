/*
 * Polls the console until a key arrives or its input ends.
 */
#include "setconv/key_source.h"

namespace ks {

int ConsoleKeys::NextKey() {
  for (;;) {
    int key = console_.ReadKey(1000);
    if (key >= 0) return key;
    if (console_.KeysEnded()) return -1;
  }
}

}  // namespace ks

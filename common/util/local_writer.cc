/*
 * Sends the text out in runs between colour codes; each run is written before its following code
 * changes the attribute.
 */
#include "common/util/local_writer.h"

#include "common/util/pipe_code.h"

namespace ks {

void WriteLocal(LocalScreen& screen, std::string_view text) {
  size_t run_start = 0;
  auto flush = [&](size_t end) {
    if (end > run_start) screen.Write(text.substr(run_start, end - run_start));
  };
  for (size_t i = 0; i < text.size(); ++i) {
    int n = PipeColorCode(text, i);
    if (n >= 0) {
      flush(i);
      if (n <= 15) {
        screen.SetForeground(n);
      } else if (n <= 23) {
        screen.SetBackground(n - 16);
      }
      // With the loop's own step this passes the code's three characters.
      i += 2;
      run_start = i + 1;
    }
  }
  flush(text.size());
}

}  // namespace ks

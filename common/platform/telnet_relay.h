// A transfer program on a telnet line: its bytes relayed with the telnet
// coding while it runs.
//
// The program talks to one end of a socket pair; the relay moves bytes
// between the other end and the caller's line, on a thread of its own:
//   - program to caller: every IAC doubled, and a CR followed by NUL while
//     the caller has not agreed to binary mode for what this side sends;
//   - caller to program: the telnet decoder in its data mode (IAC IAC to
//     255, commands and negotiation taken out and answered, CR NUL to CR
//     unless the caller sends in binary mode). Answers go out between the
//     program's bytes, never inside a doubled IAC or a CR NUL.
// There is one buffer each way; the caller's bytes are decoded in place and
// the program's are written with a gather list that repeats each IAC and
// adds each NUL, so no byte is copied a second time. Neither direction
// waits for the other: a caller who stops reading does not keep the program
// from reading what he sends, and the other way round.
//
// Carrier loss (end of file, a hang-up or an error on the line, or a write to
// the caller that makes no progress for the stall limit) shuts the program's
// socket down, so the program sees the end of its input and an error on its
// output and ends as it would on the line itself. Finish, called once the
// program has ended, passes on what it wrote (still bounded by the stall
// limit) and stops the relay; bytes the caller sends after that stay on the
// line for the door.
#pragma once

#include <memory>

#include "common/platform/telnet_codec.h"

namespace ks::platform {

class TelnetRelay {
 public:
  // Relays between the line (read `line_in`, write `line_out`; they may be
  // the same) and `program_fd`, the relay's end of the program's socket
  // pair, which the relay closes when it stops. `codec` holds the line's
  // negotiation state and is the relay's until Finish.
  TelnetRelay(int line_in, int line_out, int program_fd, TelnetDecoder& codec, int stall_limit_ms);
  // Finishes, when that has not been done.
  ~TelnetRelay();
  TelnetRelay(const TelnetRelay&) = delete;
  TelnetRelay& operator=(const TelnetRelay&) = delete;

  // The program has ended (and the door's copy of its end is closed): sends
  // what it wrote and stops. False when the carrier was lost.
  bool Finish();

 private:
  class Worker;
  std::unique_ptr<Worker> worker_;
  bool finished_ = false;
  bool carrier_ = true;
};

}  // namespace ks::platform

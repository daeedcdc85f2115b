// The caller's line.
//
// DOOR.SYS names the port and speed; speed 0 (or port 0) is a local caller
// and has no line. For a remote caller the KOVASEND_LINE setting says what
// the line is:
//   stdio             standard input and output (the default)
//   telnet            the same, speaking telnet: IAC doubled on output,
//                     commands and option negotiation removed from input,
//                     CR NUL read as CR
//   fd:N              an inherited socket or terminal descriptor N
//   telnet-fd:N       an inherited socket N speaking telnet, as telnet does
//   serial:/dev/...   a serial port, raw 8N1 at the DOOR.SYS speed; carrier
//                     is DCD, hanging up drops DTR
// Carrier loss is end of file, a hang-up or an error on the line, and also a
// write that cannot make progress for a long time (a peer that has stopped
// reading without closing). A peer that has gone away never raises SIGPIPE.
// Bytes on the line are code page 437, exactly as written.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace ks::platform {

// What a transfer program is connected to for one run. On a telnet line it
// is a socket pair whose other end is relayed to the caller with the telnet
// coding (telnet_relay.h); elsewhere the line's own descriptors. The line is
// not used by the door while a connection is open.
class ProgramLink {
 public:
  virtual ~ProgramLink() = default;
  // The program's standard input and output; -1 when the line is gone.
  virtual int input_fd() const = 0;
  virtual int output_fd() const = 0;
  // The program has ended: what it wrote reaches the caller, and the line is
  // the door's again (its carrier lost when the caller went meanwhile).
  virtual void Finish() = 0;
};

class Line {
 public:
  virtual ~Line() = default;

  // Writes all bytes (blocking); false once the carrier is gone.
  virtual bool Write(std::string_view bytes) = 0;
  // The next received byte, waiting at most `timeout_ms` (0: do not wait);
  // -1 when none came.
  virtual int ReadByte(int timeout_ms) = 0;
  virtual bool ByteWaiting() = 0;
  virtual void FlushInput() = 0;
  // False once end of file, a hang-up or an error was seen.
  virtual bool Carrier() = 0;
  // Waits until written output has left (best effort): a terminal device
  // drains its output queue, a socket or pipe has nothing to wait for.
  virtual void Drain() = 0;
  // Drops DTR: a serial line lowers it (and raises it again on true); a
  // stream line is closed for good: a socket is shut down, a terminal device
  // also gets output speed 0, POSIX's hang-up request, until DTR is raised.
  virtual void SetDtr(bool on) = 0;
  // The descriptor to wait on for input, or -1.
  virtual int poll_fd() const = 0;
  // Connects a transfer program to the caller for one run (see ProgramLink).
  virtual std::unique_ptr<ProgramLink> ConnectProgram() = 0;
  // Throws input away until none has come for `quiet_ms`, or `limit_ms` have
  // passed, or the carrier is gone.
  virtual void DropInputUntilQuiet(int quiet_ms, int limit_ms) = 0;
};

struct LineResult {
  std::unique_ptr<Line> line;
  std::string error;  // why it could not be opened; empty on success
};

struct LineOptions {
  // A write that makes no progress for this long counts as carrier loss.
  int write_stall_limit_ms = 60000;
};

// Opens the line the setting names (empty means "stdio") at `speed` bits per
// second (used by serial lines; a speed the port has no setting for leaves
// the port's own speed). Fails with a text when the setting is not one of the
// five, or the descriptor or device is not open, not readable and writable,
// or cannot be set up.
LineResult OpenLine(std::string_view setting, int32_t speed, const LineOptions& options = {});

// Tells the sysop on standard error why the line could not be opened:
// KOVASEND_LINE="<setting>": <reason>.
void ReportLineFailure(std::string_view setting, std::string_view reason);

// The stdio (or, with `telnet`, the telnet) line on descriptors the caller
// already holds, reading `in_fd` and writing `out_fd` (they may be the same).
// The descriptors are not closed when the line goes.
LineResult OpenStreamLine(int in_fd, int out_fd, bool telnet, const LineOptions& options = {});

}  // namespace ks::platform

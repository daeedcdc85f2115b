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
//   serial:/dev/...   a serial port, raw 8N1 at the DOOR.SYS speed; carrier
//                     is DCD, hanging up drops DTR
// Carrier loss is end of file, a hang-up or an error on the line. Bytes on the
// line are code page 437, exactly as written.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace ks::platform {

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
  // Waits until written output has left (best effort).
  virtual void Drain() = 0;
  // Drops DTR: a serial line lowers it, a stream line is closed.
  virtual void SetDtr(bool on) = 0;
  // The descriptor to wait on for input, or -1.
  virtual int poll_fd() const = 0;
};

struct LineResult {
  std::unique_ptr<Line> line;
  std::string error;  // why it could not be opened; empty on success
};

// Opens the line the setting names (empty means "stdio") at `speed` bits per
// second (used by serial lines).
LineResult OpenLine(std::string_view setting, int32_t speed);

}  // namespace ks::platform

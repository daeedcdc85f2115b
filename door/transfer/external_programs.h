// The sysop's archivers and protocols: running them and judging the result.
//
// RunProgram runs one command line while the door steps aside: the status
// line goes, pending keys of both sides are flushed, the local screen is
// cleared and shows only "Executing " + the line (attribute 27, 80 columns);
// the console is handed to the program; afterwards the screen is cleared when
// the program started, the status line comes back on row 25 and input is
// flushed again. There is no memory image to move out: the swap setting has
// no effect and no swapping line is shown.
//
// The four operations use the caller's entries: archiver slot ArchiverIndex
// + 1, protocol slot ProtocolIndex + 1 (a slot past the ten is an empty one).
// Each copies its entry, builds the line (command_line.h), logs
//   - " Executing \"<line>\""  and  - " DOS exit code = <code>"
// and fails, with its message, on a start error (ReportStartError) or an
// exit code other than the entry's SuccessCode ("Archiver unsucessfull." or
// "Transfer unsuccessfull."). An empty entry (no key or no command) starts
// nothing and is reported as start error 2. Archivers get the console's
// descriptors, protocols the caller's line (Line::ConnectProgram: on a telnet
// line through the relay); both start in the node's work directory. After a
// protocol on a remote line, line input is thrown away until the line has
// been quiet for a second (at most five): a receiver repeats the end of its
// handshake when it misses the sender's last bytes, and those must not be
// read as keys. Every operation switches the inactivity limit off (SuspendIdle);
// the calling flow switches it on again.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "common/doorfiles/door_user_rec.h"
#include "common/doorfiles/setup_rec.h"
#include "common/host/host_config_rec.h"
#include "common/host/host_node_rec.h"
#include "common/platform/clock.h"
#include "common/platform/dos_path.h"
#include "common/platform/line.h"
#include "common/platform/process.h"
#include "common/util/local_screen.h"
#include "door/terminal/terminal.h"
#include "door/transfer/command_line.h"

namespace ks {

// The door's side of a run. Everything must outlive the calls.
struct ProgramStage {
  Terminal& terminal;
  LocalScreen& screen;  // the local screen the terminal draws on
  platform::Clock& clock;
  const platform::DriveMap& drives;
  // The activity log (marker, text); may be empty.
  std::function<void(char marker, std::string_view text)> log;
  // Hands the console to the program and takes it back (Console::Release
  // and Reclaim); either may be empty.
  std::function<void()> release_console;
  std::function<void()> reclaim_console;
};

// Where a program starts and what its standard descriptors are.
struct ProgramPlace {
  std::string working_directory;  // DOS or native; empty: the door's own
  platform::ProcessIo io;
  uint64_t file_size_limit = 0;  // bytes a file it writes may reach; 0: none
  // A transfer program's line: when set, the program gets its connection
  // (Line::ConnectProgram) instead of `io`, and afterwards the line's input
  // is dropped until it is quiet.
  platform::Line* line = nullptr;
};

// Runs `line` (see above). A line holding a name with no native form does
// not run; its error is the start error.
platform::ProcessResult RunProgram(ProgramStage& stage, const CommandLine& line,
                                   const ProgramPlace& place);

enum class ProgramKind { kArchiver, kProtocol };

// The text of start error n: "File not found", "Path not found", ...,
// "Unknown Error".
std::string StartErrorText(int error);

// Shows and logs start error `error` of an archiver or protocol: the caller
// sees "Error" and "executing archiver." in colour 12, the local screen reads
// "Error (#2) executing archiver - File not found"; the log gets
// ! "Error (#2) executing archiver. - File not found". Then two line ends, a
// pause of 2 seconds and colour 7.
void ReportStartError(ProgramStage& stage, int error, ProgramKind kind);

// The caller's entries and what their command lines need besides the
// terminal state (%A LineSpeed, %N NodeNumber, %P ComPort).
struct TransferSetting {
  const SetupRec& setup;             // the entries, RenegadePath (%M)
  const HostConfigRec& host_config;  // ArchiverPath, ProtocolPath
  const HostNodeRec& host_node;      // %C, %E
  const DoorUserRec& door_user;      // ArchiverIndex, ProtocolIndex
  int32_t door_sys_speed = 0;        // %B: DOOR.SYS line 2, also in a local session
  std::string work_dir;              // NodeWorkDir, where the programs start
  platform::ProcessIo console_io;    // archivers
  platform::Line* line = nullptr;    // protocols; null: none (a local caller)
  uint64_t unpack_size_limit = 0;    // what a file Unpack writes may reach; 0: none
};

// Packs the files of `file_mask` (%I) into `packet_file` (%F).
bool Pack(ProgramStage& stage, const TransferSetting& setting, std::string_view packet_file,
          std::string_view file_mask);
// Unpacks `reply_file` (%F) with %I "*.*", into the work directory. No
// file the archiver writes may grow past `unpack_size_limit`: a write past
// it ends the archiver (SIGXFSZ), which fails as any archiver does.
bool Unpack(ProgramStage& stage, const TransferSetting& setting, std::string_view reply_file);
// Sends `file` (%D and %F) over the caller's line.
bool Send(ProgramStage& stage, const TransferSetting& setting, std::string_view file);
// Receives the caller's upload; `expected_file` (%D and %F) is the reply
// file the door looks for, NodeWorkDir + PacketId + ".NEW".
bool Receive(ProgramStage& stage, const TransferSetting& setting, std::string_view expected_file);

}  // namespace ks

/*
 * Runs archivers and transfer protocols as child programs and decides whether they succeeded.
 * Pack, Unpack, Send and Receive differ only in the Operation they fill in; RunOperation checks
 * the entry, builds the command line, has RunProgram execute it and judges the result. RunProgram
 * knows nothing of entries or success codes: it clears the way on screen, console and line, runs
 * the program and restores them in reverse. The terminal and screen in ProgramStage are shared by
 * every step, so each step that changes colour or status line puts it back.
 */
#include "door/transfer/external_programs.h"

#include "common/util/text.h"

namespace ks {

namespace {

constexpr uint8_t kExecutingAttribute = 27;  // light cyan on blue
constexpr uint8_t kErrorColor = 12;
constexpr uint8_t kNormalColor = 7;
constexpr int kStatusRow = 25;
constexpr int kErrorPauseMs = 2000;
// After a transfer the line must be this quiet before keys are read again,
// but no longer than the bound is spent on it.
constexpr int kQuietLineMs = 1000;
constexpr int kQuietLimitMs = 5000;

// Calling an empty std::function throws, so a stage without a log is tested for here, once for the
// callers in this file.
void Log(ProgramStage& stage, char marker, std::string_view text) {
  if (stage.log) stage.log(marker, text);
}

// One of the four operations, with what sets it apart.
struct Operation {
  explicit Operation(ProgramKind kind_in) : kind(kind_in) {}
  ProgramKind kind;
  // Holds an archiver's or a protocol's entry. RunOperation reads Key and SuccessCode through the
  // ArchiverRec fields for both, so the two layouts must agree on these.
  Record entry{ArchiverRec::kSize};
  // Picks the command within `entry`; each operation must set it before RunOperation.
  StrField command{};
  FileArguments files;
  std::string banner;   // shown before the run (Pack, Unpack)
  std::string success;  // logged on success
  uint64_t file_size_limit = 0;
};

MacroValues MacrosOf(const Terminal& terminal, const TransferSetting& setting) {
  const TerminalState& state = terminal.state();
  MacroValues values;
  values.line_speed = state.LineSpeed;
  values.door_sys_speed = setting.door_sys_speed;
  values.node_text_c = setting.host_node.Get(HostNodeRec::MacroCText);
  values.node_text_e = setting.host_node.Get(HostNodeRec::MacroEText);
  values.renegade_path = setting.setup.Get(SetupRec::RenegadePath);
  values.node_number = state.NodeNumber;
  values.com_port = state.ComPort;
  return values;
}

// A command of nothing but spaces counts as none, so it is not handed to the command line builder.
bool EmptyEntry(const Operation& op) {
  return op.entry.Get(ArchiverRec::Key) == 0 || TrimLeading(op.entry.Get(op.command), ' ').empty();
}

// True only when the program started and returned the entry's success code. An empty entry leaves
// early, before a command line or exit code is logged.
bool RunOperation(ProgramStage& stage, const TransferSetting& setting, const Operation& op) {
  Terminal& terminal = stage.terminal;
  terminal.SuspendIdle();
  if (!op.banner.empty()) terminal.WritePiped(op.banner);
  if (EmptyEntry(op)) {
    ReportStartError(stage, 2, op.kind);
    return false;
  }
  bool archiver = op.kind == ProgramKind::kArchiver;
  std::string prefix =
      setting.host_config.Get(archiver ? HostConfigRec::ArchiverPath : HostConfigRec::ProtocolPath);
  CommandLine line = BuildCommandLine(stage.drives, prefix, op.entry.Get(op.command),
                                      MacrosOf(terminal, setting), op.files);
  Log(stage, '-', " Executing \"" + line.text + "\"");
  ProgramPlace place{setting.work_dir, setting.console_io, op.file_size_limit, nullptr};
  // A protocol gets the line instead of the console. For a local caller `line` is null, and
  // RunProgram falls back on the default descriptors given here.
  if (!archiver) place = {setting.work_dir, {}, op.file_size_limit, setting.line};
  platform::ProcessResult result = RunProgram(stage, line, place);
  Log(stage, '-', " DOS exit code = " + std::to_string(result.exit_code));
  if (archiver) terminal.WriteLines("");
  if (result.start_error != 0) ReportStartError(stage, result.start_error, op.kind);
  bool succeeded = result.exit_code == op.entry.Get(ArchiverRec::SuccessCode);
  if (!succeeded) {
    terminal.WritePiped("\r\n|12");
    terminal.WriteLines(archiver ? "Archiver unsucessfull." : "Transfer unsuccessfull.", 2);
    terminal.SetColor(kNormalColor);
  }
  // Both tests are needed: a line that could not be built comes back as exit code 0, which equals
  // a SuccessCode of 0 although nothing ran.
  if (result.start_error != 0 || !succeeded) return false;
  Log(stage, '-', op.success);
  return true;
}

std::string Banner(int line_ends, std::string_view verb, const Record& entry) {
  std::string text;
  for (int i = 0; i < line_ends; ++i) text += "\r\n";
  // The space after \xFE also ends the hex escape, which would otherwise take in any hex digits
  // that follow. The |11 after the name sets the colour again should the name carry a colour code.
  return text + "|09\xFE |11" + std::string(verb) + " packet with " + entry.Get(ArchiverRec::Name) +
         "|11; one moment please.\r\n";
}

}  // namespace

// Steps before and after the run mirror each other: status line off and on, input flushed twice,
// console released and reclaimed. A line with an error skips the run but still gets the status
// line back.
platform::ProcessResult RunProgram(ProgramStage& stage, const CommandLine& line,
                                   const ProgramPlace& place) {
  Terminal& terminal = stage.terminal;
  LocalScreen& screen = stage.screen;
  terminal.HideStatusLine();
  terminal.FlushInput();
  screen.SetWindow(1, kScreenRows);
  screen.Clear();
  uint8_t attribute = screen.attribute();
  screen.SetAttribute(kExecutingAttribute);
  // Padded to the full width so that the coloured bar fills the row.
  terminal.WriteLocalOnly(PadRight("Executing " + line.text, kScreenColumns));
  screen.SetAttribute(attribute);

  // Stands as the result when the line has an error; otherwise RunProcess replaces it.
  platform::ProcessResult result{line.error, 0};
  if (line.error == 0) {
    if (stage.release_console) stage.release_console();
    // Connected only now: the flush above must not race the relay.
    std::unique_ptr<platform::ProgramLink> link;
    platform::ProcessIo io = place.io;
    if (place.line != nullptr) {
      link = place.line->ConnectProgram();
      io = {link->input_fd(), link->output_fd(), -1};
    }
    result = platform::RunProcess(stage.drives, line.words,
                                  {place.working_directory, io, place.file_size_limit});
    if (link) {
      // Finish comes first, so that the program's connection is closed before the leftover input
      // is dropped.
      link->Finish();
      place.line->DropInputUntilQuiet(kQuietLineMs, kQuietLimitMs);
    }
    if (stage.reclaim_console) stage.reclaim_console();
  }

  // After a failed start the "Executing" row stays, and the error message appears on the same
  // screen.
  if (result.start_error == 0) screen.Clear();
  terminal.ShowStatusLine(kStatusRow);
  terminal.FlushInput();
  return result;
}

std::string StartErrorText(int error) {
  switch (error) {
    case 2:
      return "File not found";
    case 3:
      return "Path not found";
    case 5:
      return "Access denied";
    case 6:
      return "Invalid handle";
    case 8:
      return "Not enough memory";
    case 10:
      return "Invalid environment";
    case 11:
      return "Invalid format";
    case 18:
      return "No more files";
    default:
      return "Unknown Error";
  }
}

// WriteText reaches the caller and the local screen, WriteLocalOnly just the latter, so the number
// and the reason are kept from the caller. The colour is set on the terminal and the screen alike,
// and both return to normal after the pause.
void ReportStartError(ProgramStage& stage, int error, ProgramKind kind) {
  Terminal& terminal = stage.terminal;
  std::string word = kind == ProgramKind::kArchiver ? "archiver." : "protocol.";
  std::string number = NumberText(error);
  std::string text = StartErrorText(error);
  terminal.SetColor(kErrorColor);
  stage.screen.SetAttribute(kErrorColor);
  terminal.WriteText("\r\n");
  terminal.WriteText("Error");
  terminal.WriteLocalOnly(" (#" + number + ") ");
  terminal.WriteText("executing " + word);
  // The backspace steps back over the word's full stop.
  terminal.WriteLocalOnly("\b - " + text);
  Log(stage, '!', "Error (#" + number + ") executing " + word + " - " + text);
  terminal.WriteText("\r\n\r\n");
  // Leaves time to read the message before later output takes its place.
  stage.clock.SleepMs(kErrorPauseMs);
  terminal.SetColor(kNormalColor);
  stage.screen.SetAttribute(kNormalColor);
}

bool Pack(ProgramStage& stage, const TransferSetting& setting, std::string_view packet_file,
          std::string_view file_mask) {
  Operation op(ProgramKind::kArchiver);
  // ArchiverIndex counts from 0 and the slots from 1, hence the + 1.
  op.entry = setting.setup.Archiver(setting.door_user.Get(DoorUserRec::ArchiverIndex) + 1);
  op.command = ArchiverRec::PackCommand;
  // The order is %D, %F, %I; archivers have no use for %D.
  op.files = {"", std::string(packet_file), std::string(file_mask)};
  op.banner = Banner(2, "Archiving", op.entry);
  op.success = std::string(" ") + std::string(packet_file) + " successfully archived using " +
               op.entry.Get(ArchiverRec::Name);
  return RunOperation(stage, setting, op);
}

bool Unpack(ProgramStage& stage, const TransferSetting& setting, std::string_view reply_file) {
  Operation op(ProgramKind::kArchiver);
  op.entry = setting.setup.Archiver(setting.door_user.Get(DoorUserRec::ArchiverIndex) + 1);
  op.command = ArchiverRec::UnpackCommand;
  op.files = {"", std::string(reply_file), "*.*"};
  op.banner = Banner(1, "Unarchiving", op.entry);
  op.success = std::string(" ") + std::string(reply_file) + " successfully unarchived using " +
               op.entry.Get(ArchiverRec::Name);
  // Set for unpacking alone: the size of what comes out depends on the caller's archive, not on
  // the door.
  op.file_size_limit = setting.unpack_size_limit;
  return RunOperation(stage, setting, op);
}

bool Send(ProgramStage& stage, const TransferSetting& setting, std::string_view file) {
  Operation op(ProgramKind::kProtocol);
  op.entry = setting.setup.Protocol(setting.door_user.Get(DoorUserRec::ProtocolIndex) + 1);
  op.command = ProtocolRec::SendCommand;
  // The same path fills %D and %F, so an entry may use either.
  op.files = {std::string(file), std::string(file), ""};
  op.success = std::string(" ") + std::string(file) + " successfully sent";
  return RunOperation(stage, setting, op);
}

// True means that the protocol returned its success code; whether `expected_file` is really there
// is not looked at here.
bool Receive(ProgramStage& stage, const TransferSetting& setting, std::string_view expected_file) {
  Operation op(ProgramKind::kProtocol);
  op.entry = setting.setup.Protocol(setting.door_user.Get(DoorUserRec::ProtocolIndex) + 1);
  op.command = ProtocolRec::ReceiveCommand;
  op.files = {std::string(expected_file), std::string(expected_file), ""};
  op.success = std::string(" ") + std::string(expected_file) + " successfully received";
  return RunOperation(stage, setting, op);
}

}  // namespace ks

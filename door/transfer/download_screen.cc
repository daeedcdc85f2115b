/*
 * Tells the caller that a packet is ready, takes one key, and then aborts or sends the packet over
 * the line. RunDownloadScreen leads: it measures the packet, lets ShowScreen print and log it,
 * reads the key through ReadChoice, and passes on to AbortChoice or Send. The inactivity limit is
 * on while a prompt waits, so each prompt stands between ResumeIdle and SuspendIdle. No lastread
 * pointer moves here; the outcome and the logoff mode tell the calling code what was decided.
 */
#include "door/transfer/download_screen.h"

#include <utility>
#include <vector>

#include "common/platform/directory.h"
#include "common/util/text.h"
#include "door/transfer/logoff.h"

namespace ks {

namespace {

constexpr char kEnter = '\r';
constexpr uint8_t kQuestionColor = 9;
constexpr uint8_t kAnswerColor = 15;

// A packet that is not found counts as 0 bytes; the screen then reads 0:00 and is shown all the
// same.
uint64_t FileSize(const platform::DriveMap& drives, const std::string& name) {
  std::vector<platform::FoundFile> found = platform::FindFiles(drives, name);
  return found.empty() ? 0 : found.front().size;
}

// Deletes a remote caller's packet from the work directory when the screen
// is done with it, also when a dropped line ends the door during the
// transfer.
class PacketRemover {
 public:
  PacketRemover(const platform::DriveMap& drives, std::string packet, bool active)
      : drives_(drives), packet_(std::move(packet)), active_(active) {}
  ~PacketRemover() {
    // The next clearing of the work directory takes what cannot go now.
    if (active_) platform::DeleteFile(drives_, packet_);
  }
  // A copy would delete the packet when it went out of scope, while the original still guarded it.
  PacketRemover(const PacketRemover&) = delete;
  PacketRemover& operator=(const PacketRemover&) = delete;

 private:
  const platform::DriveMap& drives_;
  std::string packet_;
  bool active_;
};

// Other keys are dropped and the wait goes on. Upper-casing comes first, so a typed "a" counts as
// A.
char ReadChoice(Terminal& terminal) {
  for (;;) {
    const char key = UpperChar(terminal.GetKey());
    if (key == kEnter || key == 'A' || key == 'C' || key == 'L') return key;
  }
}

void ShowScreen(Session& session, const std::string& name, uint64_t size, const std::string& time) {
  Terminal& terminal = *session.terminal;
  terminal.ClearScreen();
  session.Log('-', " Packet: " + name);
  session.Log('-', "         " + std::to_string(size) + " bytes");
  session.Log('-', "         " + time + " minute(s)");
  terminal.WritePiped("|15Your mail packet is ready for download:\r\n\r\n");
  terminal.WritePiped("|09File Name: |10");
  terminal.WriteText(name + "\r\n");
  terminal.WritePiped("|09File Size: |10" + std::to_string(size) + " bytes\r\n");
  terminal.WritePiped("|09Est. Time: |10" + time + "\r\n\r\n");
  if (session.setup.Get(SetupRec::AllowHangup) != 0) {
    terminal.WritePiped("|03(|11L|03)ogoff after transfer\r\n");
    terminal.WritePiped("|03(|11C|03)ountdown before logoff\r\n");
  }
  terminal.WritePiped("|03(|11A|03)bort download session\r\n");
  terminal.WritePiped("|03[|11ENTER|03] to begin download\r\n\r\n");
  terminal.WritePiped("|09Choice (A,C,I,<CR>=Continue) : ");
}

// Only asks and reports: the answer travels back as the outcome, and N is the default answer.
DownloadOutcome AbortChoice(Session& session) {
  Terminal& terminal = *session.terminal;
  terminal.ResumeIdle();
  terminal.WritePiped("|12|16Aborted.\r\n\r\n");
  const char answer =
      terminal.AskYesNo("Update lastread pointers anyway", 'N', kQuestionColor, kAnswerColor);
  terminal.WriteLines("", 2);
  session.Log('-', " Download session aborted!");
  terminal.SuspendIdle();
  if (answer == 'Y') return DownloadOutcome::kCountedAnyway;
  session.Log('=', " Lastread pointers NOT updated");
  return DownloadOutcome::kNotDelivered;
}

}  // namespace

int64_t EstimatedSeconds(uint64_t size, int32_t rate) {
  if (size == 0 || rate <= 0) return 0;
  // size x 8 / rate / 0.8 in whole numbers, free of rounding.
  return static_cast<int64_t>(size * 10 / static_cast<uint64_t>(rate));
}

std::string EstimatedTimeText(int64_t seconds) {
  // Multiplied before dividing to keep the fraction: 59 seconds give 5900 / 60 = 98. The remainder
  // is at most 59, so the result stays below 100.
  const int64_t hundredths = seconds % 60 * 100 / 60;
  return std::to_string(seconds / 60) + ":" + (hundredths < 10 ? "0" : "") +
         std::to_string(hundredths);
}

DownloadOutcome RunDownloadScreen(Session& session, SessionPrograms& programs,
                                  const std::string& dir, const std::string& name,
                                  uint8_t* logoff_mode) {
  Terminal& terminal = *session.terminal;
  const std::string packet = dir + name;
  const bool remote = !LocalCaller(session);
  // Built before the first prompt, so that its destructor also runs when an exception leaves this
  // function during the choice.
  PacketRemover remover(session.drives, packet, remote);
  *logoff_mode = kNoLogoff;
  const uint64_t size = FileSize(session.drives, packet);
  ShowScreen(session, name, size,
             EstimatedTimeText(EstimatedSeconds(size, terminal.state().LineSpeed)));

  terminal.ResumeIdle();
  // Keys typed ahead must not pick a choice.
  terminal.FlushInput();
  const char choice = session.state.AutoDownload ? kEnter : ReadChoice(terminal);
  terminal.WriteLines("", 2);
  terminal.SuspendIdle();

  DownloadOutcome outcome = DownloadOutcome::kDelivered;
  if (choice == 'A') {
    outcome = AbortChoice(session);
  } else {
    // C and L note the logoff and then go on to the transfer as Enter does; the mode stays set
    // when Send fails.
    if (choice == 'C') *logoff_mode = kCountdownLogoff;
    if (choice == 'L') *logoff_mode = kImmediateLogoff;
    // Send does not run for a local caller, whose outcome stays kDelivered.
    if (remote && !Send(programs.stage, programs.setting, packet))
      outcome = DownloadOutcome::kNotDelivered;
  }
  return outcome;
}

}  // namespace ks

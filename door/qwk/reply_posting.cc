/*
 * Runs the frame around a toss of uploaded replies and holds what its posts share. RunToss first
 * recovers fingerprints left by stopped tosses, then shows the banner and hands over to a callback
 * that does the posting. Around each append, CheckNew, BeginPost and EndPost have to be called in
 * that order, so that the duplicate database and the journal agree on which post is in flight.
 * Host lends the open base files to the appends, while the counts gather in one place and are
 * booked once, when the toss ends.
 */
#include "door/qwk/reply_posting.h"

#include "common/doorfiles/setup_terms.h"
#include "common/util/date_time.h"
#include "common/util/failure.h"
#include "common/util/text.h"
#include "door/terminal/program_end.h"

namespace ks {

namespace {

constexpr char kPostLog = '+';
constexpr char kErrorLog = '!';
constexpr int kPausedRefusals = 5;

}  // namespace

// The column heads line up with the rows of ShowRow: 8, 20, 20 and 28 characters with a blank
// between them make 8 + 1 + 20 + 1 + 20 + 1 + 28 = 79, the width of the bars. The title goes
// through WritePiped, so colour codes in it take effect.
void ShowTossBanner(Terminal& terminal, std::string_view title) {
  terminal.WritePiped("|16|09" + RepeatChar('\xDC', 79) + "|16\r\n");
  terminal.WritePiped("|17|11" + std::string(title) + "|16\r\n");
  terminal.WritePiped("|16|08" + RepeatChar('\xDF', 79) + "|16\r\n");
  terminal.WritePiped("\r\n");
  terminal.WritePiped("|16|11Base     From" + RepeatChar(' ', 17) + "To" + RepeatChar(' ', 19) +
                      "Subject\r\n");
  terminal.WritePiped("|16|08" + RepeatChar('\xC4', 8) + " " + RepeatChar('\xC4', 20) + " " +
                      RepeatChar('\xC4', 20) + " " + RepeatChar('\xC4', 28) + "\r\n");
}

std::string Quoted(std::string_view text) { return std::string("\"") + std::string(text) + "\""; }

bool MayPostInBase(Session& session, const MsgBaseRec& base) {
  if (!session.Passes(base.Get(MsgBaseRec::ReadCondition))) return false;
  if (!session.Passes(base.Get(MsgBaseRec::PostCondition))) return false;
  return (session.host_user.Get(HostUserRec::Flags1) & HostUserRec::kNoPublicPost) == 0;
}

bool MaySendEmail(Session& session) {
  if (!session.Passes(session.host_config.Get(HostConfigRec::EmailPostCondition))) return false;
  return (session.host_user.Get(HostUserRec::Flags1) & HostUserRec::kNoEmail) == 0;
}

// The terminal must already exist and know its node number, because the journal is set up for that
// node here.
ReplyPosting::ReplyPosting(Session& session)
    : session_(session),
      terminal_(*session.terminal),
      dupes_(session.drives, session.setup.Get(SetupRec::DoorPath)),
      journal_(session.drives, session.setup.Get(SetupRec::TempPath),
               session.terminal->state().NodeNumber),
      open_bases_(session.drives) {}

void ReplyPosting::RunToss(std::string_view title, const std::function<bool()>& replies) {
  terminal_.SuspendIdle();
  bool in_time = true;
  try {
    // Recovery comes before the first reply, so that CheckNew already finds the recovered
    // fingerprints.
    RecoverStoppedTosses();
    ShowTossBanner(terminal_, title);
    in_time = replies();
    Close();
    terminal_.WriteText("\r\n");
  } catch (const ProgramEnd&) {
    // The visit ends in the middle of the toss (a lost carrier): what was
    // posted stays posted and is counted before the door ends.
    BookCounts();
    throw;
  }
  BookCounts();
  // The counts are booked before this, so they are kept even if the time-limit end does not
  // return.
  if (!in_time) terminal_.TimeLimitEnd();
  terminal_.ResumeIdle();
  if (!session_.state.AutoUpload) terminal_.PauseKey();
}

void ReplyPosting::RecoverStoppedTosses() {
  journal_.Open();
  for (int n = journal_.Recover(dupes_); n > 0; --n) {
    session_.Log(kErrorLog, " Recovered the fingerprint of a reply posted before a node stopped");
  }
}

bool ReplyPosting::CheckNew(const DupeRec& fingerprint) {
  // A true answer means duplicate. For a new fingerprint the hold stays in place after the return,
  // until EndPost records it.
  if (!dupes_.CheckAndHold(fingerprint)) return true;
  terminal_.WritePiped("|12Skipping duplicate message.\r\n");
  session_.Log(kPostLog, " Skipped duplicate message");
  return false;
}

void ReplyPosting::BeginPost(const MsgBaseFiles& files, const MsgHeaderRec& header,
                             const DupeRec& fingerprint) {
  // Counted before the append, so the journal entry tells how many headers the base had without
  // this post: with 12 headers there, it holds 12.
  uint64_t headers = 0;
  CheckDos(open_bases_.Of(files).headers.Count(&headers));
  journal_.Begin(
      PendingPost{fingerprint, files.header_file, static_cast<uint32_t>(headers), header});
}

void ReplyPosting::EndPost() {
  dupes_.AddHeld();  // recorded once posted: a door killed before never loses it
  // Dropped last: if the entry went first, a stop between the two steps would lose the fingerprint
  // with nothing left to recover it from.
  journal_.End();
}

MsgHost ReplyPosting::Host() {
  return MsgHost{session_.drives, session_.host_config, session_.setup.Get(SetupRec::TearLine),
                 &open_bases_};
}

void ReplyPosting::Close() {
  open_bases_.Close();
  journal_.Close();
  dupes_.Close();
}

void ReplyPosting::BookCounts() {
  if (booked_) return;
  // Set before the update, so a second call cannot add the same counts again, even if the first
  // one failed midway.
  booked_ = true;
  BumpUserCounters(session_.drives, PostingTermsOf(session_.setup), session_.state.UserNumber,
                   counts_, &session_.host_config, &session_.host_user);
  if (counts_.posts + counts_.emails > 0) session_.state.MessagesPosted = true;
}

void ReplyPosting::PauseAfterRefusal() {
  // The count is not reset within the object, so the pauses add up to 5 x 1000 ms at most.
  if (paused_refusals_ >= kPausedRefusals) return;
  ++paused_refusals_;
  DelayMs(session_.clock, 1000);
}

void ReplyPosting::ShowUnknownBase() {
  terminal_.WritePiped("|12Unknown message base.\r\n");
  PauseAfterRefusal();
}

void ReplyPosting::LogPosted(const PostedMessage& posted, std::string_view stem) {
  const std::string to = posted.header.Get(MsgHeaderRec::InRecipient(MsgPartyRec::ShownName));
  session_.Log(kPostLog, " Message to " + Quoted(to) + " in base " + Quoted(stem));
  if (posted.text_cut) session_.Log(kPostLog, " Message text too long; its end was left out");
}

// Colour codes and packet text are written by separate calls, so a subject containing "|12"
// appears as those three characters and does not change the colour.
void ReplyPosting::ShowRow(std::string_view stem, const MsgHeaderRec& header) {
  using H = MsgHeaderRec;
  terminal_.WritePiped("|15");
  WritePacketText(PadRight(stem, 8) + " ");
  terminal_.WritePiped("|07");
  WritePacketText(PadRight(header.Get(H::InSender(MsgPartyRec::ShownName)), 20) + " ");
  terminal_.WritePiped("|07");
  WritePacketText(PadRight(header.Get(H::InRecipient(MsgPartyRec::ShownName)), 20) + " ");
  terminal_.WritePiped("|07");
  WritePacketText(PadRight(header.Get(H::Subject), 28) + "\r\n");
}

}  // namespace ks

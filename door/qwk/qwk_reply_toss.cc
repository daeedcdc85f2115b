#include "door/qwk/qwk_reply_toss.h"

#include <optional>
#include <string_view>

#include "common/doorfiles/dupe_database.h"
#include "common/doorfiles/dupe_rec.h"
#include "common/doorfiles/setup_terms.h"
#include "common/doorfiles/toss_journal.h"
#include "common/host/host_lookup.h"
#include "common/host/host_update.h"
#include "common/host/msg_append.h"
#include "common/host/msg_base_list.h"
#include "common/host/msg_files.h"
#include "common/host/msg_stored_line.h"
#include "common/host/msg_trailer.h"
#include "common/host/open_bases.h"
#include "common/platform/file.h"
#include "common/util/date_time.h"
#include "common/util/failure.h"
#include "common/util/text.h"
#include "door/qwk/qwk_reply_date.h"
#include "door/qwk/qwk_reply_reader.h"
#include "door/qwk/qwk_reply_sender.h"
#include "door/terminal/program_end.h"

namespace ks {

namespace {

constexpr char kPostLog = '+';
constexpr char kErrorLog = '!';
constexpr char kCallerLog = '?';

// Refusals of one packet that are followed by a second's pause; later ones
// are shown without it, so a packet of refusals cannot hold the node.
constexpr int kPausedRefusals = 5;

std::string Quoted(std::string_view text) { return std::string("\"") + std::string(text) + "\""; }

class QwkToss {
 public:
  explicit QwkToss(Session& session)
      : session_(session),
        terminal_(*session.terminal),
        dupes_(session.drives, session.setup.Get(SetupRec::DoorPath)),
        journal_(session.drives, session.setup.Get(SetupRec::TempPath),
                 session.terminal->state().NodeNumber),
        open_bases_(session.drives) {}

  void Run(QwkReplyReader& reader);

 private:
  // Opens the node's journal and records the fingerprints of posts that a
  // toss which stopped (on any node) made without them.
  void RecoverStoppedTosses();
  // Tosses the replies; false when the caller's time ran out before the
  // end of the packet.
  bool TossAll(QwkReplyReader& reader);
  // The counts of what was posted into the host's files, once.
  void BookCounts();
  // The second's pause after a refusal, for the first kPausedRefusals.
  void PauseAfterRefusal();
  void ShowBanner();
  void Handle(const QwkReply& reply);
  void PostIntoBase(const QwkReply& reply, uint64_t r, MsgBaseRec base);
  void PostEmail(const QwkReply& reply);
  bool MayPostInBase(const MsgBaseRec& base);
  bool MaySendEmail();
  void ShowUnknownBase();
  // Builds the rest of the header from the reply and checks for a duplicate;
  // true when the reply may be posted, whose fingerprint is `*fingerprint`.
  bool Complete(const QwkReply& reply, uint16_t conference, MsgHeaderRec* header,
                DupeRec* fingerprint);
  // Journals the post of `header` into `files` before it is made.
  void BeginPost(const MsgBaseFiles& files, const MsgHeaderRec& header, const DupeRec& fingerprint);
  // The post and its fingerprint are made.
  void EndPost();
  NewMessage Message(const MsgHeaderRec& header, const QwkReply& reply) const;
  void LogPosted(const PostedMessage& posted, std::string_view stem);
  void ShowRow(std::string_view stem, const MsgHeaderRec& header);
  void StopAt(QwkReadResult result, const QwkReply& reply);
  // Text from the packet: written as it is, never read for colour codes.
  void WritePacketText(std::string_view text) { terminal_.WriteText(text); }

  Session& session_;
  Terminal& terminal_;
  DupeDatabase dupes_;
  TossJournal journal_;   // the post in flight, for a toss that stops
  OpenBases open_bases_;  // each base's files, opened once per toss
  PostedCounts counts_;
  bool booked_ = false;
  int paused_refusals_ = 0;
};

void QwkToss::Run(QwkReplyReader& reader) {
  terminal_.SuspendIdle();
  bool in_time = true;
  try {
    RecoverStoppedTosses();
    ShowBanner();
    in_time = TossAll(reader);
    open_bases_.Close();
    journal_.Close();
    dupes_.Close();
    terminal_.WriteText("\r\n");
  } catch (const ProgramEnd&) {
    // The visit ends in the middle of the toss (a lost carrier): what was
    // posted stays posted and is counted before the door ends.
    BookCounts();
    throw;
  }
  BookCounts();
  if (!in_time) terminal_.TimeLimitEnd();
  terminal_.ResumeIdle();
  if (!session_.state.AutoUpload) terminal_.PauseKey();
}

void QwkToss::RecoverStoppedTosses() {
  journal_.Open();
  for (int n = journal_.Recover(dupes_); n > 0; --n) {
    session_.Log(kErrorLog, " Recovered the fingerprint of a reply posted before a node stopped");
  }
}

bool QwkToss::TossAll(QwkReplyReader& reader) {
  QwkReply reply;
  bool first = true;
  for (QwkReadResult result = reader.Next(&reply); result != QwkReadResult::kEnd;
       result = reader.Next(&reply)) {
    if (result != QwkReadResult::kReply) {
      StopAt(result, reply);
      return true;
    }
    // Between replies: a lost carrier ends the visit here; at the time
    // limit the reply before was the last.
    if (!first && !terminal_.KeepTimeAndCarrier()) {
      session_.Log(kCallerLog,
                   " Time limit reached; the rest of the QWK reply packet (from block " +
                       NumberText(static_cast<int32_t>(reply.block)) + ") is not tossed");
      return false;
    }
    first = false;
    Handle(reply);
  }
  return true;
}

void QwkToss::BookCounts() {
  if (booked_) return;
  booked_ = true;
  BumpUserCounters(session_.drives, PostingTermsOf(session_.setup), session_.state.UserNumber,
                   counts_, &session_.host_config, &session_.host_user);
  if (counts_.posts + counts_.emails > 0) session_.state.MessagesPosted = true;
}

void QwkToss::PauseAfterRefusal() {
  if (paused_refusals_ >= kPausedRefusals) return;
  ++paused_refusals_;
  DelayMs(session_.clock, 1000);
}

void QwkToss::ShowBanner() {
  terminal_.WritePiped("|16|09" + RepeatChar('\xDC', 79) + "|16\r\n");
  terminal_.WritePiped("|17|11 Tossing your QWK reply packet into the message bases:" +
                       RepeatChar(' ', 25) + "|16\r\n");
  terminal_.WritePiped("|16|08" + RepeatChar('\xDF', 79) + "|16\r\n");
  terminal_.WritePiped("\r\n");
  terminal_.WritePiped("|16|11Base     From" + RepeatChar(' ', 17) + "To" + RepeatChar(' ', 19) +
                       "Subject\r\n");
  terminal_.WritePiped("|16|08" + RepeatChar('\xC4', 8) + " " + RepeatChar('\xC4', 20) + " " +
                       RepeatChar('\xC4', 20) + " " + RepeatChar('\xC4', 28) + "\r\n");
}

void QwkToss::StopAt(QwkReadResult result, const QwkReply& reply) {
  const std::string block = NumberText(static_cast<int32_t>(reply.block));
  if (result == QwkReadResult::kBadBlockCount) {
    terminal_.WritePiped("|12Error in message header; the rest of the packet is not tossed.\r\n");
    session_.Log(kErrorLog,
                 " Bad block count in QWK reply header at block " + block + "; toss ended");
  } else {
    terminal_.WritePiped("|12The reply packet is cut short; the rest of it is not tossed.\r\n");
    session_.Log(kErrorLog, " QWK reply at block " + block + " claims " +
                                NumberText(static_cast<int32_t>(reply.block_count)) +
                                " blocks, past the end of the file; toss ended");
  }
}

void QwkToss::Handle(const QwkReply& reply) {
  uint16_t conference = reply.conference;
  if (conference == QwkReplyHeaderRec::kBlankConference) {
    if (!reply.number_field) {
      session_.Log(kPostLog, " Reply without a conference number passed over");
      ShowUnknownBase();
      return;
    }
    conference = *reply.number_field;
  }
  MsgBaseRec base = session_.message_bases.NewRecord();
  std::optional<uint64_t> r;
  if (conference != 0) r = FindBaseByNumber(session_.message_bases, conference, &base);

  if (conference == 0) {
    if (MaySendEmail()) {
      PostEmail(reply);
    } else {
      session_.Log(kPostLog, " E-mail to " + Quoted(PreparedText(reply.to)) +
                                 " refused: no right to send e-mail");
      ShowUnknownBase();
    }
  } else if (!r) {
    session_.Log(kPostLog,
                 " Reply to unknown message base " + NumberText(conference) + " passed over");
    ShowUnknownBase();
  } else if (!MayPostInBase(base)) {
    session_.Log(kPostLog, " Reply to base " + Quoted(base.Get(MsgBaseRec::FileStem)) +
                               " refused: no right to post");
    ShowUnknownBase();
  } else {
    PostIntoBase(reply, *r, base);
  }
}

bool QwkToss::MayPostInBase(const MsgBaseRec& base) {
  if (!session_.Passes(base.Get(MsgBaseRec::ReadCondition))) return false;
  if (!session_.Passes(base.Get(MsgBaseRec::PostCondition))) return false;
  return (session_.host_user.Get(HostUserRec::Flags1) & HostUserRec::kNoPublicPost) == 0;
}

bool QwkToss::MaySendEmail() {
  if (!session_.Passes(session_.host_config.Get(HostConfigRec::EmailPostCondition))) return false;
  return (session_.host_user.Get(HostUserRec::Flags1) & HostUserRec::kNoEmail) == 0;
}

void QwkToss::ShowUnknownBase() {
  terminal_.WritePiped("|12Unknown message base.\r\n");
  PauseAfterRefusal();
}

bool QwkToss::Complete(const QwkReply& reply, uint16_t conference, MsgHeaderRec* header,
                       DupeRec* fingerprint) {
  using H = MsgHeaderRec;
  const std::string to = PreparedText(reply.to);
  header->Set(H::InRecipient(MsgPartyRec::ShownName), to);
  header->Set(H::InRecipient(MsgPartyRec::RealName), to);
  header->Set(H::InRecipient(MsgPartyRec::LogonName), to);
  header->Set(H::Subject, PreparedText(reply.subject));
  const SecondsAndWeekday now = NowSecondsAndWeekday(session_.clock);
  header->Set(H::PostedAt, now.seconds);
  header->Set(H::WeekDay, static_cast<uint8_t>(now.weekday));
  // Without a readable date of its own the reply is known again only
  // within the second of its toss.
  const int32_t written_at = QwkReplyWrittenAt(reply.date, reply.time).value_or(now.seconds);
  std::string text_block;
  for (const std::string& line : reply.lines) AppendStoredLine(&text_block, line);
  *fingerprint = QwkDupeRec(*header, conference, written_at, text_block);
  if (dupes_.CheckAndHold(*fingerprint)) {
    terminal_.WritePiped("|12Skipping duplicate message.\r\n");
    session_.Log(kPostLog, " Skipped duplicate message");
    return false;
  }
  return true;
}

void QwkToss::BeginPost(const MsgBaseFiles& files, const MsgHeaderRec& header,
                        const DupeRec& fingerprint) {
  uint64_t headers = 0;
  CheckDos(open_bases_.Of(files).headers.Count(&headers));
  journal_.Begin(
      PendingPost{fingerprint, files.header_file, static_cast<uint32_t>(headers), header});
}

void QwkToss::EndPost() {
  dupes_.AddHeld();  // recorded once posted: a door killed before never loses it
  journal_.End();
}

NewMessage QwkToss::Message(const MsgHeaderRec& header, const QwkReply& reply) const {
  return NewMessage{header, reply.lines, SignatureLine()};
}

void QwkToss::PostIntoBase(const QwkReply& reply, uint64_t r, MsgBaseRec base) {
  MsgHeaderRec header;
  header.SetSender(QwkBaseSender(session_.host_user, base, reply.from));
  if (reply.MarkedPrivate() && base.HasFlag(MsgBaseRec::kPrivateAllowed)) {
    header.Set(MsgHeaderRec::StatusBits, MsgHeaderRec::kPrivate);
  }
  DupeRec fingerprint;
  if (!Complete(reply, base.Get(MsgBaseRec::BaseNumber), &header, &fingerprint)) return;
  BeginPost(FilesOfBase(session_.host_config, base), header, fingerprint);
  const MsgHost host{session_.drives, session_.host_config, session_.setup.Get(SetupRec::TearLine),
                     &open_bases_};
  const PostedMessage posted =
      AppendMessage(host, session_.message_bases, r, &base, Message(header, reply));
  EndPost();
  // Counted at once: the row shown next may find the carrier gone.
  ++counts_.posts;
  const std::string stem = base.Get(MsgBaseRec::FileStem);
  LogPosted(posted, stem);
  ShowRow(stem, posted.header);
}

void QwkToss::PostEmail(const QwkReply& reply) {
  const bool any_name = session_.Passes(session_.setup.Get(SetupRec::EmailAnyNameAcs));
  MsgHeaderRec header;
  header.SetSender(QwkEmailSender(session_.host_user, session_.setup.Get(SetupRec::EmailNameMode),
                                  any_name, reply.from));
  const std::string to = PreparedText(reply.to);
  const int user = LookupUserByName(session_.drives, session_.host_config, to);
  if (user <= 0 || user > 0xFFFF) {
    terminal_.WritePiped("|12");
    WritePacketText("Unable to find user " + Quoted(to) + "!\r\n");
    session_.Log(kPostLog, " Unable to find user " + Quoted(to) + "!");
    PauseAfterRefusal();
    return;
  }
  const auto user_number = static_cast<uint16_t>(user);
  header.Set(MsgHeaderRec::InRecipient(MsgPartyRec::UserNumber), user_number);
  DupeRec fingerprint;
  if (!Complete(reply, 0, &header, &fingerprint)) return;
  BeginPost(FilesOfEmail(session_.host_config), header, fingerprint);
  const MsgHost host{session_.drives, session_.host_config, session_.setup.Get(SetupRec::TearLine),
                     &open_bases_};
  const PostedMessage posted = AppendEmail(host, Message(header, reply));
  EndPost();
  // Booked at once: the row shown next may find the carrier gone.
  BumpWaitingMail(session_.drives, session_.host_config, user_number);
  ++counts_.emails;
  if (user_number == 1) ++counts_.feedback;
  LogPosted(posted, session_.host_config.EmailStem());
  ShowRow(session_.host_config.EmailStem(), posted.header);
}

void QwkToss::LogPosted(const PostedMessage& posted, std::string_view stem) {
  const std::string to = posted.header.Get(MsgHeaderRec::InRecipient(MsgPartyRec::ShownName));
  session_.Log(kPostLog, " Message to " + Quoted(to) + " in base " + Quoted(stem));
  if (posted.text_cut) session_.Log(kPostLog, " Message text too long; its end was left out");
}

void QwkToss::ShowRow(std::string_view stem, const MsgHeaderRec& header) {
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

// The open reply file as the reader's source; a failed read is
// unrecoverable.
class ReplyFileSource : public QwkReplySource {
 public:
  explicit ReplyFileSource(platform::File& file) : file_(file) { CheckDos(file_.Size(&size_)); }
  uint64_t Size() override { return size_; }
  void Read(uint64_t offset, char* buffer, size_t length) override {
    CheckDos(file_.ReadExactly(offset, buffer, length));
  }

 private:
  platform::File& file_;
  uint64_t size_ = 0;
};

// A message about the whole packet, which the caller gets time to read.
void ShowAndLog(Session& session, std::string_view shown, char marker, std::string_view logged) {
  session.terminal->WritePiped(shown);
  session.Log(marker, logged);
  if (!session.state.AutoUpload) session.terminal->PauseKey();
}

}  // namespace

std::string QwkReplyFileName(const Session& session) {
  return session.state.NodeWorkDir + session.host_config.Get(HostConfigRec::QwkPacketName) + ".MSG";
}

void ProcessQwkReply(Session& session) {
  if (!session.Passes(session.setup.Get(SetupRec::QwkAcs))) {
    ShowAndLog(session, kQwkRepliesClosedText, kPostLog,
               " QWK reply packet not tossed: no QWK access");
    return;
  }
  TossQwkReplies(session);
}

void TossQwkReplies(Session& session) {
  Terminal& terminal = *session.terminal;
  terminal.SuspendIdle();
  const std::string name = QwkReplyFileName(session);
  platform::File file;
  // Never through a link, nor from a fifo: a name that is no plain file is
  // no reply file.
  const int error = file.Open(session.drives, name, platform::OpenMode::kReadPlainFile);
  if (error == 2 || error == 3 || error == 5) {
    terminal.ResumeIdle();
    const std::string msg_name = session.host_config.Get(HostConfigRec::QwkPacketName) + ".MSG";
    ShowAndLog(session, "|12Your reply packet holds no " + msg_name + ".\r\n", kErrorLog,
               " QWK reply packet holds no " + msg_name + "; nothing tossed");
    return;
  }
  CheckDos(error);
  ReplyFileSource source(file);
  QwkReplyReader reader(source);
  if (!reader.HasReplies()) {
    // A broken packet, or one that held nothing: the caller is told that
    // no mail of his arrived. No counter is touched.
    terminal.ResumeIdle();
    const std::string msg_name = session.host_config.Get(HostConfigRec::QwkPacketName) + ".MSG";
    ShowAndLog(session, kNoRepliesText, kErrorLog,
               " QWK reply file " + msg_name + " holds no replies; nothing tossed");
    return;
  }
  QwkToss(session).Run(reader);
  terminal.ResumeIdle();
}

}  // namespace ks

/*
 * Posts the replies of an uploaded QWK packet one by one. TossQwkReplies opens the file and gives
 * a reader to QwkToss, whose loop passes each reply to Handle; Handle settles the target and then
 * refuses the reply or calls PostIntoBase or PostEmail. Both set the sender first, let Complete
 * fill in the rest and check for a duplicate, and append between BeginPost and EndPost. The counts
 * are kept in the shared ReplyPosting and raised before the row of a post is shown.
 */
#include "door/qwk/qwk_reply_toss.h"

#include <optional>
#include <string_view>

#include "common/doorfiles/dupe_rec.h"
#include "common/host/host_lookup.h"
#include "common/host/host_update.h"
#include "common/host/msg_append.h"
#include "common/host/msg_base_list.h"
#include "common/host/msg_files.h"
#include "common/host/msg_stored_line.h"
#include "common/host/msg_trailer.h"
#include "common/platform/file.h"
#include "common/util/date_time.h"
#include "common/util/failure.h"
#include "common/util/text.h"
#include "door/qwk/qwk_reply_date.h"
#include "door/qwk/qwk_reply_reader.h"
#include "door/qwk/qwk_reply_sender.h"
#include "door/qwk/reply_file_source.h"
#include "door/qwk/reply_posting.h"

namespace ks {

namespace {

// Refused and passed-over replies are logged with this marker too. kErrorLog is for a packet that
// is broken, empty or missing, and kCallerLog for the time limit.
constexpr char kPostLog = '+';
constexpr char kErrorLog = '!';
constexpr char kCallerLog = '?';

// One object tosses one packet. It holds references to the session and its terminal, so both must
// outlive it, and session.terminal must be set before it is built.
class QwkToss {
 public:
  explicit QwkToss(Session& session)
      : session_(session), terminal_(*session.terminal), posting_(session) {}

  void Run(QwkReplyReader& reader);

 private:
  // Tosses the replies; false when the caller's time ran out before the
  // end of the packet.
  bool TossAll(QwkReplyReader& reader);
  void Handle(const QwkReply& reply);
  // The base is taken by value because AppendMessage gets a pointer to it and may change it.
  void PostIntoBase(const QwkReply& reply, uint64_t r, MsgBaseRec base);
  void PostEmail(const QwkReply& reply);
  // Builds the rest of the header from the reply and checks for a duplicate;
  // true when the reply may be posted, whose fingerprint is `*fingerprint`.
  bool Complete(const QwkReply& reply, uint16_t conference, MsgHeaderRec* header,
                DupeRec* fingerprint);
  NewMessage Message(const MsgHeaderRec& header, const QwkReply& reply) const;
  void StopAt(QwkReadResult result, const QwkReply& reply);

  Session& session_;
  Terminal& terminal_;
  ReplyPosting posting_;
};

// The loop runs as a callback inside RunToss, which thereby learns from the result whether the
// caller's time ran out.
void QwkToss::Run(QwkReplyReader& reader) {
  posting_.RunToss(" Tossing your QWK reply packet into the message bases:" + RepeatChar(' ', 25),
                   [&] { return TossAll(reader); });
}

// A bad or cut-short reply also gives true: false is only for the time limit. The same QwkReply is
// refilled by each Next, and after a failed read its block fields still tell StopAt where the
// packet broke.
bool QwkToss::TossAll(QwkReplyReader& reader) {
  QwkReply reply;
  // The first reply is handled without a time check, so the check falls only between two replies.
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
      // This reply has been read but not handled, so its block is the first one left out. With
      // two-block replies starting at block 1, stopping before the sixth logs block 11.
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

// Any result other than kBadBlockCount that gets here is reported as a reply running past the end
// of the file.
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

// The order of the tests matters: conference 0 is e-mail and is never looked up as a base, and
// MayPostInBase may see the base only after the lookup has filled it. Each refusal looks like an
// unknown base on the screen; only the log gives the reason.
void QwkToss::Handle(const QwkReply& reply) {
  uint16_t conference = reply.conference;
  // A word of two blanks reads as 8224. With "1" in the number field the reply then goes to base
  // 1, and with "0" it becomes e-mail through the branch below.
  if (conference == QwkReplyHeaderRec::kBlankConference) {
    if (!reply.number_field) {
      session_.Log(kPostLog, " Reply without a conference number passed over");
      posting_.ShowUnknownBase();
      return;
    }
    conference = *reply.number_field;
  }
  MsgBaseRec base = session_.message_bases.NewRecord();
  std::optional<uint64_t> r;
  if (conference != 0) r = FindBaseByNumber(session_.message_bases, conference, &base);

  if (conference == 0) {
    if (MaySendEmail(session_)) {
      PostEmail(reply);
    } else {
      session_.Log(kPostLog, " E-mail to " + Quoted(PreparedText(reply.to)) +
                                 " refused: no right to send e-mail");
      posting_.ShowUnknownBase();
    }
  } else if (!r) {
    session_.Log(kPostLog,
                 " Reply to unknown message base " + NumberText(conference) + " passed over");
    posting_.ShowUnknownBase();
  } else if (!MayPostInBase(session_, base)) {
    session_.Log(kPostLog, " Reply to base " + Quoted(base.Get(MsgBaseRec::FileStem)) +
                               " refused: no right to post");
    posting_.ShowUnknownBase();
  } else {
    PostIntoBase(reply, *r, base);
  }
}

// The fingerprint is taken from the header as it stands, so callers set the sender, the private
// bit and the user number beforehand. On false nothing may be posted, and the callers simply
// return, since CheckNew has already told of the duplicate.
bool QwkToss::Complete(const QwkReply& reply, uint16_t conference, MsgHeaderRec* header,
                       DupeRec* fingerprint) {
  using H = MsgHeaderRec;
  const std::string to = PreparedText(reply.to);
  header->Set(H::InRecipient(MsgPartyRec::ShownName), to);
  header->Set(H::InRecipient(MsgPartyRec::RealName), to);
  header->Set(H::InRecipient(MsgPartyRec::LogonName), to);
  header->Set(H::Subject, PreparedText(reply.subject));
  // The clock is read once, so that the posting time, the weekday and the fallback for the written
  // time agree.
  const SecondsAndWeekday now = NowSecondsAndWeekday(session_.clock);
  header->Set(H::PostedAt, now.seconds);
  header->Set(H::WeekDay, static_cast<uint8_t>(now.weekday));
  // Without a readable date of its own the reply is known again only
  // within the second of its toss.
  const int32_t written_at = QwkReplyWrittenAt(reply.date, reply.time).value_or(now.seconds);
  // The text is part of the fingerprint in its stored form, so replies with the same names,
  // subject and minute still differ when their texts do.
  std::string text_block;
  for (const std::string& line : reply.lines) AppendStoredLine(&text_block, line);
  *fingerprint = QwkDupeRec(*header, conference, written_at, text_block);
  return posting_.CheckNew(*fingerprint);
}

// The signature line is added only here and is not part of the fingerprint.
NewMessage QwkToss::Message(const MsgHeaderRec& header, const QwkReply& reply) const {
  return NewMessage{header, reply.lines, SignatureLine()};
}

void QwkToss::PostIntoBase(const QwkReply& reply, uint64_t r, MsgBaseRec base) {
  MsgHeaderRec header;
  header.SetSender(QwkBaseSender(session_.host_user, base, reply.from));
  // A private mark in a base without kPrivateAllowed does not refuse the reply; it is posted
  // publicly.
  if (reply.MarkedPrivate() && base.HasFlag(MsgBaseRec::kPrivateAllowed)) {
    header.Set(MsgHeaderRec::StatusBits, MsgHeaderRec::kPrivate);
  }
  DupeRec fingerprint;
  if (!Complete(reply, base.Get(MsgBaseRec::BaseNumber), &header, &fingerprint)) return;
  // BeginPost must come before the append and EndPost after it: a toss that stops in between
  // leaves a journal entry from which the fingerprint can be recovered.
  posting_.BeginPost(FilesOfBase(session_.host_config, base), header, fingerprint);
  const MsgHost host = posting_.Host();
  const PostedMessage posted =
      AppendMessage(host, session_.message_bases, r, &base, Message(header, reply));
  posting_.EndPost();
  // Counted at once: the row shown next may find the carrier gone.
  ++posting_.counts().posts;
  const std::string stem = base.Get(MsgBaseRec::FileStem);
  posting_.LogPosted(posted, stem);
  posting_.ShowRow(stem, posted.header);
}

void QwkToss::PostEmail(const QwkReply& reply) {
  const bool any_name = session_.Passes(session_.setup.Get(SetupRec::EmailAnyNameAcs));
  MsgHeaderRec header;
  header.SetSender(QwkEmailSender(session_.host_user, session_.setup.Get(SetupRec::EmailNameMode),
                                  any_name, reply.from));
  const std::string to = PreparedText(reply.to);
  const int user = LookupUserByName(session_.drives, session_.host_config, to);
  // The upper bound guards the cast below: 65537 would otherwise become user 1 and the mail would
  // go to the wrong mailbox.
  if (user <= 0 || user > 0xFFFF) {
    // Only the colour goes through WritePiped. The name comes from the packet, so WritePacketText
    // shows it and a "|" in it stays plain text.
    terminal_.WritePiped("|12");
    posting_.WritePacketText("Unable to find user " + Quoted(to) + "!\r\n");
    session_.Log(kPostLog, " Unable to find user " + Quoted(to) + "!");
    posting_.PauseAfterRefusal();
    return;
  }
  const auto user_number = static_cast<uint16_t>(user);
  header.Set(MsgHeaderRec::InRecipient(MsgPartyRec::UserNumber), user_number);
  DupeRec fingerprint;
  // E-mail is fingerprinted under conference 0, apart from the same text posted in a base.
  if (!Complete(reply, 0, &header, &fingerprint)) return;
  posting_.BeginPost(FilesOfEmail(session_.host_config), header, fingerprint);
  const MsgHost host = posting_.Host();
  const PostedMessage posted = AppendEmail(host, Message(header, reply));
  posting_.EndPost();
  // Booked at once: the row shown next may find the carrier gone.
  BumpWaitingMail(session_.drives, session_.host_config, user_number);
  ++posting_.counts().emails;
  // Feedback is counted in addition to the e-mail, not instead of it.
  if (user_number == 1) ++posting_.counts().feedback;
  posting_.LogPosted(posted, session_.host_config.EmailStem());
  posting_.ShowRow(session_.host_config.EmailStem(), posted.header);
}

// A message about the whole packet, which the caller gets time to read.
void ShowAndLog(Session& session, std::string_view shown, char marker, std::string_view logged) {
  session.terminal->WritePiped(shown);
  // Logged before the key is awaited, so the line is written even if the visit ends during the
  // pause.
  session.Log(marker, logged);
  if (!session.state.AutoUpload) session.terminal->PauseKey();
}

}  // namespace

// The parts are joined as they are, so NodeWorkDir must end with its separator.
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
  // Idle watching is off while the packet is tossed. The early exits below resume it before they
  // show their message, so the wait for a key is watched again.
  terminal.SuspendIdle();
  const std::string name = QwkReplyFileName(session);
  platform::File file;
  // Never through a link, nor from a fifo: a name that is no plain file is
  // no reply file.
  const int error = file.Open(session.drives, name, platform::OpenMode::kReadPlainFile);
  // These are the DOS codes for file not found, path not found and access denied. They count as
  // the caller's mistake; any other error goes to CheckDos.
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
  // Reached only when the reader found a reply, so the "Tossing" line never appears for an empty
  // packet.
  QwkToss(session).Run(reader);
  terminal.ResumeIdle();
}

}  // namespace ks

/*
 * Turns the unpacked packet in the node's work directory into posted messages, then applies its
 * offline configuration. TossBlueWaveReply opens the reply list, TossReplyList lets UplReader
 * judge it, and BlueWaveToss walks the replies inside ReplyPosting::RunToss. For a reply, TargetOf
 * reads the text file and picks the destination, Handle checks the caller's rights, and a Post
 * method builds the header, lets Complete add the shared fields and test for a duplicate, then
 * appends between BeginPost and EndPost. The text passes from TargetOf to Complete in text_, so
 * those two must run in that order.
 */
#include "door/bluewave/bw_reply_toss.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/doorfiles/dupe_rec.h"
#include "common/host/host_lookup.h"
#include "common/host/msg_append.h"
#include "common/host/msg_base_list.h"
#include "common/host/msg_stored_line.h"
#include "common/host/msg_trailer.h"
#include "common/platform/directory.h"
#include "common/platform/file.h"
#include "common/util/date_time.h"
#include "common/util/failure.h"
#include "common/util/text.h"
#include "door/bluewave/bw_offline_config.h"
#include "door/bluewave/bw_pdq_rec.h"
#include "door/bluewave/bw_reply_text.h"
#include "door/bluewave/bw_upl_reader.h"
#include "door/bluewave/bw_upl_rec.h"
#include "door/qwk/qwk_reply_sender.h"
#include "door/qwk/reply_file_source.h"
#include "door/qwk/reply_posting.h"

namespace ks {

namespace {

constexpr char kPostLog = '+';
constexpr char kErrorLog = '!';
constexpr char kCallerLog = '?';

// Bits of NetFlags a netmail gets from NetmailDefaultAttrs.
constexpr uint16_t kDefaultNetFlags = 0x0001 | 0x0002 | 0x0080 | 0x0100 | 0x0200;
// A netmail option asked for in NetmailAttr, the NetmailAcs entry that
// grants it, and the NetFlags bit it sets. File attach (0010h) and 1000h
// are never granted.
struct NetmailOption {
  uint16_t asked;
  int entry;
  uint16_t granted;
};
// An option can set a different bit from the one asked for: 0x0400 sets 0x0002, the same bit as
// option 0x0002, but is granted by entry 4 instead of entry 0.
constexpr NetmailOption kNetmailOptions[] = {
    {0x0002, 0, 0x0002}, {0x0080, 2, 0x0080}, {0x0200, 3, 0x0200},
    {0x0400, 4, 0x0002}, {0x0800, 5, 0x0800}, {0x8000, 7, 0x8000},
};

// Where a reply goes.
enum class Target { kBase, kEmail, kNetmail, kBadName, kNoNumber };

// A file of the packet read as a plain file of the work directory, at most
// `limit` bytes; none when it is missing or no plain file. `*size` is its
// whole size.
std::optional<std::string> ReadPacketFile(const Session& session, const std::string& name,
                                          size_t limit, uint64_t* size = nullptr) {
  platform::File file;
  const int error = file.Open(session.drives, name, platform::OpenMode::kReadPlainFile);
  // DOS errors 2 (file not found), 3 (path not found) and 5 (access denied) mean there is nothing
  // to read, which callers handle as a normal case. Other errors go to CheckDos.
  if (error == 2 || error == 3 || error == 5) return std::nullopt;
  CheckDos(error);
  uint64_t whole = 0;
  CheckDos(file.Size(&whole));
  // The buffer is sized by the smaller of file size and limit, so a huge file costs no more memory
  // than the limit; the rest of it is not read.
  std::string bytes(static_cast<size_t>(std::min<uint64_t>(whole, limit)), '\0');
  CheckDos(file.ReadExactly(0, bytes.data(), bytes.size()));
  CheckDos(file.Close());
  // Set only on success: when the function returns none, the caller's variable keeps its former
  // value.
  if (size != nullptr) *size = whole;
  return bytes;
}

// State of one toss of one reply list. The session and the reader are held by reference and must
// outlive it; stems_ is filled once, while text_ and text_size_ belong to the reply in hand.
class BlueWaveToss {
 public:
  BlueWaveToss(Session& session, UplReader& reader)
      : session_(session), terminal_(*session.terminal), reader_(reader), posting_(session) {}

  void Run();

 private:
  bool TossAll();
  // The MBASES.DAT record of each upper-cased FileStem (the first of a
  // stem), read once per toss.
  void IndexStems();
  void Handle(const UplReply& reply);
  // Where the reply goes; for kBase `*r` and `*base` are the base's.
  Target TargetOf(const UplReply& reply, uint64_t* r, MsgBaseRec* base);
  void PostIntoBase(const UplReply& reply, uint64_t r, MsgBaseRec base);
  void PostEmail(const UplReply& reply);
  void PostNetmail(const UplReply& reply);
  // Fills recipient, subject and date, loads the text and checks for a
  // duplicate; false when the reply is not to be posted.
  bool Complete(const UplReply& reply, MsgHeaderRec* header, NewMessage* message,
                DupeRec* fingerprint);
  void Refuse(std::string_view logged);
  void Posted(const PostedMessage& posted, std::string_view shown_stem, std::string_view log_stem);

  Session& session_;
  Terminal& terminal_;
  UplReader& reader_;
  std::map<std::string, uint64_t> stems_;
  ReplyPosting posting_;
  std::optional<std::string> text_;  // the reply's text file, as read
  // Kept after text_ is released, because Posted compares it with the read limit once the message
  // is stored.
  uint64_t text_size_ = 0;           // its whole size
};

void BlueWaveToss::Run() {
  posting_.RunToss(
      " Tossing your BLUE WAVE reply packet into the message bases:" + RepeatChar(' ', 19), [&] {
        // A list can pass the reader's check and still hold no whole record; the banner is then
        // followed by this notice instead of replies.
        if (reader_.ReplyCount() > 0) return TossAll();
        terminal_.WritePiped("|03<no messages found in packet>\r\n");
        return true;
      });
}

void BlueWaveToss::IndexStems() {
  MsgBaseRec base = session_.message_bases.NewRecord();
  const uint64_t count = CountMessageBases(session_.message_bases);
  for (uint64_t r = 0; r < count; ++r) {
    ReadMessageBase(session_.message_bases, r, &base);
    // The key is upper-cased to match the upper-cased tag in TargetOf. emplace leaves an existing
    // key alone, so of two bases with the same stem the lower record number stays.
    stems_.emplace(UpperCase(base.Get(MsgBaseRec::FileStem)), r);
  }
}

bool BlueWaveToss::TossAll() {
  IndexStems();
  for (uint64_t i = 0; i < reader_.ReplyCount(); ++i) {
    // The first reply is handled without this check; it runs between replies, so a reply once
    // begun is finished before the toss can stop.
    if (i > 0 && !terminal_.KeepTimeAndCarrier()) {
      session_.Log(kCallerLog,
                   " Time limit reached; the rest of the Blue Wave reply list (from "
                   "reply " +
                       std::to_string(i + 1) + ") is not tossed");
      return false;
    }
    // The reply is fetched from the reader one at a time, as its turn comes.
    Handle(reader_.Reply(i));
  }
  return true;
}

void BlueWaveToss::Handle(const UplReply& reply) {
  if (reply.Inactive()) {
    session_.Log(kPostLog,
                 " Inactive reply " + Quoted(LoggableText(reply.subject)) + " passed over");
    return;
  }
  uint64_t r = 0;
  MsgBaseRec base = session_.message_bases.NewRecord();
  // TargetOf runs before the rights checks, so a missing text file is reported as such even when
  // the caller could not have posted there.
  switch (TargetOf(reply, &r, &base)) {
    // TargetOf has already told the caller and the log.
    case Target::kBadName:
      break;
    case Target::kNoNumber:
      terminal_.SetColor(12);
      terminal_.WriteText("Error in message header.\r\n\r\n");
      session_.Log(kPostLog, " Reply with the text file " + Quoted(reply.text_file_name) +
                                 " names no message base; passed over");
      break;
    case Target::kBase:
      // UINT64_MAX stands for "no such base". It has to be tested first, since base then holds no
      // record that rights could be checked against.
      if (r == UINT64_MAX) {
        Refuse(" Reply to an unknown message base (tag " + Quoted(LoggableText(reply.echo_tag)) +
               ") passed over");
      } else if (!MayPostInBase(session_, base)) {
        Refuse(" Reply to base " + Quoted(base.Get(MsgBaseRec::FileStem)) +
               " refused: no right to post");
      } else {
        PostIntoBase(reply, r, base);
      }
      break;
    case Target::kEmail:
      if (MaySendEmail(session_)) {
        PostEmail(reply);
      } else {
        Refuse(" E-mail to " + Quoted(reply.to) + " refused: no right to send e-mail");
      }
      break;
    case Target::kNetmail: {
      // Both must hold: the configured condition passes and the user's kNoEmail flag is clear.
      const bool may =
          session_.Passes(session_.host_config.Get(HostConfigRec::NetmailPostCondition)) &&
          (session_.host_user.Get(HostUserRec::Flags1) & HostUserRec::kNoEmail) == 0;
      if (may) {
        PostNetmail(reply);
      } else {
        Refuse(" Netmail to " + Quoted(reply.to) + " refused: no right to send netmail");
      }
      break;
    }
  }
}

// Decides in a fixed order: text file, then tag, then the number in the file name. As a side
// effect it leaves the file's bytes in text_ and their full length in text_size_ for Complete and
// Posted.
Target BlueWaveToss::TargetOf(const UplReply& reply, uint64_t* r, MsgBaseRec* base) {
  const std::string& name = reply.text_file_name;
  // Opened only under a plain name, and only as a regular file: the bytes
  // are read here, once.
  text_.reset();
  if (PlainTextFileName(name)) {
    text_ =
        ReadPacketFile(session_, session_.state.NodeWorkDir + name, kReplyTextReadMax, &text_size_);
  }
  // No text means no destination, so the tag is not even looked at.
  if (!text_) {
    terminal_.SetColor(12);
    terminal_.WriteText("Error, message text \"" + LoggableText(name) +
                        "\" doesn't exist.\r\n\r\n");
    session_.Log(kErrorLog, " Message text " + Quoted(LoggableText(name)) + " of reply " +
                                std::to_string(reply.index + 1) +
                                (PlainTextFileName(name) ? " is missing or no plain file"
                                                         : " refused: not a plain file name"));
    return Target::kBadName;
  }
  const std::string tag = UpperCase(reply.echo_tag);
  if (tag == "EMAIL") return Target::kEmail;
  if (tag == "NETMAIL") return Target::kNetmail;
  MsgBaseFile& bases = session_.message_bases;
  // An empty tag is kept out of the lookup, because a base with an empty FileStem would be indexed
  // under the empty string and would catch it.
  if (const auto named = stems_.find(tag); !tag.empty() && named != stems_.end()) {
    *r = named->second;
    // The index holds only record numbers, since a post earlier in the same toss can have changed
    // the record on disk, for instance by setting its new-posts flag.
    ReadMessageBase(bases, *r, base);  // as it is now
    return Target::kBase;
  }
  // The tag names nothing: the number of the file name decides.
  if (name.starts_with("0.") || name.starts_with("1.")) return Target::kEmail;
  // Without a "." find returns npos and the whole name is taken as the number.
  const std::string_view number = std::string_view(name).substr(0, name.find('.'));
  uint32_t area = 0;
  // A name starting with "." is area 0, which is no base.
  for (char c : number) {
    if (c < '0' || c > '9') return Target::kNoNumber;
    // Cannot overflow: area is at most 0x10000 before the multiplication, because the check below
    // leaves the loop as soon as it is larger. Characters after that point are not examined, so
    // "99999X.MSG" counts as an unknown base, not as a name without a number.
    area = area * 10 + static_cast<uint32_t>(c - '0');
    if (area > 0x10000) break;
  }
  // Areas are one above BaseNumber: "00002.MSG" gives area 2 and BaseNumber 1. The highest area,
  // 0x10000, gives 65535, the largest value the 16-bit cast below can hold.
  if (area == 0 || area > 0x10000) {
    *r = UINT64_MAX;
    return Target::kBase;
  }
  const std::optional<uint64_t> found =
      FindBaseByNumber(bases, static_cast<uint16_t>(area - 1), base);
  *r = found.value_or(UINT64_MAX);
  return Target::kBase;
}

// The caller sees the same words whatever the cause; the real reason goes to the log alone.
void BlueWaveToss::Refuse(std::string_view logged) {
  terminal_.SetColor(12);
  terminal_.WriteText("Unknown message base.\r\n\r\n");
  session_.Log(kPostLog, logged);
  posting_.PauseAfterRefusal();
}

// Fills what the three kinds of post have in common. Callers set the sender and their own fields
// first, because the fingerprint is made from the header as it stands here, and they must stop
// before BeginPost when this returns false. The header is not copied into the message; callers do
// that afterwards.
bool BlueWaveToss::Complete(const UplReply& reply, MsgHeaderRec* header, NewMessage* message,
                            DupeRec* fingerprint) {
  using H = MsgHeaderRec;
  header->Set(H::InRecipient(MsgPartyRec::ShownName), reply.to);
  header->Set(H::InRecipient(MsgPartyRec::RealName), reply.to);
  header->Set(H::InRecipient(MsgPartyRec::LogonName), reply.to);
  header->Set(H::Subject, reply.subject);
  const SecondsAndWeekday now = NowSecondsAndWeekday(session_.clock);
  header->Set(H::PostedAt, now.seconds);
  header->Set(H::WeekDay, static_cast<uint8_t>(now.weekday));

  message->lines = SplitReplyText(text_.value_or(std::string()));
  // The split lines replace the raw bytes, which are released before the message is built further.
  text_.reset();
  message->signature = SignatureLine(reader_.reader_tear());
  std::string text_block;
  // The fingerprint covers the text lines without the signature, which is held apart in
  // message->signature.
  for (const std::string& line : message->lines) AppendStoredLine(&text_block, line);
  // Without a date of its own the reply is known again only within the
  // second of its toss.
  const int32_t written_at = reply.written_at != 0 ? reply.written_at : now.seconds;
  *fingerprint = BlueWaveDupeRec(*header, reply.echo_tag, written_at, text_block);
  return posting_.CheckNew(*fingerprint);
}

void BlueWaveToss::Posted(const PostedMessage& posted, std::string_view shown_stem,
                          std::string_view log_stem) {
  posting_.LogPosted(posted, log_stem);
  // Text can be lost at the read limit or while it is stored. This line reports the first case
  // only if the append did not report a cut itself.
  if (text_size_ > kReplyTextReadMax && !posted.text_cut)
    session_.Log(kPostLog, " Message text too long; its end was left out");
  posting_.ShowRow(shown_stem, posted.header);
}

// The base is taken by value because AppendMessage receives a pointer to it; the caller's copy
// stays as it was.
void BlueWaveToss::PostIntoBase(const UplReply& reply, uint64_t r, MsgBaseRec base) {
  MsgHeaderRec header;
  header.SetSender(QwkBaseSender(session_.host_user, base, reply.from));
  // A private mark on a base that does not allow it is dropped and the reply is posted publicly,
  // not refused.
  if ((reply.message_attr & UplRec::kPrivate) != 0 && base.HasFlag(MsgBaseRec::kPrivateAllowed)) {
    header.Set(MsgHeaderRec::StatusBits, MsgHeaderRec::kPrivate);
  }
  NewMessage message;
  DupeRec fingerprint;
  // Nothing has been begun yet, so a duplicate can simply be left here.
  if (!Complete(reply, &header, &message, &fingerprint)) return;
  message.header = header;
  // BeginPost gets the files, header and fingerprint before the append touches the base, and
  // EndPost closes the step. Keep the append between them, and the count after them.
  posting_.BeginPost(FilesOfBase(session_.host_config, base), header, fingerprint);
  const PostedMessage posted =
      AppendMessage(posting_.Host(), session_.message_bases, r, &base, message);
  posting_.EndPost();
  ++posting_.counts().posts;
  const std::string stem = base.Get(MsgBaseRec::FileStem);
  Posted(posted, stem, stem);
}

void BlueWaveToss::PostEmail(const UplReply& reply) {
  const bool any_name = session_.Passes(session_.setup.Get(SetupRec::EmailAnyNameAcs));
  MsgHeaderRec header;
  header.SetSender(QwkEmailSender(session_.host_user, session_.setup.Get(SetupRec::EmailNameMode),
                                  any_name, reply.from));
  // The recipient is looked up before Complete, so mail to an unknown name is not tested as a
  // duplicate.
  const int user = LookupUserByName(session_.drives, session_.host_config, reply.to);
  // The header field for the user number has 16 bits; a result outside 1 to 65535 is handled as
  // not found.
  if (user <= 0 || user > 0xFFFF) {
    // The colour code is sent through WritePiped by itself, while the name, which comes from the
    // packet, goes through WritePacketText.
    terminal_.WritePiped("|12");
    posting_.WritePacketText("Unable to find user " + Quoted(reply.to) + "!\r\n");
    session_.Log(kPostLog, " Unable to find user " + Quoted(reply.to) + "!");
    posting_.PauseAfterRefusal();
    return;
  }
  const auto user_number = static_cast<uint16_t>(user);
  header.Set(MsgHeaderRec::InRecipient(MsgPartyRec::UserNumber), user_number);
  NewMessage message;
  DupeRec fingerprint;
  if (!Complete(reply, &header, &message, &fingerprint)) return;
  message.header = header;
  posting_.BeginPost(FilesOfEmail(session_.host_config), header, fingerprint);
  const PostedMessage posted = AppendEmail(posting_.Host(), message);
  posting_.EndPost();
  // Raised only once the mail is stored, so a duplicate or a refusal leaves the recipient's count
  // alone.
  BumpWaitingMail(session_.drives, session_.host_config, user_number);
  ++posting_.counts().emails;
  // Mail to user 1 counts twice, as e-mail and as feedback.
  if (user_number == 1) ++posting_.counts().feedback;
  Posted(posted, "EMAIL", session_.host_config.EmailStem());
}

// Netmail is stored in the e-mail files and told apart by the kNetmail status bit. The recipient
// is named by the address in the reply, so no user is looked up and no waiting mail is raised.
void BlueWaveToss::PostNetmail(const UplReply& reply) {
  using H = MsgHeaderRec;
  using P = MsgPartyRec;
  const bool any_name = session_.Passes(session_.setup.Get(SetupRec::NetmailAnyNameAcs));
  MsgHeaderRec header;
  header.SetSender(QwkEmailSender(session_.host_user, session_.setup.Get(SetupRec::NetmailNameMode),
                                  any_name, reply.from));
  header.Set(H::StatusBits, H::kNetmail);
  uint16_t flags = session_.setup.Get(SetupRec::NetmailDefaultAttrs) & kDefaultNetFlags;
  // Options only add bits; a refused one does not clear a default. With defaults 0x0381, asking
  // for 0x0400 gives 0x0383 if entry 4 passes and leaves 0x0381 if it does not.
  for (const NetmailOption& option : kNetmailOptions) {
    if ((reply.netmail_attr & option.asked) == 0) continue;
    if (session_.Passes(session_.setup.Get(SetupRec::NetmailAcs(option.entry))))
      flags |= option.granted;
  }
  header.Set(H::NetFlags, flags);
  header.Set(H::InRecipient(P::Zone), reply.dest_zone);
  header.Set(H::InRecipient(P::Net), reply.dest_net);
  header.Set(H::InRecipient(P::Node), reply.dest_node);
  header.Set(H::InRecipient(P::Point), reply.dest_point);
  // One address entry serves twice: it supplies the sender's address here and is handed to
  // AppendEmail below.
  const int aka = AkaForZone(session_.host_config, reply.dest_zone);
  // The order must match the part numbers of NetAddress: zone 0, net 1, node 2, point 3.
  const WordField sender_address[] = {P::Zone, P::Net, P::Node, P::Point};
  for (int part = 0; part < 4; ++part) {
    header.Set(H::InSender(sender_address[part]),
               session_.host_config.Get(HostConfigRec::NetAddress(aka, part)));
  }
  NewMessage message;
  DupeRec fingerprint;
  if (!Complete(reply, &header, &message, &fingerprint)) return;
  message.header = header;
  posting_.BeginPost(FilesOfEmail(session_.host_config), header, fingerprint);
  const PostedMessage posted = AppendEmail(posting_.Host(), message, aka);
  posting_.EndPost();
  ++posting_.counts().emails;
  Posted(posted, "NETMAIL", session_.host_config.EmailStem());
}

// A message about the whole reply list, which the caller gets time to read.
void ShowAndLog(Session& session, std::string_view shown, std::string_view logged) {
  session.terminal->WritePiped(shown);
  session.Log(kErrorLog, logged);
  if (!session.state.AutoUpload) session.terminal->PauseKey();
}

// Words the log reason for the checks that refuse a list; other results give an empty string.
std::string RefusalReason(const UplReader& reader) {
  const std::string length = std::to_string(reader.record_length());
  switch (reader.check()) {
    case UplCheck::kRecordTooShort:
      return "record length " + length + " is below " + std::to_string(UplRec::kReadEnd);
    case UplCheck::kRecordTooLong:
      return "record length " + length + " is above " + std::to_string(UplRec::kSize);
    case UplCheck::kPastEnd:
      return "its header length " + std::to_string(reader.header_length()) +
             " lies past the end of the file";
    default:
      return {};
  }
}

// The source reads from the file and the reader from the source, so both live here until the toss
// is over. The caller keeps the file and closes it.
void TossReplyList(Session& session, platform::File& file, const std::string& list_name) {
  ReplyFileSource source(file);
  UplReader reader(source);
  switch (reader.check()) {
    case UplCheck::kHeaderOnly:
      session.Log(kPostLog, " Blue Wave reply list " + list_name + " holds no replies");
      return;
    case UplCheck::kReplies:
      BlueWaveToss(session, reader).Run();
      return;
    default:
      ShowAndLog(session, kBadReplyListText,
                 " Blue Wave reply list " + list_name + " refused: " + RefusalReason(reader));
      return;
  }
}

}  // namespace

std::string BlueWaveReplyPart(const Session& session, std::string_view extension) {
  return session.state.NodeWorkDir + session.setup.Get(SetupRec::PacketId) + std::string(extension);
}

void TossBlueWaveReply(Session& session) {
  Terminal& terminal = *session.terminal;
  terminal.SuspendIdle();
  const std::string packet_id = session.setup.Get(SetupRec::PacketId);
  platform::File list;
  const int error = list.Open(session.drives, BlueWaveReplyPart(session, ".UPL"),
                              platform::OpenMode::kReadPlainFile);
  if (error == 0) {
    TossReplyList(session, list, packet_id + ".UPL");
    CheckDos(list.Close());
  } else if (error == 2 || error == 3 || error == 5) {
    session.Log(kPostLog, " Blue Wave reply packet holds no " + packet_id + ".UPL");
  } else {
    CheckDos(error);
  }
  // The limit is the header plus the largest number of area records, so bytes beyond those are not
  // read.
  const std::optional<std::string> pdq =
      ReadPacketFile(session, BlueWaveReplyPart(session, ".PDQ"),
                     PdqHeaderRec::kSize + kPdqAreasMax * PdqAreaRec::kSize);
  if (pdq) {
    if (const std::optional<OfflineConfig> config = ReadOfflineConfig(*pdq)) {
      ApplyOfflineConfig(session, *config);
    } else {
      session.Log(kErrorLog, " Offline configuration " + packet_id + ".PDQ is too short; ignored");
    }
  }
  terminal.ResumeIdle();
}

}  // namespace ks

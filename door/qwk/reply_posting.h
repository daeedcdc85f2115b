// What the tossers of both packet formats share around each post: the
// caller's rights, the duplicate database with the toss journal, the base
// files kept open across the toss, the counts booked once at the end, and
// the banner and the line shown per reply.
//
// The order of a post is always: CheckNew (the fingerprint is held in
// DUPES.KS's lock), BeginPost (the post is journalled), the append, EndPost
// (the fingerprint is recorded and the journal entry dropped). A toss that
// stops between the append and EndPost leaves its journal entry, whose
// fingerprint the next toss on any node records first (RecoverStoppedTosses).
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "common/doorfiles/dupe_database.h"
#include "common/doorfiles/dupe_rec.h"
#include "common/doorfiles/toss_journal.h"
#include "common/host/host_update.h"
#include "common/host/msg_append.h"
#include "common/host/msg_files.h"
#include "common/host/open_bases.h"
#include "door/session/session.h"

namespace ks {

// The banner above a toss's table: `title` is the text of its middle row,
// between "|17|11" and "|16\r\n".
void ShowTossBanner(Terminal& terminal, std::string_view title);

// "\"" + text + "\"".
std::string Quoted(std::string_view text);

// A post into `base` needs its ReadCondition and PostCondition and
// restriction P clear.
bool MayPostInBase(Session& session, const MsgBaseRec& base);
// E-mail needs EmailPostCondition of RENEGADE.DAT and restriction E clear.
bool MaySendEmail(Session& session);

class ReplyPosting {
 public:
  explicit ReplyPosting(Session& session);

  // A whole toss: the inactivity limit off; stopped tosses recovered; the
  // banner of `title` (ShowTossBanner); `replies`, which posts and answers
  // false when the caller's time ran out before the end; the files closed
  // and a line end; the counts booked, also when the visit ends inside
  // (ProgramEnd passes on after them); the time-limit end when the time
  // ran out; the limit on again and a key unless the upload is automatic.
  void RunToss(std::string_view title, const std::function<bool()>& replies);

  // Opens the node's journal and records the fingerprints of posts that a
  // toss which stopped (on any node) made without them; each is logged
  // (kind "!").
  void RecoverStoppedTosses();
  // True when `fingerprint` is new: it is held until EndPost. A duplicate is
  // shown ("|12Skipping duplicate message.") and logged (kind "+").
  bool CheckNew(const DupeRec& fingerprint);
  // Journals the post of `header` into `files` before it is made.
  void BeginPost(const MsgBaseFiles& files, const MsgHeaderRec& header, const DupeRec& fingerprint);
  // The post and its fingerprint are made.
  void EndPost();
  // What the appends need; the base files stay open until Close.
  MsgHost Host();
  // Closes the base files, the journal and DUPES.KS.
  void Close();

  PostedCounts& counts() { return counts_; }
  // The counts into USERS.DAT, HISTORY.DAT and RENEGADE.DAT, once; sets
  // MessagesPosted when anything was posted.
  void BookCounts();

  // The second's pause after a refusal, for the first five of a toss; later
  // ones are shown without it, so a packet of refusals cannot hold the node.
  void PauseAfterRefusal();
  // "|12Unknown message base." and the pause.
  void ShowUnknownBase();
  // Logs (kind "+") the post, and a cut text.
  void LogPosted(const PostedMessage& posted, std::string_view stem);
  // The row of a post: stem, sender, recipient, subject in their columns.
  void ShowRow(std::string_view stem, const MsgHeaderRec& header);
  // Text from the packet: written as it is, never read for colour codes.
  void WritePacketText(std::string_view text) { terminal_.WriteText(text); }

 private:
  Session& session_;
  Terminal& terminal_;
  DupeDatabase dupes_;
  TossJournal journal_;   // the post in flight, for a toss that stops
  OpenBases open_bases_;  // each base's files, opened once per toss
  PostedCounts counts_;
  bool booked_ = false;
  int paused_refusals_ = 0;
};

}  // namespace ks

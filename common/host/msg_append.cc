/*
 * Builds the stored bytes of one post and appends them, then its header, to a text file and its
 * header file. AppendMessage and AppendEmail choose the files and the tear and origin lines and
 * hand both to AppendToFiles, which adds the signature, composes the text and uses either files
 * the session keeps open or ones opened for this post. WriteMessage then makes both appends under
 * locks and fills in the header's text position from where the text landed.
 */
#include "common/host/msg_append.h"

#include <limits>
#include <string_view>
#include <utility>

#include "common/host/msg_base_list.h"
#include "common/host/msg_files.h"
#include "common/host/msg_stored_line.h"
#include "common/host/msg_trailer.h"
#include "common/host/open_bases.h"
#include "common/platform/file.h"
#include "common/util/failure.h"
#include "common/util/record_append.h"

namespace ks {

namespace {

constexpr size_t kMaxTextLength = std::numeric_limits<uint16_t>::max();

struct ComposedText {
  std::string bytes;
  bool cut = false;
};

// The stored text: the own lines as far as they fit beside the trailer,
// then the trailer lines.
ComposedText Compose(const std::vector<std::string>& lines,
                     const std::vector<std::string>& trailer) {
  // The trailer is measured first, so its room is set aside before any own line is taken.
  size_t trailer_size = 0;
  for (const std::string& line : trailer) trailer_size += StoredSize(line);
  ComposedText text;
  for (const std::string& line : lines) {
    // Stops at the first line that does not fit, even if a later one would, so what is kept is an
    // unbroken beginning. A 100-byte trailer leaves 65435 bytes for own lines.
    if (text.bytes.size() + StoredSize(line) + trailer_size > kMaxTextLength) {
      text.cut = true;
      break;
    }
    AppendStoredLine(&text.bytes, line);
  }
  for (const std::string& line : trailer) AppendStoredLine(&text.bytes, line);
  return text;
}

// The text's bytes and the header go out under the locks of the two files;
// see the header comment for what a failure leaves.
PostedMessage WriteMessage(platform::File& text_file, RecordFile& headers, const ComposedText& text,
                           const NewMessage& message) {
  platform::FileLock text_lock;
  CheckDos(text_lock.Acquire(text_file));
  uint64_t landed = 0;
  CheckDos(AppendHeld(text_file, 1, text.bytes, PartialRecord::kComplete, &landed));
  // Cuts the text back once its header cannot be written, then fails.
  auto fail = [&](int error) {
    (void)text_file.Truncate(landed);
    RaiseFailure(error);
  };
  // TextStart is a signed 32-bit byte position: a text beyond it could not
  // be found again.
  if (landed >= static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) fail(101);

  PostedMessage posted;
  posted.header = message.header;
  // `landed` counts from 0 and TextStart from 1: offset 0 gives 1, and the largest offset let
  // through, 2147483646, gives 2147483647.
  posted.header.Set(MsgHeaderRec::TextStart, static_cast<int32_t>(landed + 1));
  posted.header.Set(MsgHeaderRec::TextLength, static_cast<uint16_t>(text.bytes.size()));
  posted.header.Set(MsgHeaderRec::NetDateText, "Local");
  posted.text_cut = text.cut;

  platform::FileLock header_lock;
  // From here on errors go through `fail`, because the text is already in the file and has to be
  // taken out again.
  if (int error = header_lock.Acquire(headers.file())) fail(error);
  std::string record(posted.header.view());
  record.resize(MsgHeaderRec::kSize, '\0');
  uint64_t start = 0;
  if (int error =
          AppendHeld(headers.file(), MsgHeaderRec::kSize, record, PartialRecord::kCut, &start)) {
    fail(error);
  }
  // The division is exact when whole records precede this one: a start of 2 * kSize gives index 2.
  posted.index = start / MsgHeaderRec::kSize;
  return posted;
}

PostedMessage AppendToFiles(const MsgHost& host, const MsgBaseFiles& files,
                            const NewMessage& message, std::vector<std::string> trailer) {
  // The trailer arrives with the tear and origin lines or empty, so inserting at the front gives
  // signature, tear, origin.
  if (message.signature) trailer.insert(trailer.begin(), *message.signature);
  const ComposedText text = Compose(message.lines, trailer);
  if (host.open_bases != nullptr) {
    OpenBaseFiles& open = host.open_bases->Of(files);
    return WriteMessage(open.text, open.headers, text, message);
  }
  platform::File dat;
  CheckDos(dat.Open(host.drives, files.text_file, platform::OpenMode::kOpenAlways));
  RecordFile headers(MsgHeaderRec::kSize);
  CheckDos(OpenHeaderFile(host.drives, files, HeaderAccess::kPost, &headers));
  PostedMessage posted = WriteMessage(dat, headers, text, message);
  CheckDos(dat.Close());
  CheckDos(headers.Close());
  return posted;
}

}  // namespace

PostedMessage AppendMessage(const MsgHost& host, MsgBaseFile& bases, uint64_t r, MsgBaseRec* base,
                            const NewMessage& message) {
  std::vector<std::string> trailer;
  if (base->IsNetworked() && base->HasFlag(MsgBaseRec::kAddOrigin)) {
    trailer.push_back(TearLine(host.tear_line));
    trailer.push_back(OriginLine(base->Get(MsgBaseRec::OriginText), host.config,
                                 base->Get(MsgBaseRec::AddressIndex)));
  }
  PostedMessage posted =
      AppendToFiles(host, FilesOfBase(host.config, *base), message, std::move(trailer));
  // A failed append raises before this line, so the flag is set only for a post that is in the
  // files.
  if (base->IsNetworked()) MarkHasNewPosts(bases, r, base);
  return posted;
}

PostedMessage AppendEmail(const MsgHost& host, const NewMessage& message,
                          std::optional<int> netmail_address) {
  std::vector<std::string> trailer;
  // Tests whether an address was given, not its value: index 0 gets both lines too.
  if (netmail_address) {
    trailer.push_back(TearLine(host.tear_line));
    trailer.push_back(OriginLine(host.config.Get(HostConfigRec::NetmailOriginText), host.config,
                                 *netmail_address));
  }
  return AppendToFiles(host, FilesOfEmail(host.config), message, std::move(trailer));
}

}  // namespace ks

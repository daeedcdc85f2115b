#include "door/qwk/qwk_stretch.h"

#include <algorithm>
#include <string_view>

#include "common/host/msg_header_rec.h"
#include "common/util/failure.h"
#include "door/scan/header_bytes.h"
#include "door/scan/scan_table.h"

namespace ks {

void BundleQwkStretch(const QwkStretchJob& job, QwkStretchScratch& scratch, QwkStretch& out) {
  out.messages.Clear();
  out.bundled.clear();
  out.headers_ended = false;

  const size_t wanted = job.selection.size() * MsgHeaderRec::kSize;
  scratch.header_bytes.resize(wanted);
  size_t got = 0;
  if (scratch.headers.OpenNative(job.header_path, platform::OpenMode::kRead) != 0 ||
      scratch.headers.ReadAt(uint64_t{job.first} * MsgHeaderRec::kSize, scratch.header_bytes.data(),
                             wanted, &got) != 0) {
    got = 0;
  }
  if (scratch.headers.is_open()) scratch.headers.Close();  // read only: nothing is lost
  const uint32_t count = static_cast<uint32_t>(got / MsgHeaderRec::kSize);
  out.headers_ended = count < job.selection.size();
  auto header_at = [&scratch](uint32_t i) {
    return HeaderBytes(std::string_view(scratch.header_bytes)
                           .substr(size_t{i} * MsgHeaderRec::kSize, MsgHeaderRec::kSize));
  };

  // The texts are read forward up to the end of the last one wanted.
  uint64_t reach = 0;
  bool any = false;
  for (uint32_t i = 0; i < count; ++i) {
    if (!IsBundled(static_cast<uint8_t>(job.selection[i]))) continue;
    any = true;
    const HeaderBytes header = header_at(i);
    reach =
        std::max<uint64_t>(reach, static_cast<uint64_t>(std::max<int64_t>(
                                      int64_t{header.TextStart()} - 1 + header.TextLength(), 0)));
  }
  if (!any) return;
  TextWindow& texts = scratch.texts;
  if (texts.Open({}, job.text_path) != 0) {
    // Gone since the writer opened it: the base ends here.
    out.headers_ended = true;
    return;
  }
  texts.SetReach(reach);
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t selection = static_cast<uint8_t>(job.selection[i]);
    if (!IsBundled(selection)) continue;
    const HeaderBytes header = header_at(i);
    const uint32_t index = job.first + i;
    out.bundled.push_back({index, out.messages.BeginMessage(), header.PostedAt(), selection});
    std::string_view text;
    CheckDos(texts.Read(header.TextStart(), header.TextLength(), &text));
    out.messages.AddStoredText(text);
    out.messages.EndMessage(
        &scratch.builder.Build(header, job.status, job.first_number + index, job.conference));
  }
  texts.Close();
}

}  // namespace ks

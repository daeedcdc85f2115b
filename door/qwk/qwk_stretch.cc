#include "door/qwk/qwk_stretch.h"

#include <algorithm>
#include <string_view>

#include "common/util/failure.h"
#include "door/scan/scan_table.h"

namespace ks {

void BundleQwkStretch(const QwkStretchJob& job, QwkStretchScratch& scratch, QwkStretch& out) {
  out.messages.Clear();
  out.bundled.clear();

  HeaderStretch& headers = scratch.headers;
  headers.Read(job.header_path, job.first, static_cast<uint32_t>(job.selection.size()));
  const uint32_t count = headers.count();
  out.headers_ended = headers.ended();

  // The texts are read forward up to the end of the last one wanted.
  uint64_t reach = 0;
  if (!BundledTextReach(headers, job.selection, &reach)) return;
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
    const HeaderBytes header = headers[i];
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

#include "door/bluewave/bw_stretch.h"

#include <algorithm>

#include "door/scan/scan_table.h"

namespace ks {

void BundleBwStretch(const BwStretchJob& job, BwStretchScratch& scratch, BwStretch& out) {
  out.bundled.clear();
  out.texts.clear();  // a string handed over before comes back empty
  out.headers_ended = false;
  if (job.selection.empty()) return;

  HeaderStretch& headers = scratch.headers;
  headers.Read(job.header_path, job.first, static_cast<uint32_t>(job.selection.size()));
  const uint32_t count = headers.count();
  out.headers_ended = headers.ended();

  // The texts are read forward up to the end of the last one wanted.
  uint64_t reach = 0;
  if (!BundledTextReach(headers, job.selection, &reach)) return;
  TextWindow& texts = scratch.texts;
  // A text file gone since the writer opened it gives texts of none.
  const bool texts_open = texts.Open({}, job.text_path) == 0;
  texts.SetReach(reach);
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t selection = static_cast<uint8_t>(job.selection[i]);
    if (!IsBundled(selection)) continue;
    const HeaderBytes header = headers[i];
    const uint32_t index = job.first + i;
    const size_t m = out.bundled.size();
    if (out.records.size() <= m) out.records.resize(m + 1);
    FtiRec& rec = out.records[m];
    FillFtiRec(header, job.date_kind, &rec);
    rec.Set(FtiRec::MsgNumber, static_cast<uint16_t>(job.first_number + index));
    std::string_view text;
    // A text that cannot be read goes in as none.
    if (!texts_open || texts.Read(header.TextStart(), header.TextLength(), &text) != 0) text = {};
    const size_t start = out.texts.size();
    out.texts.resize(start + text.size());
    const size_t length = PacketText(text, out.texts.data() + start);
    out.texts.resize(start + length);
    out.bundled.push_back({index, header.PostedAt(), selection, start, length});
  }
  texts.Close();
}

}  // namespace ks

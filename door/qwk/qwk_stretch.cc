/*
 * Turns a run of message headers into QWK message blocks, and opens a base along with its first
 * run. OpenQwkBase passes its two open files on to BundleQwkStretch; later stretches open the
 * paths themselves. Results go into `out` and buffers stay in `scratch`, so the writer can place
 * finished stretches in packet order.
 */
#include "door/qwk/qwk_stretch.h"

#include <algorithm>
#include <string_view>

#include "common/doorfiles/host_scan_file.h"
#include "common/util/failure.h"
#include "door/scan/scan_table.h"

namespace ks {

void BundleQwkStretch(QwkStretchJob& job, QwkStretchScratch& scratch, QwkStretch& out) {
  out.messages.Clear();
  out.bundled.clear();

  HeaderStretch& headers = scratch.headers;
  const uint32_t wanted = static_cast<uint32_t>(job.selection.size());
  if (job.header_file.is_open()) {
    headers.Read(job.header_file, job.first, wanted);
    job.header_file.Close();  // read only: nothing is lost
  } else {
    headers.Read(job.header_path, job.first, wanted);
  }
  const uint32_t count = headers.count();
  // Set before the early return below, so a short header file ends the base even when nothing here
  // is bundled.
  out.headers_ended = headers.ended();

  // The texts are read forward up to the end of the last one wanted.
  uint64_t reach = 0;
  TextWindow& texts = scratch.texts;
  if (!BundledTextReach(headers, job.selection, &reach)) {
    job.text_file = platform::File();
    return;
  }
  if (job.text_file.is_open()) {
    texts.Open(std::move(job.text_file));
  } else if (texts.Open({}, job.text_path) != 0) {
    // Gone since the writer opened it: the base ends here.
    out.headers_ended = true;
    return;
  }
  texts.SetReach(reach);
  // Bounded by the headers read, which may be fewer than the selection bytes.
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t selection = static_cast<uint8_t>(job.selection[i]);
    if (!IsBundled(selection)) continue;
    const HeaderBytes header = headers[i];
    const uint32_t index = job.first + i;
    // The entry keeps the block its message begins at, so BeginMessage comes before the text is
    // added. With first 512 and i 3, index is 515 and, for first_number 1, the message number 516.
    out.bundled.push_back({index, out.messages.BeginMessage(), header.PostedAt(), selection});
    std::string_view text;
    CheckDos(texts.Read(header.TextStart(), header.TextLength(), &text));
    out.messages.AddStoredText(text);
    out.messages.EndMessage(
        &scratch.builder.Build(header, job.status, job.first_number + index, job.conference));
  }
  texts.Close();
}

void OpenQwkBase(QwkOpeningJob& job, QwkStretchScratch& scratch, QwkOpening& out) {
  out.failed = false;
  out.header_path.clear();
  out.text_path.clear();
  out.first.messages.Clear();
  out.first.bundled.clear();
  out.first.headers_ended = false;
  out.index = QwkIndexFile();
  out.index_error = 0;
  HostScanRec scan;
  QwkStretchJob& first = job.first;
  if ((job.scan_record &&
       ReadHostScanRecord(*job.drives, *job.config, job.base, job.user_number, &scan) != 0) ||
      first.header_file.Open(*job.drives, job.files.header_file, platform::OpenMode::kRead) != 0 ||
      first.text_file.Open(*job.drives, job.files.text_file, platform::OpenMode::kRead) != 0) {
    out.failed = true;
    // The header file may have opened before the text file failed.
    first.header_file = platform::File();
    return;
  }
  out.header_path = first.header_path = first.header_file.path();
  out.text_path = first.text_path = first.text_file.path();
  // An error is kept for Begin to raise when the base's turn comes.
  if (!job.index_name.empty()) out.index_error = out.index.Create(*job.drives, job.index_name);
  // `out.first` stays empty with headers_ended false, so later stretches are still made.
  if (!AnyBundled(first.selection)) {
    first.header_file = platform::File();
    first.text_file = platform::File();
    return;
  }
  BundleQwkStretch(first, scratch, out.first);
}

}  // namespace ks

#include "door/qwk/text_window.h"

#include <algorithm>

#include "door/scan/scan_table.h"

namespace ks {
namespace {

constexpr uint64_t kWindowSize = 1 << 20;
constexpr uint64_t kCapacityStep = 64 << 10;

}  // namespace

int TextWindow::Open(const platform::DriveMap& drives, std::string_view name) {
  Close();
  if (int error = file_.Open(drives, name, platform::OpenMode::kRead)) return error;
  size_ = file_.size_when_opened();
  return 0;
}

void TextWindow::Open(platform::File file) {
  Close();
  file_ = std::move(file);
  size_ = file_.size_when_opened();
}

void TextWindow::Close() {
  if (file_.is_open()) file_.Close();  // read only: nothing is lost
  size_ = 0;
  window_size_ = 0;
  window_start_ = 0;
  reach_ = UINT64_MAX;
}

int TextWindow::Read(const MsgHeaderRec& header, std::string_view* text) {
  return Read(header.Get(MsgHeaderRec::TextStart), header.Get(MsgHeaderRec::TextLength), text);
}

int TextWindow::Read(int32_t text_start, uint16_t text_length, std::string_view* text) {
  *text = {};
  const int64_t start = text_start;
  const uint64_t length = text_length;
  if (length == 0 || start < 1 || !file_.is_open()) return 0;
  const uint64_t offset = static_cast<uint64_t>(start - 1);
  if (offset + length > size_) {
    if (int error = file_.Size(&size_)) return error;
    if (offset + length > size_) return 0;
  }
  const uint64_t window_end = window_start_ + window_size_;
  if (offset < window_start_ || offset + length > window_end) {
    // Forward from the window: the next stretch of the file; anywhere else:
    // just this text.
    const bool forward = offset >= window_start_ && offset <= window_end + kWindowSize;
    const uint64_t end = std::min(size_, std::max(reach_, offset + length));
    const uint64_t wanted =
        forward ? std::max(length, std::min(kWindowSize, end - offset)) : length;
    if (wanted > capacity_) {
      // As large as needed, in whole steps: the texts of a small base take
      // less than the window, and a new buffer costs its pages.
      capacity_ = static_cast<size_t>((wanted + kCapacityStep - 1) / kCapacityStep * kCapacityStep);
      window_ = std::make_unique_for_overwrite<char[]>(capacity_);
    }
    size_t got = 0;
    int error = file_.ReadAt(offset, window_.get(), static_cast<size_t>(wanted), &got);
    window_size_ = error == 0 ? got : 0;
    window_start_ = offset;
    if (error != 0) return error;
    // Cut down meanwhile (the sysop packing the base): no text.
    if (got < length) return 0;
  }
  *text = std::string_view(window_.get() + (offset - window_start_), static_cast<size_t>(length));
  return 0;
}

bool BundledTextReach(const HeaderStretch& headers, std::string_view selection, uint64_t* reach) {
  *reach = 0;
  bool any = false;
  const uint32_t count = std::min<uint64_t>(headers.count(), selection.size());
  for (uint32_t i = 0; i < count; ++i) {
    if (!IsBundled(static_cast<uint8_t>(selection[i]))) continue;
    any = true;
    const HeaderBytes header = headers[i];
    *reach =
        std::max<uint64_t>(*reach, static_cast<uint64_t>(std::max<int64_t>(
                                       int64_t{header.TextStart()} - 1 + header.TextLength(), 0)));
  }
  return any;
}

}  // namespace ks

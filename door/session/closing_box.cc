/*
 * Builds the framed credits box as four lines of text with colour codes, deciphering its two
 * stored texts on each call. Drawing on the local screen uses the same lines, so every user of the
 * box shows the same content.
 */
#include "door/session/closing_box.h"

#include "common/util/local_writer.h"

namespace ks {

namespace {

// Used in turn, one byte per position; changing it requires both stored texts to be enciphered
// again.
constexpr unsigned char kKey[4] = {0x5A, 0x13, 0xC7, 0x2E};

// "Kovasend v1.00.wb2" and the line under it.
const std::vector<unsigned char> kTitle = {0x11, 0x7D, 0xB3, 0x4C, 0x2D, 0x73, 0xAF, 0x4D, 0x72,
                                           0x6C, 0xFC, 0x0B, 0x66, 0x2E, 0xE7, 0x56, 0x28, 0x30};
const std::vector<unsigned char> kSubtitle = {0x15, 0x74, 0xA3, 0x41, 0x37, 0x78, 0xA4, 0x09, 0x3F,
                                              0x7B, 0xA4, 0x49, 0x76, 0x7A, 0xA6, 0x4E, 0x38, 0x22,
                                              0xB3, 0x52, 0x3C, 0x26, 0x83, 0x5C, 0x2C, 0x6F, 0xBA,
                                              0x54, 0x22, 0x6B, 0xF9, 0x73, 0x38, 0x61};

// Centres `text` in a field of `width` characters.
std::string Centred(const std::string& text, size_t width) {
  // Longer text is cut to the width. With an odd remainder the extra blank goes right: 17
  // characters in 50 get 16 before and 17 after.
  if (text.size() >= width) return text.substr(0, width);
  size_t left = (width - text.size()) / 2;
  return std::string(left, ' ') + text + std::string(width - text.size() - left, ' ');
}

}  // namespace

// XOR undoes itself, so the same steps also encipher a text.
std::string Decipher(const std::vector<unsigned char>& stored) {
  std::string text;
  text.reserve(stored.size());
  for (size_t i = 0; i < stored.size(); ++i)
    text += static_cast<char>(stored[i] ^ kKey[i % 4] ^ (i & 0xFF));
  return text;
}

std::vector<std::string> ClosingBoxLines() {
  constexpr size_t kInner = 50;
  const std::string block(1, '\xDB');
  // The 4 extra columns are a block and a blank on either side; colour codes take up no columns.
  const std::string top = "|09" + std::string(kInner + 4, '\xDF');
  const std::string bottom = "|09" + std::string(kInner + 4, '\xDC');
  auto framed = [&](const std::string& text, const char* colour) {
    return "|09" + block + " " + colour + Centred(text, kInner) + " |09" + block;
  };
  return {top + "|07", framed(Decipher(kTitle), "|15") + "|07",
          framed(Decipher(kSubtitle), "|11") + "|07", bottom + "|07"};
}

void DrawClosingBox(LocalScreen& screen) {
  for (const std::string& line : ClosingBoxLines()) WriteLocal(screen, line + "\r\n");
  screen.SetAttribute(7);
}

}  // namespace ks

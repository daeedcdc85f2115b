// Byte work done sixteen bytes at a time on the paths the scan and the packet
// writers take for every message, through the compiler's vector extension;
// each routine has a plain twin that works a byte at a time and gives the
// same result. The plain ones serve where the compiler has no vector
// extension, or when KOVASEND_PLAIN_BYTES is defined; the tests hold each
// pair to each other. Callers use fast_bytes, the one of the two in use.
//
// The chunked routines read (and UpperAscii writes) whole chunks, past the
// end of their text: each says how far, and its callers make room.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace ks {

inline constexpr size_t kByteChunk = 16;

// `length` rounded up to whole chunks.
constexpr size_t ChunkedLength(size_t length) {
  return (length + kByteChunk - 1) / kByteChunk * kByteChunk;
}

namespace plain_bytes {

// The `length` bytes at `from`, ASCII letters upper-cased, into `out`.
inline void UpperAscii(const char* from, size_t length, char* out) {
  for (size_t i = 0; i < length; ++i) {
    const char c = from[i];
    out[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 0x20) : c;
  }
}

// Whether `part` occurs in `text`; an empty part never does.
inline bool Occurs(std::string_view part, std::string_view text) {
  return !part.empty() && text.find(part) != std::string_view::npos;
}

// `text` cut to 2 x kByteChunk characters, filled up with blanks to that
// width and, when `upper`, upper-cased (ASCII letters), into `out`.
inline void BlankFilled(std::string_view text, bool upper, char* out) {
  const size_t length = text.size() < 2 * kByteChunk ? text.size() : 2 * kByteChunk;
  if (upper) {
    UpperAscii(text.data(), length, out);
  } else {
    std::memcpy(out, text.data(), length);
  }
  std::memset(out + length, ' ', 2 * kByteChunk - length);
}

}  // namespace plain_bytes

#if defined(__GNUC__) && !defined(KOVASEND_PLAIN_BYTES)
#define KOVASEND_VECTOR_BYTES 1

namespace vector_bytes {

using Chunk = unsigned char __attribute__((vector_size(kByteChunk)));

inline Chunk LoadChunk(const char* p) {
  Chunk c;
  std::memcpy(&c, p, sizeof c);
  return c;
}

inline bool AnySet(Chunk c) {
  uint64_t halves[2];
  std::memcpy(halves, &c, sizeof halves);
  return (halves[0] | halves[1]) != 0;
}

inline Chunk UpperChunk(Chunk c) {
  const Chunk a = Chunk{} + static_cast<unsigned char>('a');
  const Chunk z = Chunk{} + static_cast<unsigned char>('z');
  const Chunk case_bit = Chunk{} + static_cast<unsigned char>(0x20);
  return c - ((c >= a) & (c <= z) & case_bit);
}

// As the plain one; reads and writes ChunkedLength(length) bytes.
inline void UpperAscii(const char* from, size_t length, char* out) {
  for (size_t i = 0; i < length; i += kByteChunk) {
    const Chunk c = UpperChunk(LoadChunk(from + i));
    std::memcpy(out + i, &c, sizeof c);
  }
}

// As the plain one; reads up to kByteChunk bytes past the end of `text`.
// Sixteen places are tested at once for the part's first two characters;
// only where both match is the rest compared.
inline bool Occurs(std::string_view part, std::string_view text) {
  if (part.empty() || part.size() > text.size()) return false;
  const size_t last = text.size() - part.size();
  if (part.size() == 1) return std::memchr(text.data(), part[0], last + 1) != nullptr;
  const Chunk first = Chunk{} + static_cast<unsigned char>(part[0]);
  const Chunk second = Chunk{} + static_cast<unsigned char>(part[1]);
  for (size_t i = 0; i <= last; i += kByteChunk) {
    const char* p = text.data() + i;
    if (!AnySet((LoadChunk(p) == first) & (LoadChunk(p + 1) == second))) continue;
    const size_t end = last < i + kByteChunk - 1 ? last : i + kByteChunk - 1;
    for (size_t k = i; k <= end; ++k) {
      if (text[k] == part[0] && text[k + 1] == part[1] &&
          std::memcmp(text.data() + k + 2, part.data() + 2, part.size() - 2) == 0)
        return true;
    }
  }
  return false;
}

// As the plain one; reads 2 x kByteChunk bytes from the start of `text`.
inline void BlankFilled(std::string_view text, bool upper, char* out) {
  static constexpr Chunk kPlaces[2] = {
      {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
      {16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31}};
  const size_t cut = text.size() < 2 * kByteChunk ? text.size() : 2 * kByteChunk;
  const Chunk length = Chunk{} + static_cast<unsigned char>(cut);
  const Chunk blank = Chunk{} + static_cast<unsigned char>(' ');
  for (size_t k = 0; k < 2; ++k) {
    Chunk c = LoadChunk(text.data() + k * kByteChunk);
    c = kPlaces[k] < length ? c : blank;
    if (upper) c = UpperChunk(c);
    std::memcpy(out + k * kByteChunk, &c, sizeof c);
  }
}

}  // namespace vector_bytes

namespace fast_bytes = vector_bytes;
#else
namespace fast_bytes = plain_bytes;
#endif

}  // namespace ks

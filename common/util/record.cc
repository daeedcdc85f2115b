/*
 * Reads and writes typed fields at given offsets of a byte buffer. Numbers are stored lowest byte
 * first, and the StrField and TextField strings follow a length byte. Field access goes through
 * Fits first: a Get that does not fit gives zero or an empty string, and such a Set changes
 * nothing. No method here changes the buffer's size after construction.
 */
#include "common/util/record.h"

#include <algorithm>
#include <cstring>

namespace ks {

// Bytes 34 12 (hex) give 0x1234, whatever the byte order of the machine.
uint16_t DecodeWord(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

uint32_t DecodeLong(const uint8_t* p) {
  // Each byte is widened before its shift, since a top byte of 0x80 or more shifted by 24 would
  // not fit a signed int.
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

void EncodeWord(uint8_t* p, uint16_t value) {
  p[0] = static_cast<uint8_t>(value);
  p[1] = static_cast<uint8_t>(value >> 8);
}

void EncodeLong(uint8_t* p, uint32_t value) {
  p[0] = static_cast<uint8_t>(value);
  p[1] = static_cast<uint8_t>(value >> 8);
  p[2] = static_cast<uint8_t>(value >> 16);
  p[3] = static_cast<uint8_t>(value >> 24);
}

Record::Record(size_t size) : bytes_(size, 0) {}

Record::Record(size_t size, std::string_view bytes) : bytes_(size, 0) { Assign(bytes); }

std::string_view Record::view() const {
  return {reinterpret_cast<const char*>(bytes_.data()), bytes_.size()};
}

void Record::Clear() { std::fill(bytes_.begin(), bytes_.end(), 0); }

void Record::Assign(std::string_view bytes) {
  // Clearing first leaves zeros, not old bytes, after a short input; a long one is cut at the
  // record's size.
  Clear();
  // An empty view may have no data at all, which memcpy must not be given.
  if (!bytes.empty()) std::memcpy(bytes_.data(), bytes.data(), std::min(bytes.size(), size()));
}

bool Record::Fits(size_t offset, size_t length) const {
  // Subtracts instead of adding offset and length, whose sum could wrap around. With size 10 and
  // offset 8, length 2 fits and 3 does not.
  return offset <= size() && length <= size() - offset;
}

uint8_t Record::Get(ByteField f) const { return Fits(f.offset, 1) ? bytes_[f.offset] : 0; }

int16_t Record::Get(IntField f) const {
  // The cast brings the sign back: bytes FF FF decode to 65535 and become -1.
  return Fits(f.offset, 2) ? static_cast<int16_t>(DecodeWord(&bytes_[f.offset])) : 0;
}

uint16_t Record::Get(WordField f) const {
  return Fits(f.offset, 2) ? DecodeWord(&bytes_[f.offset]) : 0;
}

int32_t Record::Get(LongField f) const {
  return Fits(f.offset, 4) ? static_cast<int32_t>(DecodeLong(&bytes_[f.offset])) : 0;
}

std::string Record::Get(StrField f) const {
  // The extra byte is the length byte in front of the text.
  if (!Fits(f.offset, f.capacity + 1)) return {};
  // A stored length above the capacity is cut, so the read never runs into the next field.
  size_t length = std::min<size_t>(bytes_[f.offset], f.capacity);
  return {reinterpret_cast<const char*>(&bytes_[f.offset + 1]), length};
}

std::string Record::Get(TextField f) const {
  if (!Fits(f.offset, 1)) return {};
  // This field has no capacity of its own and may run to the record's end: at offset 10 of 20
  // bytes, at most 9 characters.
  size_t length = std::min<size_t>(bytes_[f.offset], size() - f.offset - 1);
  return {reinterpret_cast<const char*>(&bytes_[f.offset + 1]), length};
}

std::string Record::Get(BytesField f) const {
  if (!Fits(f.offset, f.length)) return {};
  return {reinterpret_cast<const char*>(&bytes_[f.offset]), f.length};
}

int64_t NumberMin(NumberField f) {
  if (!f.is_signed) return 0;
  // For width 2 this is -32768; the 64-bit shift leaves room for width 4 as well.
  return -(int64_t{1} << (8 * f.width - 1));
}

int64_t NumberMax(NumberField f) {
  if (!f.is_signed) return (int64_t{1} << (8 * f.width)) - 1;
  return (int64_t{1} << (8 * f.width - 1)) - 1;
}

int64_t Record::Get(NumberField f) const {
  if (!Fits(f.offset, f.width)) return 0;
  const uint8_t* p = &bytes_[f.offset];
  switch (f.width) {
    case 1:
      return f.is_signed ? int64_t{static_cast<int8_t>(p[0])} : int64_t{p[0]};
    case 2:
      return f.is_signed ? int64_t{static_cast<int16_t>(DecodeWord(p))} : int64_t{DecodeWord(p)};
    case 4:
      return f.is_signed ? int64_t{static_cast<int32_t>(DecodeLong(p))} : int64_t{DecodeLong(p)};
    // A width other than 1, 2 or 4 reads as 0.
    default:
      return 0;
  }
}

void Record::Set(ByteField f, uint8_t value) {
  if (Fits(f.offset, 1)) bytes_[f.offset] = value;
}

void Record::Set(IntField f, int16_t value) {
  if (Fits(f.offset, 2)) EncodeWord(&bytes_[f.offset], static_cast<uint16_t>(value));
}

void Record::Set(WordField f, uint16_t value) {
  if (Fits(f.offset, 2)) EncodeWord(&bytes_[f.offset], value);
}

void Record::Set(LongField f, int32_t value) {
  if (Fits(f.offset, 4)) EncodeLong(&bytes_[f.offset], static_cast<uint32_t>(value));
}

void Record::Set(StrField f, std::string_view text) {
  if (!Fits(f.offset, f.capacity + 1)) return;
  // 255 is the most the length byte can hold.
  size_t length = std::min({text.size(), f.capacity, size_t{255}});
  bytes_[f.offset] = static_cast<uint8_t>(length);
  std::memcpy(&bytes_[f.offset + 1], text.data(), length);
  // Zeroes the unused capacity, so no tail of a longer earlier text stays: "AB" with capacity 5 is
  // stored as 2, A, B, 0, 0, 0.
  std::fill(bytes_.begin() + static_cast<std::ptrdiff_t>(f.offset + 1 + length),
            bytes_.begin() + static_cast<std::ptrdiff_t>(f.offset + 1 + f.capacity), 0);
}

void Record::Set(TextField f, std::string_view text) {
  if (!Fits(f.offset, 1)) return;
  // Cut at the record's end or at 255. Unlike a StrField, the bytes after the text keep their old
  // values.
  size_t length = std::min({text.size(), size() - f.offset - 1, size_t{255}});
  bytes_[f.offset] = static_cast<uint8_t>(length);
  std::memcpy(&bytes_[f.offset + 1], text.data(), length);
}

void Record::Set(NumberField f, int64_t value) {
  if (!Fits(f.offset, f.width)) return;
  // Out-of-range values go to the nearest limit and do not wrap: in an unsigned field of width 2,
  // 70000 is stored as 65535 and -1 as 0. The unsigned copy keeps a negative value's low bytes for
  // the encoders.
  const uint64_t bits = static_cast<uint64_t>(std::clamp(value, NumberMin(f), NumberMax(f)));
  uint8_t* p = &bytes_[f.offset];
  switch (f.width) {
    case 1:
      p[0] = static_cast<uint8_t>(bits);
      break;
    case 2:
      EncodeWord(p, static_cast<uint16_t>(bits));
      break;
    case 4:
      EncodeLong(p, static_cast<uint32_t>(bits));
      break;
    default:
      break;
  }
}

void Record::Set(BytesField f, std::string_view bytes) {
  if (!Fits(f.offset, f.length)) return;
  // Longer input is cut at the field's length; after shorter input the rest of the field stays as
  // it was.
  std::memcpy(&bytes_[f.offset], bytes.data(), std::min(bytes.size(), f.length));
}

}  // namespace ks

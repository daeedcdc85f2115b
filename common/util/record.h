// A record is the raw bytes of one fixed-size record of a data file.
//
// Every binary format of the system goes through this one mechanism: a
// record layout is a table of named field descriptors (offset and type), and
// the record reads and writes its fields at those offsets, little-endian, byte
// by byte. Bytes that no descriptor names are never touched, so fields that
// this program does not know survive a read-modify-write unchanged.
//
// Strings are length-prefixed: a string of N is one length byte and N
// character bytes. A length byte larger than N is clamped to N when read; a
// text written into the field is cut to N characters, and the bytes of the
// field behind it become zero, so no part of an earlier, longer text stays
// behind the new one. A field that would lie outside the record reads as zero
// or empty and is not written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ks {

struct ByteField {
  size_t offset;
};
struct IntField {  // 16-bit signed
  size_t offset;
};
struct WordField {  // 16-bit unsigned
  size_t offset;
};
struct LongField {  // 32-bit signed
  size_t offset;
};
struct StrField {  // length byte followed by `capacity` character bytes
  size_t offset;
  size_t capacity;
};
// A length-prefixed text whose capacity the program does not rely on: the
// length byte is honoured up to the end of the record.
struct TextField {
  size_t offset;
};
struct BytesField {  // raw bytes: character arrays, embedded records
  size_t offset;
  size_t length;
};
// A whole number of 1, 2 or 4 bytes, signed or not: for a field that one
// generation of a format keeps in 16 bits and another in 32. Written values
// are clamped to the field's range, so a count never wraps and never loses
// its high bits.
struct NumberField {
  size_t offset;
  uint8_t width;  // 1, 2 or 4
  bool is_signed;
};

// The offset of a field that a layout does not have: it lies outside every
// record, so it reads as zero or empty and is never written.
inline constexpr size_t kAbsent = static_cast<size_t>(-1);

// Little-endian encoding of the integer types, byte by byte.
uint16_t DecodeWord(const uint8_t* p);
uint32_t DecodeLong(const uint8_t* p);
void EncodeWord(uint8_t* p, uint16_t value);
void EncodeLong(uint8_t* p, uint32_t value);

class Record {
 public:
  explicit Record(size_t size);  // zero-filled
  // The first `size` bytes of `bytes`; missing bytes are zero.
  Record(size_t size, std::string_view bytes);

  size_t size() const { return bytes_.size(); }
  uint8_t* data() { return bytes_.data(); }
  const uint8_t* data() const { return bytes_.data(); }
  std::string_view view() const;

  void Clear();  // zero-fill
  // Replaces the contents with `bytes`, cut or zero-filled to the size.
  void Assign(std::string_view bytes);

  uint8_t Get(ByteField f) const;
  int16_t Get(IntField f) const;
  uint16_t Get(WordField f) const;
  int32_t Get(LongField f) const;
  std::string Get(StrField f) const;
  std::string Get(TextField f) const;
  std::string Get(BytesField f) const;
  int64_t Get(NumberField f) const;

  void Set(ByteField f, uint8_t value);
  void Set(IntField f, int16_t value);
  void Set(WordField f, uint16_t value);
  void Set(LongField f, int32_t value);
  // The length byte, the text, and zero bytes to the end of the field.
  void Set(StrField f, std::string_view text);
  // Writes the length byte and the text as far as the record reaches.
  void Set(TextField f, std::string_view text);
  // Copies `bytes` into the field, cut to its length; the rest of the field
  // is left as it was.
  void Set(BytesField f, std::string_view bytes);
  void Set(NumberField f, int64_t value);

  bool operator==(const Record& other) const = default;

 private:
  bool Fits(size_t offset, size_t length) const;
  std::vector<uint8_t> bytes_;
};

// The smallest and largest value a number field holds.
int64_t NumberMin(NumberField f);
int64_t NumberMax(NumberField f);

// Field `index` of an array of equal fields that starts at `first`. An absent
// field stays absent.
constexpr size_t OffsetAt(size_t first, size_t stride, size_t index) {
  return first == kAbsent ? kAbsent : first + stride * index;
}
constexpr StrField StrAt(StrField first, size_t stride, size_t index) {
  return {OffsetAt(first.offset, stride, index), first.capacity};
}
constexpr IntField IntAt(IntField first, size_t index) {
  return {OffsetAt(first.offset, 2, index)};
}
constexpr WordField WordAt(WordField first, size_t index) {
  return {OffsetAt(first.offset, 2, index)};
}
constexpr ByteField ByteAt(ByteField first, size_t index) {
  return {OffsetAt(first.offset, 1, index)};
}
constexpr NumberField NumberAt(NumberField first, size_t index) {
  return {OffsetAt(first.offset, first.width, index), first.width, first.is_signed};
}

}  // namespace ks

// Every field of SETUP.KS by name, in the record's order, and its value as
// text: the one vocabulary of `kssetup show`, `set` and `apply`.
//
// Names are the record's own (`MaxDupes`), with the index of a repeated
// field after a dot (`ReaderFile.1` to `.5`, `NetmailAcs.0` to `.9`,
// `LogCategory.0` to `.6`, `NetAddress.Zone`/`.Net`/`.Node`/`.Point`) and
// the slot's number in the archiver and protocol tables
// (`Archiver.3.Pack`, `Protocol.1.Receive`). Names are matched without
// regard to case. The reserved stretches are fields too, so that a record
// shown and applied back loses nothing.
//
// Value texts:
//   strings and access conditions  "text", with \" \\ and \xNN for a
//                                  control byte or one above 126
//   a slot's Key                   "Z", or "" for an empty slot (byte 0)
//   numbers                        decimal
//   reserved raw bytes             hex:0A1B...  (two digits a byte)
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/doorfiles/setup_rec.h"

namespace ks {

enum class SetupFieldKind {
  kText,       // string of `width`
  kDirectory,  // string of `width` ending in "\" or "/" (or empty)
  kAccess,     // string of 20, an access condition
  kKey,        // one character, 0 = none
  kByte,
  kInteger,  // 16-bit signed
  kWord,     // 16-bit unsigned
  kLong,     // 32-bit signed
  kRaw,      // `width` bytes
};

struct SetupField {
  std::string name;
  SetupFieldKind kind;
  size_t offset;
  size_t width;         // characters of a string, bytes of a raw field
  int64_t maximum = 0;  // a tighter upper bound for a number; 0 = its type's
};

// The fields in the record's order; together they cover all 5575 bytes.
const std::vector<SetupField>& SetupFields();
// The field of that name (any case), or null.
const SetupField* FindSetupField(std::string_view name);

// The field's value in `setup`, as `show` prints it.
std::string ShowSetupValue(const SetupRec& setup, const SetupField& field);

// Reads `text` as a value of `field` and stores it in `setup`. Returns an
// empty string, or the reason it does not fit (naming the field and its
// limit), in which case `setup` is unchanged.
std::string SetSetupValue(SetupRec* setup, const SetupField& field, std::string_view text);

}  // namespace ks

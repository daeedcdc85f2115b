/*
 * Keeps one table that describes the fields of the setup record, and turns a field's value into
 * text and back. BuildFields gives each field a name, a kind, an offset and, where needed, a width
 * or a maximum; showing and setting then switch on the kind and reach the record through the
 * offset. A new field therefore needs just an entry in the table, unless it brings a new kind.
 * Setting checks the text in full before it stores anything, so a refused value leaves the record
 * as it was.
 */
#include "kssetup/setup_fields.h"

#include <charconv>
#include <limits>

#include "common/util/text.h"

namespace ks {

namespace {

using Kind = SetupFieldKind;

// The capacity becomes the width, which is the most characters that SetSetupValue accepts for the
// field.
void AddText(std::vector<SetupField>* fields, std::string name, StrField f,
             Kind kind = Kind::kText) {
  fields->push_back({std::move(name), kind, f.offset, f.capacity});
}

// A maximum of 0 means that the kind's own upper limit holds.
void AddNumber(std::vector<SetupField>* fields, std::string name, Kind kind, size_t offset,
               int64_t maximum = 0) {
  fields->push_back({std::move(name), kind, offset, 0, maximum});
}

// For raw bytes the width is an exact count, not an upper limit.
void AddRaw(std::vector<SetupField>* fields, std::string name, BytesField f) {
  fields->push_back({std::move(name), Kind::kRaw, f.offset, f.length});
}

// One archiver or protocol slot at `base`; `pack` and `unpack` name its two
// command lines.
void AddSlot(std::vector<SetupField>* fields, const std::string& prefix, size_t base,
             const char* pack, const char* unpack) {
  // Moves a field's offset from the start of its slot to the start of the setup record.
  // ArchiverRec gives the offsets for protocol slots too, so both records must keep the same
  // layout.
  auto at = [base](StrField f) { return StrField{base + f.offset, f.capacity}; };
  // The width of 1 makes SetSetupValue refuse a key of two or more characters.
  fields->push_back({prefix + "Key", Kind::kKey, base + ArchiverRec::Key.offset, 1});
  AddText(fields, prefix + "Name", at(ArchiverRec::Name));
  AddText(fields, prefix + pack, at(ArchiverRec::PackCommand));
  AddText(fields, prefix + unpack, at(ArchiverRec::UnpackCommand));
  AddNumber(fields, prefix + "SuccessCode", Kind::kByte, base + ArchiverRec::SuccessCode.offset);
  AddRaw(fields, prefix + "Reserved",
         {base + ArchiverRec::Reserved141.offset, ArchiverRec::Reserved141.length});
}

// The kind chosen here decides the checks: kDirectory demands a separator at the end when a value
// is set, and kAccess makes `kssetup check` read the condition. The order of the entries is the
// order in which code that walks the table meets the fields.
std::vector<SetupField> BuildFields() {
  using S = SetupRec;
  std::vector<SetupField> f;
  AddText(&f, "RenegadePath", S::RenegadePath, Kind::kDirectory);
  AddText(&f, "DoorPath", S::DoorPath, Kind::kDirectory);
  AddText(&f, "TempPath", S::TempPath, Kind::kDirectory);
  AddText(&f, "MenuPath", S::MenuPath, Kind::kDirectory);
  AddText(&f, "LogFile", S::LogFile);
  AddText(&f, "LocalUploadPath", S::LocalUploadPath, Kind::kDirectory);
  AddText(&f, "LocalDownloadPath", S::LocalDownloadPath, Kind::kDirectory);
  AddText(&f, "ScanPath", S::ScanPath, Kind::kDirectory);
  AddText(&f, "NewFilesList", S::NewFilesList);
  for (int i = 1; i <= 5; ++i) AddText(&f, "ReaderFile." + std::to_string(i), S::ReaderFile(i));
  AddText(&f, "MainExpertPrompt", S::MainExpertPrompt);
  AddText(&f, "ConfigExpertPrompt", S::ConfigExpertPrompt);
  AddText(&f, "TearLine", S::TearLine);
  AddText(&f, "PacketId", S::PacketId);
  AddText(&f, "ReadAnyPrivateAcs", S::ReadAnyPrivateAcs, Kind::kAccess);
  AddText(&f, "QwkAcs", S::QwkAcs, Kind::kAccess);
  AddText(&f, "ForwardAcs", S::ForwardAcs, Kind::kAccess);
  AddText(&f, "ForcedAreaExemptAcs", S::ForcedAreaExemptAcs, Kind::kAccess);
  AddText(&f, "FileRequestAcs", S::FileRequestAcs, Kind::kAccess);
  AddNumber(&f, "InactivityMinutes", Kind::kByte, S::InactivityMinutes.offset);
  AddNumber(&f, "EmailNameMode", Kind::kByte, S::EmailNameMode.offset);
  AddNumber(&f, "NetmailNameMode", Kind::kByte, S::NetmailNameMode.offset);
  AddNumber(&f, "ForcePrivateMail", Kind::kByte, S::ForcePrivateMail.offset);
  AddNumber(&f, "ForcePrivateNetmail", Kind::kByte, S::ForcePrivateNetmail.offset);
  AddNumber(&f, "TimeoutAction", Kind::kByte, S::TimeoutAction.offset);
  AddNumber(&f, "DeleteLocalReplies", Kind::kByte, S::DeleteLocalReplies.offset);
  AddNumber(&f, "AllowHangup", Kind::kByte, S::AllowHangup.offset);
  AddNumber(&f, "AreaConfigMode", Kind::kByte, S::AreaConfigMode.offset);
  AddNumber(&f, "PublicPostCredit", Kind::kInteger, S::PublicPostCredit.offset);
  AddNumber(&f, "EmailCredit", Kind::kInteger, S::EmailCredit.offset);
  // The stored number may run from 0 to kSlots - 1, while the slot names in this table run from 1
  // to kSlots.
  AddNumber(&f, "NewUserProtocol", Kind::kByte, S::NewUserProtocol.offset, S::kSlots - 1);
  AddNumber(&f, "NewUserArchiver", Kind::kByte, S::NewUserArchiver.offset, S::kSlots - 1);
  AddNumber(&f, "MaxFileRequests", Kind::kByte, S::MaxFileRequests.offset);
  AddNumber(&f, "MaxPasswordTries", Kind::kByte, S::MaxPasswordTries.offset);
  AddNumber(&f, "SwapMode", Kind::kByte, S::SwapMode.offset);
  AddNumber(&f, "MaxPacketMessages", Kind::kLong, S::MaxPacketMessages.offset);
  // Reserved bytes have entries as well, so they can be shown and set like the other fields.
  AddRaw(&f, "Reserved1267", S::Reserved1267);
  AddNumber(&f, "MaxAreaMessages", Kind::kLong, S::MaxAreaMessages.offset);
  AddRaw(&f, "Reserved1275", S::Reserved1275);
  AddNumber(&f, "MaxDupes", Kind::kInteger, S::MaxDupes.offset);
  // Numbered from 0, as are the NetmailAcs entries, while the ReaderFile names start at 1.
  for (int k = 0; k < 7; ++k)
    AddNumber(&f, "LogCategory." + std::to_string(k), Kind::kByte, S::LogCategory(k).offset);
  AddText(&f, "Reserved1288", S::Reserved1288);
  const char* address[4] = {"Zone", "Net", "Node", "Point"};
  for (int i = 0; i < 4; ++i)
    AddNumber(&f, std::string("NetAddress.") + address[i], Kind::kWord,
              S::NetAddressPart(i).offset);
  AddNumber(&f, "NetmailDefaultAttrs", Kind::kWord, S::NetmailDefaultAttrs.offset);
  for (int k = 0; k < 10; ++k)
    AddText(&f, "NetmailAcs." + std::to_string(k), S::NetmailAcs(k), Kind::kAccess);
  AddNumber(&f, "Reserved1529", Kind::kInteger, S::Reserved1529.offset);
  // Extended descriptions are read nine lines at most.
  AddNumber(&f, "ExtDescLines", Kind::kByte, S::ExtDescLines.offset, 9);
  AddText(&f, "Reserved1532", S::Reserved1532);
  AddNumber(&f, "Reserved1597", Kind::kInteger, S::Reserved1597.offset);
  AddText(&f, "Reserved1599", S::Reserved1599);
  AddNumber(&f, "Reserved1650", Kind::kByte, S::Reserved1650.offset);
  AddText(&f, "MainPrompt", S::MainPrompt);
  AddText(&f, "ConfigPrompt", S::ConfigPrompt);
  AddRaw(&f, "Reserved1799", S::Reserved1799);
  AddText(&f, "EmailAnyNameAcs", S::EmailAnyNameAcs, Kind::kAccess);
  AddText(&f, "NetmailAnyNameAcs", S::NetmailAnyNameAcs, Kind::kAccess);
  // Slot 1 lies at kArchiversOffset itself and slot 3 two record sizes further on, hence s - 1.
  for (int s = 1; s <= S::kSlots; ++s)
    AddSlot(&f, "Archiver." + std::to_string(s) + ".",
            S::kArchiversOffset + ArchiverRec::kSize * static_cast<size_t>(s - 1), "Pack",
            "Unpack");
  for (int s = 1; s <= S::kSlots; ++s)
    AddSlot(&f, "Protocol." + std::to_string(s) + ".",
            S::kProtocolsOffset + ProtocolRec::kSize * static_cast<size_t>(s - 1), "Send",
            "Receive");
  return f;
}

// Both ends belong to the range. 64 bits hold the limits of all the number kinds, signed and
// unsigned.
struct NumberRange {
  int64_t low;
  int64_t high;
};

NumberRange RangeOf(const SetupField& field) {
  NumberRange range{0, 0};
  switch (field.kind) {
    case Kind::kByte:
      range = {0, 255};
      break;
    case Kind::kInteger:
      range = {-32768, 32767};
      break;
    case Kind::kWord:
      range = {0, 65535};
      break;
    // Serves kLong; the text and raw kinds return from SetSetupValue before a range is asked for.
    default:
      range = {std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()};
      break;
  }
  // Replaces the upper end alone: ExtDescLines, a byte with a maximum of 9, gets 0 to 9. A maximum
  // must lie within the kind's own range, since the value is later cast to that size.
  if (field.maximum != 0) range.high = field.maximum;
  return range;
}

// Gives plain ASCII that Unquote reads back to the same bytes: C:\KS becomes "C:\\KS", and a byte
// of value 130 becomes \x82.
std::string Quote(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string quoted = "\"";
  for (char c : text) {
    // char may be signed; without the cast a byte above 127 could be negative, and the shift below
    // would give a negative index into kHex.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (byte < 32 || byte > 126) {
      quoted += "\\x";
      quoted += kHex[byte >> 4];
      quoted += kHex[byte & 15];
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Reads a quoted text; false when it is not one.
bool Unquote(std::string_view text, std::string* out) {
  // The length test refuses a lone quote mark, which would otherwise serve as both the first and
  // the last character.
  if (text.size() < 2 || text.front() != '"' || text.back() != '"') return false;
  text = text.substr(1, text.size() - 2);
  out->clear();
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // A quote mark inside the text has to be escaped, so "a"b" is refused.
    if (c == '"') return false;
    if (c != '\\') {
      *out += c;
      continue;
    }
    // A backslash at the very end has nothing to escape: in "abc\" the last quote mark is taken as
    // the closing one, and the text is refused.
    if (++i >= text.size()) return false;
    c = text[i];
    if (c == '"' || c == '\\') {
      *out += c;
    } else if (c == 'x' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 &&
               HexDigit(text[i + 2]) >= 0) {
      *out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
      // Steps to the second hex digit; the loop's own step then moves past it.
      i += 2;
    } else {
      // Refusing unknown escapes catches a DOS path typed with single backslashes: "C:\KS" fails
      // at \K instead of being stored without its separator.
      return false;
    }
  }
  return true;
}

std::string Problem(const SetupField& field, std::string_view text, const std::string& limit) {
  return field.name + ": " + std::string(text) + " does not fit: " + limit;
}

}  // namespace

const std::vector<SetupField>& SetupFields() {
  // Built at the first call and not changed afterwards, so the pointers that FindSetupField
  // returns stay valid.
  static const std::vector<SetupField> fields = BuildFields();
  return fields;
}

// Upper and lower case count as the same, so "menupath" finds MenuPath. An unknown name gives
// null, which the caller must test for.
const SetupField* FindSetupField(std::string_view name) {
  const std::string wanted = UpperCase(name);
  for (const SetupField& field : SetupFields()) {
    if (UpperCase(field.name) == wanted) return &field;
  }
  return nullptr;
}

std::string ShowSetupValue(const SetupRec& setup, const SetupField& field) {
  switch (field.kind) {
    case Kind::kText:
    case Kind::kDirectory:
    case Kind::kAccess:
      return Quote(setup.Get(StrField{field.offset, field.width}));
    case Kind::kKey: {
      const uint8_t key = setup.Get(ByteField{field.offset});
      // An empty slot is shown as "", not as a character of value 0; SetSetupValue takes it back
      // in that same form.
      return Quote(key == 0 ? std::string() : std::string(1, static_cast<char>(key)));
    }
    case Kind::kByte:
      return std::to_string(setup.Get(ByteField{field.offset}));
    case Kind::kInteger:
      return std::to_string(setup.Get(IntField{field.offset}));
    case Kind::kWord:
      return std::to_string(setup.Get(WordField{field.offset}));
    case Kind::kLong:
      return std::to_string(setup.Get(LongField{field.offset}));
    case Kind::kRaw: {
      static constexpr char kHex[] = "0123456789ABCDEF";
      std::string shown = "hex:";
      for (char c : setup.Get(BytesField{field.offset, field.width})) {
        const auto byte = static_cast<unsigned char>(c);
        shown += kHex[byte >> 4];
        shown += kHex[byte & 15];
      }
      return shown;
    }
  }
  return "";
}

// Returns an empty string when the value was stored, otherwise the problem with the field's name
// in it.
std::string SetSetupValue(SetupRec* setup, const SetupField& field, std::string_view text) {
  switch (field.kind) {
    case Kind::kText:
    case Kind::kDirectory:
    case Kind::kAccess:
    case Kind::kKey: {
      std::string value;
      if (!Unquote(text, &value))
        return field.name + ": " + std::string(text) +
               " is not a quoted text (write it as \"text\", with \\\" \\\\ and \\xNN)";
      // Counted after unquoting, so \x82 takes up one character of the width and not four.
      if (value.size() > field.width)
        return Problem(field, std::to_string(value.size()) + " characters",
                       "at most " + std::to_string(field.width));
      if (field.kind == Kind::kKey) {
        // "\x00" would store the same 0 as an empty key, so it is refused and an empty slot has
        // one spelling.
        if (value == std::string(1, '\0'))
          return field.name + ": write an empty slot's key as \"\"";
        setup->Set(ByteField{field.offset},
                   value.empty() ? 0 : static_cast<uint8_t>(value.front()));
        return "";
      }
      // An empty directory passes here; `kssetup check` is what tells of it.
      if (field.kind == Kind::kDirectory && !value.empty() && value.back() != '\\' &&
          value.back() != '/')
        return field.name + ": " + Quote(value) +
               " does not end in \"\\\" or \"/\" (the door joins file names to it as written)";
      setup->Set(StrField{field.offset, field.width}, value);
      return "";
    }
    case Kind::kRaw: {
      const std::string_view digits = text.substr(0, 4) == "hex:" ? text.substr(4) : "";
      std::string bytes;
      // An odd last digit is left unread; the length test below refuses the text.
      for (size_t i = 0; i + 1 < digits.size(); i += 2) {
        const int high = HexDigit(digits[i]);
        const int low = HexDigit(digits[i + 1]);
        // Stopping early leaves too few bytes, which the test below turns into a refusal: with a
        // width of 4, "hex:00FF1G22" stops after two bytes.
        if (high < 0 || low < 0) break;
        bytes += static_cast<char>(high * 16 + low);
      }
      // The prefix is tested again because a text without it leaves the digits empty.
      if (text.substr(0, 4) != "hex:" || digits.size() != 2 * field.width ||
          bytes.size() != field.width)
        return Problem(field, text.substr(0, 20),
                       "hex: and " + std::to_string(2 * field.width) + " hex digits");
      setup->Set(BytesField{field.offset, field.width}, bytes);
      return "";
    }
    default:
      break;
  }
  const NumberRange range = RangeOf(field);
  const std::string limit =
      "a number from " + std::to_string(range.low) + " to " + std::to_string(range.high);
  int64_t number = 0;
  const char* end = text.data() + text.size();
  // from_chars skips no blanks and takes no plus sign, and comparing stop with end refuses
  // leftovers such as the x of "12x". Reading into 64 bits lets 70000 for a word field arrive
  // whole and fail the range test, where a 16-bit value would have wrapped to 4464.
  const auto [stop, error] = std::from_chars(text.data(), end, number);
  if (text.empty() || error != std::errc() || stop != end || number < range.low ||
      number > range.high)
    return Problem(field, text, limit);
  switch (field.kind) {
    case Kind::kByte:
      setup->Set(ByteField{field.offset}, static_cast<uint8_t>(number));
      break;
    case Kind::kInteger:
      setup->Set(IntField{field.offset}, static_cast<int16_t>(number));
      break;
    case Kind::kWord:
      setup->Set(WordField{field.offset}, static_cast<uint16_t>(number));
      break;
    default:
      setup->Set(LongField{field.offset}, static_cast<int32_t>(number));
      break;
  }
  return "";
}

}  // namespace ks

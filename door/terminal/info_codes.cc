/*
 * Resolves one % code at a time for a caller that walks through a text. ReadInfoCode measures the
 * code, then either names an action for the caller to carry out or finds the two letters in
 * kValueCodes and runs that entry's function on the InfoSources. Nothing is written to the screen
 * here: the caller acts on the returned InfoCode and moves on by its consumed count.
 */
#include "door/terminal/info_codes.h"

#include <cstdio>

#include "common/util/text.h"

namespace ks {

namespace {

// The result is a percentage: 5 posts in 20 calls give "25.00". A user without calls is answered
// first, as the division would have 0 below the line.
std::string PostsPerCall(const HostUserRec& user) {
  unsigned logons = user.Get(HostUserRec::LogonCount);
  if (logons == 0) return "0.00";
  char text[32];
  std::snprintf(text, sizeof text, "%.2f",
                static_cast<double>(user.Get(HostUserRec::PostCount)) / logons * 100.0);
  return text;
}

// The field width of a "#NN" suffix, or 0 when there is none.
int WidthSuffix(std::string_view text) {
  // The length test guards the reads of text[4] and text[5]. "%UN#05" gives 5; "#00" gives 0, the
  // same as no suffix, so it stays in the text.
  if (text.size() < 6 || text[3] != '#') return 0;
  char tens = text[4], ones = text[5];
  if (tens < '0' || tens > '9' || ones < '0' || ones > '9') return 0;
  return (tens - '0') * 10 + (ones - '0');
}

// The value is a plain function pointer, so the lambdas in the table cannot capture; whatever they
// need must come through InfoSources.
struct Entry {
  const char* code;
  std::string (*value)(const InfoSources&);
};

// Stands in for a missing record so that the table's functions need no null check. The static
// object lives on, which keeps the returned reference valid.
const HostUserRec& UserOf(const InfoSources& s) {
  static const HostUserRec kNone{GenerationA()};
  return s.user ? *s.user : kNone;
}
const HostConfigRec& ConfigOf(const InfoSources& s) {
  static const HostConfigRec kNone{GenerationA()};
  return s.config ? *s.config : kNone;
}

// Searched from the top, and the first match wins. DE, PA, CL and LF are tested before the table,
// so an entry under one of those names would never be reached.
const Entry kValueCodes[] = {
    {"UN", [](const InfoSources& s) { return ProperCase(UserOf(s).Get(HostUserRec::Name)); }},
    {"RN", [](const InfoSources& s) { return UserOf(s).Get(HostUserRec::RealName); }},
    {"FN", [](const InfoSources& s) { return FirstName(UserOf(s).Get(HostUserRec::RealName)); }},
    {"LN", [](const InfoSources& s) { return LastName(UserOf(s).Get(HostUserRec::RealName)); }},
    {"PN", [](const InfoSources& s) { return UserOf(s).Get(HostUserRec::Phone); }},
    {"SA", [](const InfoSources& s) { return UserOf(s).Get(HostUserRec::Street); }},
    {"CS", [](const InfoSources& s) { return UserOf(s).Get(HostUserRec::CityState); }},
    {"ZP", [](const InfoSources& s) { return UserOf(s).Get(HostUserRec::ZipCode); }},
    {"SL",
     [](const InfoSources& s) {
       return std::to_string(UserOf(s).Get(HostUserRec::SecurityLevel));
     }},
    {"FL",
     [](const InfoSources& s) {
       return std::to_string(UserOf(s).Get(HostUserRec::DownloadSecurity));
     }},
    {"PS",
     [](const InfoSources& s) { return std::to_string(UserOf(s).Get(HostUserRec::PostCount)); }},
    {"AB",
     [](const InfoSources& s) {
       const HostUserRec& u = UserOf(s);
       // Subtracted in 64 bits, so that a debit above the credit shows as a negative number: 10
       // and 25 give "-15".
       return std::to_string(int64_t{u.Get(HostUserRec::Credit)} - u.Get(HostUserRec::Debit));
     }},
    {"CR", [](const InfoSources& s) { return std::to_string(UserOf(s).Get(HostUserRec::Credit)); }},
    {"DB", [](const InfoSources& s) { return std::to_string(UserOf(s).Get(HostUserRec::Debit)); }},
    {"PC", [](const InfoSources& s) { return PostsPerCall(UserOf(s)); }},
    {"ML", [](const InfoSources& s) { return std::to_string(s.seconds_left / 60); }},
    {"TL", [](const InfoSources& s) { return TimeLeftText(s.seconds_left); }},
    {"DA",
     [](const InfoSources& s) {
       return ZeroPad(s.now.month, 2) + "/" + ZeroPad(s.now.day, 2) + "/" +
              ZeroPad(s.now.year - 1900, 2);
     }},
    {"TI",
     [](const InfoSources& s) {
       return ZeroPad(s.now.hour, 2) + ":" + ZeroPad(s.now.minute, 2) + ":" +
              ZeroPad(s.now.second, 2);
     }},
    {"ND", [](const InfoSources& s) { return std::to_string(s.node_number); }},
    {"BN", [](const InfoSources& s) { return ConfigOf(s).Get(HostConfigRec::BbsName); }},
    {"BP", [](const InfoSources& s) { return ConfigOf(s).Get(HostConfigRec::BbsPhone); }},
    {"SN", [](const InfoSources& s) { return ConfigOf(s).Get(HostConfigRec::SysopName); }},
    {"GN",
     [](const InfoSources& s) {
       // Anything but 'F', an empty record included, gives "Mr".
       return std::string(UserOf(s).Get(HostUserRec::Sex) == 'F' ? "Ms" : "Mr");
     }},
};

}  // namespace

InfoCode ReadInfoCode(std::string_view text, const InfoSources& sources) {
  InfoCode code;
  // A "%" too near the end for a code: the rest is consumed and the default action writes an empty
  // value, so the caller still moves on.
  if (text.size() < 3) {
    code.consumed = text.size();
    return code;
  }
  int width = WidthSuffix(text);
  code.consumed = width > 0 ? 6 : 3;
  std::string_view name = text.substr(1, 2);
  if (name == "DE") {
    code.action = InfoAction::kDelay;
  } else if (name == "PA") {
    code.action = InfoAction::kPause;
  } else if (name == "CL") {
    code.action = InfoAction::kClear;
  } else if (name == "LF") {
    code.action = InfoAction::kLineEnd;
  } else {
    for (const Entry& entry : kValueCodes) {
      if (name != entry.code) continue;
      code.value = entry.value(sources);
      // An empty value is filled as well, which keeps columns aligned when a field is blank.
      if (width > 0) code.value = PadRight(code.value, width);
      break;
    }
  }
  return code;
}

std::string TimeLeftText(int32_t seconds) {
  std::string sign = seconds < 0 ? "-" : "";
  // Widened before the sign is turned, because INT32_MIN has no positive counterpart in 32 bits.
  // For -3661 the rest is 3661 and the text "-01:01:01". Hours are not wrapped into days.
  int64_t rest = seconds < 0 ? -int64_t{seconds} : seconds;
  return sign + ZeroPad(static_cast<int32_t>(rest / 3600), 2) + ":" +
         ZeroPad(static_cast<int32_t>(rest / 60 % 60), 2) + ":" +
         ZeroPad(static_cast<int32_t>(rest % 60), 2);
}

}  // namespace ks

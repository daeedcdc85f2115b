// The host's access conditions ("S20FA|D255" and the like), evaluated over
// plain values so that the door reaches the BBS's own verdict on every string.
//
// How a string is read:
//   - Letters a-z are upper-cased; nothing else changes. Blanks are kept and
//     are inert characters, so "S 20" is S0 (true) and two inert digits.
//   - Every letter A-Z starts a condition, except a letter in the last
//     position, which is an inert character (it fails no condition).
//   - C E F G I J M N O R V Z take exactly the next character, whatever it
//     is ("F(" is a condition, not a group); N also takes the digits after
//     that character ("N12" = node 12).
//     Every other letter takes the run of decimal digits after it (none = 0),
//     held as a 16-bit signed number (the low 16 bits of the decimal value)
//     and compared signed: S300 fails everyone, S40000 is S-25536.
//   - A "!" directly before a condition negates that condition alone. Any
//     other "!" (before "(", "&" or another "!") is inert.
//   - Each condition becomes a truth value; "^" and "%" are truth values of
//     their own (true and false). Then "&" is removed, so it ends a number
//     and may sit between "|" and its neighbour without effect.
//   - Groups "(" ... ")" nest and are reduced innermost first. In a group,
//     each "|" from left to right ORs the two truth values directly next to
//     it; when either neighbour is not a truth value (an inert character, a
//     group edge) the "|" is dropped, which leaves its sides ANDed. Then each
//     run of adjacent truth values becomes one, their AND. The reduced group
//     takes the place of "(" ... ")" in the enclosing group, inert characters
//     included; so "S20FA|D255" is S20 AND (FA OR D255).
//   - The string is true unless a false value survives; "" is true.
//
// Where the host leaves no defined value, or the door cannot see the host's
// state, the choices are:
//   - A ")" without its "(" is inert; a "(" without its ")" closes at the end.
//   - E x other than A V 1 R N, R x outside the restriction letters, W without
//     a digit, and A without a readable birth date are false.
//   - N x with x not a digit is node 0, whatever digits follow.
//   - The run-time letters I, O and Q are false and M is true; each one used
//     is reported in AccessNotes.
//   - The temporary-sysop state, which makes S and D true, is taken as off.
//   - C x without a known current conference is "passes conference x's own
//     condition", at most kConferenceDepthLimit conference conditions deep;
//     a C condition below that is false.
//
// Any bytes of any length are evaluated safely, in time linear in the length
// (plus at most one evaluation of each conference's condition per depth).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/platform/clock.h"
#include "common/util/date_time.h"

namespace ks {

// Everything a condition can look at, as plain values, already read from
// whatever host generation the door runs on.
struct AccessFacts {
  int security_level = 0;     // S
  int download_security = 0;  // D
  // The user record's Flags bytes +0, +1, +2: restriction letters, terminal
  // and novice bits, exemptions (R, E, J, Z).
  std::array<uint8_t, 3> flags{};
  bool rip = false;  // E R: the RIP status flag
  // ArFlags, a set of '@'..'Z': letter c is bit (c mod 8) of byte (c div 8 - 8).
  std::array<uint8_t, 4> ar_flags{};
  char sex = 0;                         // G
  std::optional<CivilDay> birth_date;  // A; none when the stored date cannot be read
  int32_t credit = 0;                   // P: credit - debit >= n
  int32_t debit = 0;
  int32_t expiration = 0;  // X: local seconds since 1970; 0 = not set
  int64_t post_count = 0;  // Z
  int64_t logon_count = 0;
  int64_t post_call_ratio = 0;  // Z: the caller's level's ratio, x100 as the host stores it
  int last_message_area = 0;    // K
  int last_file_area = 0;       // L
  // C x: the conference the caller is in. None when the host generation does
  // not store it; C x then means "passes conference x's own condition".
  std::optional<char> current_conference;
  // Conference x's condition; none when there is no such conference.
  std::function<std::optional<std::string>(char)> conference_condition;
  int64_t connect_bps = 0;  // B: 0 = a local caller
  int node = 0;             // N
  int minutes_left = 0;     // T
  int user_number = 0;      // U
  bool validated = false;   // V: above the new-user level
  platform::LocalTime now;  // A, H, W, X, Y
};

// The run-time letters (I, M, O, Q) that a condition used and that the door
// can only guess: each at most once, in the order of first use.
struct AccessNotes {
  std::string run_time_letters;
};

// How many conference conditions may lie inside one another when C x falls
// back to conference x's condition.
inline constexpr int kConferenceDepthLimit = 4;

// Whether the caller passes `condition`. Adds the run-time letters it used to
// `notes` when given, each one that is not there yet.
bool EvaluateAccess(const AccessFacts& facts, std::string_view condition,
                    AccessNotes* notes = nullptr);

}  // namespace ks

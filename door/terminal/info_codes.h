// The %XX information codes of texts and display files.
//
// A code is "%" and two characters, the letters upper case and compared
// exactly; a "%" with two characters after it always starts one, so "100%
// done" comes out as "100one". With at least
// six characters from the "%", a "#" as the fourth and two digits reading
// 1 to 99, the value is cut or filled with blanks on the right to that width
// and all six are consumed; otherwise three are consumed and "#NN" is
// ordinary text. Codes outside the table write nothing. Four codes act
// instead of writing: %DE waits a second, %PA runs the pause prompt, %CL
// clears the screen, %LF writes a line end; they take the width suffix too.
//
//   %UN name (proper case)  %RN real name   %FN, %LN first, last real name
//   %PN phone  %SA street  %CS city/state  %ZP zip code
//   %SL security  %FL download security  %PS posts  %CR credit  %DB debit
//   %AB credit - debit  %PC posts per call x 100, two decimals
//   %ML minutes left  %TL time left HH:MM:SS  %DA date MM/DD/YY  %TI time
//   %ND node  %BN, %BP, %SN BBS name, phone, sysop  %GN "Ms" or "Mr"
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/host/host_config_rec.h"
#include "common/host/host_user_rec.h"
#include "common/platform/clock.h"

namespace ks {

// What the codes read; a record that is not given reads as empty.
struct InfoSources {
  const HostUserRec* user = nullptr;
  const HostConfigRec* config = nullptr;
  int32_t seconds_left = 0;
  uint8_t node_number = 0;
  platform::LocalTime now;
};

enum class InfoAction {
  kWrite,    // write `value`
  kDelay,    // wait one second
  kPause,    // run the pause prompt
  kClear,    // clear the screen
  kLineEnd,  // write a line end
};

struct InfoCode {
  InfoAction action = InfoAction::kWrite;
  std::string value;  // for kWrite; may be empty
  size_t consumed = 3;
};

// The code at the start of `text`, which begins with "%" and holds at least
// three characters (the rest of the text or of the display block).
InfoCode ReadInfoCode(std::string_view text, const InfoSources& sources);

// Seconds as [-]HH:MM:SS, each field at least two digits.
std::string TimeLeftText(int32_t seconds);

}  // namespace ks

#include "door/session/session.h"

#include <algorithm>
#include <climits>

#include "common/host/access_condition.h"
#include "common/util/date_time.h"

namespace ks {

bool Session::Passes(std::string_view condition) {
  // Condition T reads the minutes left, which the key wait keeps in seconds.
  if (terminal) {
    int32_t minutes = terminal->state().SecondsLeft / 60;
    host_user.Set(HostUserRec::TimeLeftToday,
                  static_cast<int16_t>(std::clamp<int32_t>(minutes, INT16_MIN, INT16_MAX)));
  }
  if (condition.empty()) return true;  // the usual guard: everyone passes
  AccessContext context{host_user, host_config, state.UserNumber, clock.Now(), drives};
  if (terminal) context.node_number = terminal->state().NodeNumber;
  context.connect_bps = door_sys.line_speed;
  AccessNotes notes;
  const bool passed = CheckAccess(context, condition, &notes);
  // The host knows these at run time and the door cannot: say once per
  // visit which ones the door had to guess.
  for (char letter : notes.run_time_letters) {
    if (guessed_letters_.find(letter) != std::string::npos) continue;
    guessed_letters_.push_back(letter);
    Log('!', std::string(" Access condition \"") + std::string(condition) + "\" tests " + letter +
                 ", which only the BBS knows while the caller is online: taken as " +
                 (letter == 'M' ? "met" : "not met"));
  }
  return passed;
}

bool Session::CanRead(const MsgBaseRec& base) {
  return Passes(base.Get(MsgBaseRec::ReadCondition));
}

int32_t Session::Now() { return NowSeconds(clock); }

void Session::UseConsole(std::unique_ptr<platform::Console> next) {
  console = std::move(next);
  screen.SetView(console.get());
}

}  // namespace ks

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
  AccessContext context{host_user, host_config, state.UserNumber, clock.Now(), drives};
  return CheckAccess(context, condition);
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

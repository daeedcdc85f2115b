// A change that USERS.KS does not take is an unrecoverable failure: the
// settings screens never go on as if it had been saved.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "common/util/failure.h"
#include "door/config/config_toggles.h"
#include "door/config/limit_and_password.h"
#include "door/session/session.h"
#include "door/terminal/program_end.h"
#include "tests/fixture/fake_clock.h"
#include "tests/fixture/fake_keyboard.h"
#include "tests/fixture/terminal_rig.h"

namespace ks {
namespace {

TEST(ConfigSaveTest, UnwrittenRecordEndsWithItsDosNumberBeforeAnyAnswer) {
  struct Case {
    const char* name;
    const char* keys;
    std::function<void(Session&)> run;
    const char* not_shown;  // what the screen tells only after a save
  };
  const Case cases[] = {
      {"expert", "", [](Session& s) { ToggleSetting(s, ConfigToggle::kExpert); }, "Expert mode"},
      {"hotkeys", "", [](Session& s) { ToggleSetting(s, ConfigToggle::kHotkeys); }, "Hotkeys"},
      {"format", "", TogglePacketFormat, "Kovasend will now create"},
      {"limit", "5\r", SetMessageLimit, nullptr},
      {"password", "abc\rabc\rb", SetPassword, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fixture::FakeClock clock;
    fixture::FakeKeyboard keyboard(&clock);
    fixture::TranscriptView view;
    Session session(clock);
    session.screen.SetView(&view);
    session.terminal = std::make_unique<Terminal>(session.screen, clock, &keyboard);
    session.terminal->state().SecondsLeft = 3600;
    session.terminal->OpenLine(nullptr, 0);
    keyboard.Press(c.keys);
    // USERS.KS is not open: every write of the record fails.
    try {
      c.run(session);
      ADD_FAILURE() << "no failure";
    } catch (const DosFailure& failure) {
      EXPECT_EQ(failure.number(), 103);
    } catch (const ProgramEnd& end) {
      ADD_FAILURE() << "ended with " << end.exit_code << ": " << view.text();
    }
    if (c.not_shown) {
      EXPECT_EQ(view.text().find(c.not_shown), std::string::npos) << view.text();
    }
  }
}

}  // namespace
}  // namespace ks

/*
 * Checks that TransferSettingOf takes its rate from the parsed door data, 19200 here, whether the
 * port is COM0: or COM2:.
 */
#include "door/transfer/session_transfer.h"

#include <gtest/gtest.h>

#include "door/terminal/door_sys.h"
#include "tests/fixture/fake_clock.h"

namespace ks {
namespace {

TEST(SessionTransferTest, CommandLinesGetTheDoorSysRateInALocalSessionToo) {
  for (const char* port : {"COM0:", "COM2:"}) {
    SCOPED_TRACE(port);
    fixture::FakeClock clock;
    Session session(clock);
    session.door_sys = ParseDoorSys(std::string(port) + "\r\n19200\r\n");
    const TransferSetting setting = TransferSettingOf(session);
    EXPECT_EQ(setting.door_sys_speed, 19200);
  }
}

}  // namespace
}  // namespace ks

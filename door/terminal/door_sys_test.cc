/*
 * Checks ParseDoorSys on text held in memory; no test here opens a file. DoorSysText builds a drop
 * file of 52 lines with the interesting ones filled in, and the tests compare the parsed fields
 * for well-formed, absent, non-numeric and out-of-range lines.
 */
#include "door/terminal/door_sys.h"

#include <gtest/gtest.h>

namespace ks {
namespace {

// DOOR.SYS text with the given lines 1, 2, 4, 10, 18 and 20 and filler
// elsewhere.
std::string DoorSysText(const std::string& port, const std::string& speed, const std::string& node,
                        const std::string& name, const std::string& seconds,
                        const std::string& graphics) {
  std::string text;
  for (int n = 1; n <= 52; ++n) {
    std::string line = "filler";
    if (n == 1) line = port;
    if (n == 2) line = speed;
    if (n == 4) line = node;
    if (n == 10) line = name;
    if (n == 18) line = seconds;
    if (n == 20) line = graphics;
    text += line + "\r\n";
  }
  return text;
}

TEST(DoorSysTest, TakesItsLines) {
  DoorSys d = ParseDoorSys(DoorSysText("COM2:", " 38400 ", " 3", "John Public", "3600", "gr"));
  EXPECT_EQ(d.com_port, 2);
  EXPECT_EQ(d.line_speed, 38400);
  EXPECT_EQ(d.node_number, 3);
  EXPECT_EQ(d.caller_name, "John Public");
  EXPECT_EQ(d.seconds_left, 3600);
  EXPECT_TRUE(d.ansi);
}

TEST(DoorSysTest, PortZeroIsALocalCallerWhateverTheSpeed) {
  DoorSys d = ParseDoorSys(DoorSysText("COM0:", "19200", "1", "x", "60", "NG"));
  EXPECT_EQ(d.com_port, 0);
  EXPECT_EQ(d.line_speed, 0);
  EXPECT_EQ(d.line_rate, 19200);  // kept for the command lines
  EXPECT_FALSE(d.ansi);
}

TEST(DoorSysTest, MissingAndGarbageLinesReadAsEmptyAndZero) {
  struct Case {
    std::string text;
    int32_t speed, seconds;
    int node;
  } cases[] = {
      {"", 0, 0, 0},
      {"COM1:\r\n", 0, 0, 0},
      {DoorSysText("COM1:", "fast", "x1", "", "-", ""), 0, 0, 0},
      {DoorSysText("COM1:", "99999999999999999999", "999", "", "99999999999999", ""), INT32_MAX,
       INT32_MAX, 0},
      {DoorSysText("COM1:", "2400", "7", "", "-120", ""), 2400, -120, 7},
      {DoorSysText("C", "2400", "7", "", "60", ""), 0, 60, 7},
      {DoorSysText("COM1:", "-300", "7", "", "60", ""), 0, 60, 7},
      {"COM1:\n2400\n\n5\n", 2400, 0, 5},  // bare LF line ends
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    DoorSys d = ParseDoorSys(c.text);
    EXPECT_EQ(d.line_speed, c.speed);
    // Without a port the speed is forced to 0 but the rate is not: the "C" row has a rate of 2400,
    // so the two are compared only when a port was read.
    if (d.com_port != 0) {
      EXPECT_EQ(d.line_rate, c.speed);
    }
    EXPECT_EQ(d.seconds_left, c.seconds);
    EXPECT_EQ(d.node_number, c.node);
  }
}

}  // namespace
}  // namespace ks

/*
 * Checks how Session::Passes supplies what an access condition needs, using a session opened by
 * the scan rig. One test covers the letters the door has to guess and their log lines, the other
 * the node and line speed taken from the live session.
 */
#include "door/session/session.h"

#include <gtest/gtest.h>

#include "tests/fixture/scan_rig.h"

namespace ks {
namespace {

// Moves on by one character after each match, so overlapping matches count too: "aa" is found
// twice in "aaa".
size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(SessionPasses, LettersOnlyTheBbsKnowsAreGuessedAndLoggedOncePerVisit) {
  fixture::ScanRig rig;
  rig.Open();
  Session& session = rig.session();
  EXPECT_FALSE(session.Passes("OO"));  // the sysop's chat availability: not met
  EXPECT_FALSE(session.Passes("S20OO"));
  EXPECT_TRUE(session.Passes("MM"));  // voted on every topic: met
  EXPECT_TRUE(session.Passes(""));
  // Read after all the calls, so the counts of 1 show that the repeated O was logged only once.
  const std::string log = rig.LogText();
  EXPECT_EQ(Count(log,
                  "tests O, which only the BBS knows while the caller is online: taken as "
                  "not met"),
            1u)
      << log;
  EXPECT_EQ(Count(log,
                  "tests M, which only the BBS knows while the caller is online: taken as "
                  "met"),
            1u)
      << log;
}

TEST(SessionPasses, NodeAndLineSpeedComeFromTheVisit) {
  fixture::ScanRig rig;
  rig.Open();
  Session& session = rig.session();
  // Passes builds its context anew on each call, so values changed after Open take effect at once:
  // 2400 meets B24 but not B96.
  session.door_sys.line_speed = 2400;
  session.terminal->state().NodeNumber = 4;
  EXPECT_TRUE(session.Passes("B24N4"));
  EXPECT_FALSE(session.Passes("B96"));
  EXPECT_FALSE(session.Passes("N1"));
  session.door_sys.line_speed = 0;  // a local caller passes every speed
  EXPECT_TRUE(session.Passes("B96"));
}

}  // namespace
}  // namespace ks

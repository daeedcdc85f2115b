/*
 * Pins the layout of the control text and the choice of bases that go into it. The first test
 * formats hand-made values, the second runs a session from the packet rig through QwkControlOf and
 * QwkControlText, and the third looks at the door's identification text.
 */
#include "door/qwk/qwk_control.h"

#include <gtest/gtest.h>

#include "tests/fixture/packet_test_rig.h"

namespace ks {
namespace {

TEST(QwkControlTest, LinesInOrder) {
  QwkControlInfo info;
  info.bbs_name = "The BBS";
  info.bbs_phone = "555-0100";
  info.sysop_name = "Sam Sysop";
  info.packet_name = "THEBBS";
  info.now.year = 2001;
  info.now.month = 3;
  info.now.day = 5;
  info.now.hour = 9;
  info.now.minute = 7;
  info.real_name = "John q Public";
  info.conferences = {{7, "General"}, {1234, "Tech"}};
  EXPECT_EQ(
      QwkControlText(info),
      "The BBS\r\n\r\n555-0100\r\nSam Sysop, Sysop\r\n0,THEBBS\r\n03-05-2001,09:07\r\n"
      "JOHN Q PUBLIC\r\n\r\n0\r\n0\r\n2\r\n0\r\nPrivate Mail\r\n7\r\nGeneral\r\n1234\r\nTech\r\n"
      "WELCOME\r\nNEWS\r\nGOODBYE\r\n");
}

TEST(QwkControlTest, EveryReadableBaseIsAConferenceWhateverIsSelected) {
  fixture::PacketRig rig;
  for (uint16_t n = 1; n <= 13; ++n) {
    MsgBaseRec base =
        fixture::LocalBase("B" + std::to_string(n), n, "|11Base ^3" + std::to_string(n));
    // With base 5 left out, 12 of 13 remain and the numbers shift against the indexes: index 3 is
    // still base 4, but index 4 is base 6.
    if (n == 5) base.Set(MsgBaseRec::ReadCondition, "s255");  // the caller may not read it
    rig.AddBase(base);
  }
  // Three bases are named here, yet all twelve readable ones are expected below.
  rig.Start({1, 2, 3});
  const QwkControlInfo info = QwkControlOf(rig.session());
  ASSERT_EQ(info.conferences.size(), 12u);
  EXPECT_EQ(info.conferences[3].number, 4);
  EXPECT_EQ(info.conferences[4].number, 6);
  EXPECT_EQ(info.conferences[4].title, "Base 6");

  const std::string text = QwkControlText(info);
  std::vector<std::string> lines;
  // Splits at each CR LF. Text after the last one would not be collected, but AddLine ends every
  // line with it.
  for (size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos;
       start = end + 2)
    lines.push_back(text.substr(start, end - start));
  // Ten lines come before the count, so it stands at index 10.
  EXPECT_EQ(lines[10], "12");
  // "Private Mail" and 12 bases: 13 conferences, then the three file names.
  EXPECT_EQ(lines.size(), 12 + 1 + 2 * 12 + 3u);
  EXPECT_EQ(lines[lines.size() - 3], "WELCOME");
}

TEST(QwkControlTest, DoorIdNamesTheDoorAndOffersNoControlMessages) {
  const std::string text = QwkDoorIdText();
  EXPECT_EQ(text.substr(0, 17), "DOOR = Kovasend\r\n");
  // The leading CR LF makes sure that the word starts a line of its own.
  EXPECT_NE(text.find("\r\nVERSION = "), std::string::npos);
  EXPECT_NE(text.find("\r\nSYSTEM = Renegade\r\n"), std::string::npos);
  EXPECT_EQ(text.find("CONTROL"), std::string::npos);
}

}  // namespace
}  // namespace ks

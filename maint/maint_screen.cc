/*
 * Builds the banner, syntax and progress output as strings with pipe colour codes and hands them
 * to WriteLocal. ShowMaintBanner sets the window the progress calls rely on: ShowInWindow clears
 * that window, and ShowAt counts its rows from the window's top.
 */
#include "maint/maint_screen.h"

#include <algorithm>
#include <limits>

#include "common/util/local_writer.h"
#include "common/util/text.h"

namespace ks {

namespace {

constexpr size_t kBoxInner = 77;  // between the two border columns

// One line of the banner box: a light left border, a dark right one.
std::string BoxLine(std::string_view color, std::string_view text, char fill = ' ') {
  std::string line = "|17|09\xDB";
  line += color;
  // The length is counted in bytes, so colour codes belong in color and not in text, or the right
  // border would shift left. Text over 77 is cut, and the min below keeps the subtraction from
  // wrapping.
  line += text.substr(0, kBoxInner);
  line.append(kBoxInner - std::min(text.size(), kBoxInner), fill);
  line += "|08\xDB|16\r\n";
  return line;
}

// Holds a count to 0..2147483647 so that narrowing it to 32 bits cannot turn it negative.
int32_t Clamped(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, 0, std::numeric_limits<int32_t>::max()));
}

}  // namespace

void ShowMaintBanner(LocalScreen& screen) {
  // The full screen is made the window first, or a smaller window set earlier would keep Clear off
  // the banner rows.
  screen.SetWindow(1, kScreenRows);
  screen.Clear();
  WriteLocal(
      screen,
      BoxLine("|09", "", '\xDF') + BoxLine("|15", " KSMAINT - Kovasend Maintenance Utility") +
          BoxLine("|07", " Keeps USERS.KS, DUPES.KS and the area selection files small.") +
          BoxLine("|07", " Run it from the maintenance batch while no node is in the door.") +
          BoxLine("|08", "", '\xDC') + "\r\n");
  screen.SetWindow(kMaintWindowTop, kScreenRows);
}

void ShowMaintSyntax(LocalScreen& screen) {
  ShowMaintBanner(screen);
  WriteLocal(
      screen,
      "|09\xFE |11Syntax  : |03KSMAINT.EXE <option(s)>\r\n"
      "|09\xFE |11Options : |03\r\n"
      "\r\n"
      "|15  NUKE=<days>    |07Nukes users who haven't entered Kovasend in <days>\r\n"
      "|15  PACKDUPES      |07Packs DUPES.KS to the size defined in KSSETUP\r\n"
      "|15  PACKSCAN       |07Packs <ptrdir>\\*.SCN files removing now non-existant bases\r\n"
      "|15                 |07from Kovasend's base selection records for all users.\r\n"
      "\r\n");
}

void ShowInWindow(LocalScreen& screen, std::string_view text) {
  screen.Clear();
  WriteLocal(screen, text);
}

void ShowAt(LocalScreen& screen, int column, int row, std::string_view text) {
  // Window row 1 is screen row 7, so row 3 gives 7 - 1 + 3 = 9.
  screen.GotoXY(column, kMaintWindowTop - 1 + row);
  WriteLocal(screen, text);
}

std::string PaddedNumber(int64_t value, int width) {
  std::string text = std::to_string(value);
  if (text.size() < static_cast<size_t>(width)) text.insert(0, width - text.size(), ' ');
  return text;
}

std::string PercentFigure(int64_t part, int64_t whole) {
  return "|15" + PaddedNumber(Percent(Clamped(part), Clamped(whole)), 3);
}

}  // namespace ks

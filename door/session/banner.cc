/*
 * Clears the terminal, then writes the logo, the version line and the credits box from top to
 * bottom, and ends in colour 7 so that later output does not inherit a banner colour.
 */
#include "door/session/banner.h"

#include <string>

#include "common/util/version.h"
#include "door/session/closing_box.h"

namespace ks {

namespace {

// "KOVASEND" in block letters, five rows high.
const char* const kLogo[] = {
    "\xDB  \xDB \xDB\xDB\xDB\xDB \xDB   \xDB \xDB\xDB\xDB\xDB \xDB\xDB\xDB\xDB \xDB\xDB\xDB\xDB "
    "\xDB   \xDB \xDB\xDB\xDB ",
    "\xDB \xDB  \xDB  \xDB \xDB   \xDB \xDB  \xDB \xDB    \xDB    \xDB\xDB  \xDB \xDB  \xDB",
    "\xDB\xDB   \xDB  \xDB \xDB   \xDB \xDB\xDB\xDB\xDB \xDB\xDB\xDB\xDB \xDB\xDB\xDB  \xDB \xDB "
    "\xDB "
    "\xDB  \xDB",
    "\xDB \xDB  \xDB  \xDB  \xDB \xDB  \xDB  \xDB    \xDB \xDB    \xDB  \xDB\xDB \xDB  \xDB",
    "\xDB  \xDB \xDB\xDB\xDB\xDB   \xDB   \xDB  \xDB \xDB\xDB\xDB\xDB \xDB\xDB\xDB\xDB \xDB   \xDB "
    "\xDB\xDB\xDB ",
};

}  // namespace

void ShowOpeningBanner(Terminal& terminal) {
  terminal.ClearScreen();
  terminal.WriteLines("", 1);
  // Each row sets its colour again and is indented by two columns, like the box below.
  for (const char* row : kLogo) terminal.WritePiped(std::string("  |09") + row + "\r\n");
  terminal.WritePiped(std::string("\r\n  |15Kovasend |07v") + VersionText() +
                      " |08- |03offline mail for Renegade\r\n\r\n");
  // The box lines carry their own colour codes but no line ends, so both indent and CR LF are
  // added here.
  for (const std::string& line : ClosingBoxLines()) terminal.WritePiped("  " + line + "\r\n");
  terminal.SetColor(7);
}

}  // namespace ks

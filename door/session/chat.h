// Chat between the sysop (local keys) and the caller (keys from the line).
//
// Each side's characters are shown in its own colour-scheme slot
// (SysopChatColor and UserChatColor of the host configuration). A line wraps
// after 78 characters, carrying its last word when a blank lies within the
// last 21 characters. "/Q" alone on a line, or Alt-C, ends the chat.
#pragma once

#include <string>

#include "door/session/session.h"

namespace ks {

void Chat(Session& session);

// The text carried to the next line when `line` wraps: from the last blank
// within its last 21 characters to its end, or empty when there is none.
std::string::size_type ChatWrapPoint(const std::string& line);

}  // namespace ks

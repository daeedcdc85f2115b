/*
 * Runs a chat in which both sides type into one shared line. Keys are taken one at a time from
 * either side, local ones first, and echoed in the colour of whoever typed them. The inner loop
 * edits the line until it must wrap or the chat ends; the wrap then moves the unfinished word
 * down, and the outer loop goes on from what was carried.
 */
#include "door/session/chat.h"

#include "common/util/text.h"
#include "door/session/local_keys.h"

namespace ks {

namespace {

constexpr int kWrapAfter = 78;
constexpr size_t kCarryWindow = 21;

struct ChatKey {
  int key;
  bool local;
};

// Waits for the next key from either side; local keys are the sysop's.
ChatKey NextChatKey(Terminal& terminal) {
  for (;;) {
    if (terminal.LocalKeyWaiting()) return {terminal.ReadLocalKey(), true};
    // A dropped line goes through the key wait, which ends the visit.
    bool line_dropped = terminal.remote() && !terminal.line()->Carrier();
    // The cast keeps bytes above 127 positive; as negative numbers they would fail the test for
    // printable input in Chat.
    if (terminal.RemoteKeyWaiting() || line_dropped)
      return {static_cast<unsigned char>(terminal.GetKey()), false};
    terminal.GiveTimeSlice();
  }
}

// After Enter the line is already empty, so this just starts a new one. Otherwise the carried part
// is erased from the screen with its blank and written again without it.
void WrapLine(Terminal& terminal, std::string& line) {
  std::string carried;
  std::string::size_type at = ChatWrapPoint(line);
  if (at != std::string::npos) {
    carried = line.substr(at);
    for (size_t i = 0; i < carried.size(); ++i) terminal.WriteText("\b \b");
    carried = TrimLeading(carried, ' ');
  }
  line = carried;
  terminal.WriteLines("", 1);
  terminal.WriteText(carried);
}

}  // namespace

std::string::size_type ChatWrapPoint(const std::string& line) {
  if (line.empty()) return std::string::npos;
  // For 79 characters the search runs from index 78 down to 58, so at most 20 characters remain
  // once the blank is trimmed.
  size_t lowest = line.size() > kCarryWindow ? line.size() - kCarryWindow : 0;
  for (size_t i = line.size(); i-- > lowest;)
    if (line[i] == ' ') return i;
  return std::string::npos;
}

void Chat(Session& session) {
  Terminal& terminal = *session.terminal;
  int sysop_slot = session.host_config.Get(HostConfigRec::SysopChatColor);
  int caller_slot = session.host_config.Get(HostConfigRec::UserChatColor);
  terminal.WriteLines("", 2);
  terminal.WriteMci(session.host_texts.chat_start);
  terminal.WritePiped("\r\n\r\n");
  std::string line;
  bool chatting = true;
  while (chatting) {
    int count = static_cast<int>(line.size());
    bool wrap = false;
    while (!wrap && chatting) {
      ChatKey got = NextChatKey(terminal);
      // A local 0 announces an extended key, whose scan code is the next local key.
      if (got.local && got.key == 0) {
        if (SysopScanCode(session, terminal.ReadLocalKey(), true)) chatting = false;
        continue;
      }
      if (got.key == 8) {
        if (!line.empty()) {
          terminal.WriteText("\b \b");
          line.pop_back();
          --count;
        }
      } else if (got.key == 13) {
        line.clear();
      } else if (got.key > 0) {
        ++count;
        line += static_cast<char>(got.key);
        std::string color = "^";
        color += std::to_string(got.local ? sysop_slot : caller_slot);
        terminal.WriteMci(color);
        terminal.WritePiped(std::string(1, static_cast<char>(got.key)));
      }
      // Tested after each key, so the chat ends as soon as the Q is typed, in either case and
      // without Enter.
      if (UpperCase(line) == "/Q") chatting = false;
      wrap = got.key == 13 || count > kWrapAfter;
    }
    if (wrap && chatting) WrapLine(terminal, line);
  }
  terminal.WriteLines("", 1);
  terminal.WriteMci(session.host_texts.chat_end);
  terminal.WritePiped("\r\n\r\n");
}

}  // namespace ks

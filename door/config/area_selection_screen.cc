/*
 * Numbers the areas once, then draws a page, reads a command and carries it out, over and over,
 * until "Q" comes back. DrawPage returns where it stopped, and Run takes that as the top of the
 * next page. Text that is no page key goes through DoItems to DoItem, which sends areas 1 and 2 to
 * the door record in memory and higher ones to DoBase. Drawing and changing use the same
 * numbering, so a typed number means the base shown beside it. ChangeBase updates the file before
 * SelectedList, and the next page takes its marks from that list.
 */
#include "door/config/area_selection_screen.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "common/doorfiles/area_scan_file.h"
#include "common/doorfiles/host_scan_file.h"
#include "common/doorfiles/host_scan_rec.h"
#include "common/host/msg_title.h"
#include "common/platform/directory.h"
#include "common/util/file_name.h"
#include "common/util/text.h"
#include "door/config/area_command.h"
#include "door/terminal/terminal_state.h"

namespace ks {

namespace {

// An even number keeps a full page at whole rows: an entry is 40 columns (3 for the number, a
// blank, the mark, 35 for the name), and no line end is written between entries.
constexpr int kPageAreas = 34;
constexpr char kSelectedMark = '\xFE';  // 254

class Screen {
 public:
  // The session's terminal must be set before this runs and stay in place while the screen lives,
  // since only a reference to it is kept.
  explicit Screen(Session& session)
      : session_(session),
        terminal_(*session.terminal),
        user_(session.users.user()),
        exempt_(session.Passes(session.setup.Get(SetupRec::ForcedAreaExemptAcs))) {
    const uint64_t count = CountMessageBases(session.message_bases);
    const std::vector<uint32_t>& numbers = session.areas.BaseListNumber();
    // Only records both in the file and in the numbering have an area.
    const uint64_t records = std::min<uint64_t>(count, numbers.size());
    // Records numbered 0 are passed over, which closes the gaps. With numbers 1, 0, 2 the list
    // becomes records 0 and 2, so area 3 is record 0, area 4 is record 2, and the highest area is
    // 4.
    for (uint64_t r = 0; r < records; ++r)
      if (numbers[r] != 0) area_records_.push_back(r);
    // The two pseudo-areas count even when no base can be read, so the first page lists at least
    // those.
    highest_ = static_cast<int64_t>(area_records_.size()) + 2;
  }

  void Run() {
    int top = 0;  // index (from 0) of the first area on the page
    terminal_.SuspendIdle();
    for (;;) {
      // The index after the last one listed is also the number of the last area listed. With 40
      // areas the first page returns 34, so "]" moves on to index 34; the second returns 40, and
      // "]" then draws the same page again.
      const int next = DrawPage(top);
      const bool last_listed = next >= highest_;
      const std::string command = Prompt();
      if (command == "Q") break;
      if (command == "]" || command == ">") {
        if (!last_listed) top = next;
      } else if (command == "[" || command == "<") {
        // The top moves by whole pages only, so it stays a multiple of 34; the lower bound keeps
        // "[" on the first page from going negative.
        top = std::max(0, top - kPageAreas);
      } else if (command == "?") {
        ShowHelp();
      } else if (!command.empty()) {
        DoItems(command);
      }
    }
    terminal_.ResumeIdle();
  }

 private:
  bool PseudoForced(int area) const {
    const ByteField force = area == 1 ? SetupRec::ForcePrivateMail : SetupRec::ForcePrivateNetmail;
    return session_.setup.Get(force) != 0 && !exempt_;
  }
  bool BaseForced(const MsgBaseRec& base) const {
    return base.HasFlag(MsgBaseRec::kForcedScan) && !exempt_;
  }
  static ByteField PseudoField(int area) {
    return area == 1 ? DoorUserRec::ScanPrivateMail : DoorUserRec::ScanPrivateNetmail;
  }
  static const char* PseudoName(int area) { return area == 1 ? "Private Mail" : "Private Netmail"; }
  // The area must be from 3 to highest_. Nothing is checked here: a smaller number would wrap to a
  // huge index, a larger one would run past the list. DrawPage and DoItem both keep to that range.
  MsgBaseRec BaseOfArea(int64_t area) {
    MsgBaseRec base = session_.message_bases.NewRecord();
    ReadMessageBase(session_.message_bases, area_records_[static_cast<size_t>(area - 3)], &base);
    return base;
  }

  // Draws the page of areas from index `top`; returns the index after the
  // last one listed.
  int DrawPage(int top) {
    terminal_.ClearScreen();
    terminal_.WritePiped("|09|16" + std::string(79, '\xDC') + "|09|16\r\n");
    terminal_.WritePiped(
        "|11|17###  Description                        ###  Description                       "
        "\r\n");
    terminal_.WritePiped("|08|16" + std::string(79, '\xDF') + "|09|16\r\n");
    int index = top;
    int listed = 0;
    for (; listed < kPageAreas && index < highest_; ++index, ++listed) {
      const int area = index + 1;
      char mark = ' ';
      std::string name;
      if (area <= 2) {
        name = PseudoName(area);
        // Being forced comes before being selected, so a forced area shows "!" whatever the
        // caller's own setting holds.
        if (PseudoForced(area)) {
          mark = '!';
        } else if (user_.Get(PseudoField(area)) != 0) {
          mark = kSelectedMark;
        }
      } else {
        const MsgBaseRec base = BaseOfArea(area);
        name = StripBaseTitle(base);
        if (BaseForced(base)) {
          mark = '!';
        } else if (session_.areas.IsSelected(base.Get(MsgBaseRec::BaseNumber))) {
          mark = kSelectedMark;
        }
      }
      terminal_.WritePiped("|15" + PadLeft(std::to_string(area), 3) + " |10");
      terminal_.WriteText(std::string(1, mark));
      terminal_.WritePiped("|09");
      terminal_.WriteText(PadRight(name, 35));
    }
    // Fills up a short last page, so that the prompt keeps its place: with 6 entries listed, (34 -
    // 6) / 2 gives 14 line ends, and a full page gets none.
    if (index >= highest_) terminal_.WriteText(RepeatLineEnds((kPageAreas - listed) / 2));
    return index;
  }

  static std::string RepeatLineEnds(int n) {
    std::string ends;
    for (int i = 0; i < n; ++i) ends += "\r\n";
    return ends;
  }

  std::string Prompt() {
    terminal_.SetColor(1);
    terminal_.WriteLines(std::string(79, '\xC4'));
    terminal_.SetColor(9);
    terminal_.WriteLines("Base(s) Selection (1-" + std::to_string(highest_) +
                         ",],[,Q=Quit,?=Commands List)");
    terminal_.WriteText(": ");
    terminal_.SetColor(15);
    // Idle handling runs while the caller types and is suspended again once the line is in.
    terminal_.ResumeIdle();
    // Both letter cases are let through because ReadAreaCommand does the upper-casing. The set is
    // put back to PrintableAscii after the read, or later input would stay limited to these
    // characters.
    terminal_.state().AllowedChars =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789[]<>-*+? ";
    std::string command = ReadAreaCommand(terminal_);
    terminal_.state().AllowedChars = PrintableAscii();
    terminal_.SuspendIdle();
    return command;
  }

  void ShowHelp() {
    terminal_.ClearScreen();
    const std::string help = session_.setup.Get(SetupRec::MenuPath) + "KS_AREAS.HLP";
    if (FileExists(session_.drives, help)) {
      terminal_.ShowFile(help, false);
      return;
    }
    terminal_.ResumeIdle();
    terminal_.SetColor(12);
    terminal_.WriteLines("\r\nArea commands help file not available.", 2);
    // Run clears the screen for the next page as soon as this returns, so without the pause the
    // message would be gone before it could be read.
    terminal_.PauseKey();
    terminal_.SuspendIdle();
  }

  void DoItems(const std::string& command) {
    terminal_.WriteLines("", 2);
    // Items take effect from left to right, each on the result of the one before: "+3 3" selects
    // area 3 and then toggles it off. A bad item does not stop the rest, so "3 X 5" still changes
    // 3 and 5.
    for (const std::string& item : SplitAreaItems(command)) DoItem(ParseAreaItem(item, highest_));
    terminal_.ResumeIdle();
    terminal_.PauseKey();
  }

  void DoItem(const AreaItem& item) {
    if (!item.valid) {
      terminal_.SetColor(12);
      terminal_.WriteLines("Invalid area number \"" + item.bad_text + "\".");
      return;
    }
    // Must come before the tests on the lower end: "2-1" has a low of 2 and would otherwise change
    // area 2.
    if (item.high < item.low) return;
    bool pseudo_done = false;
    if (item.low == 1) {
      DoPseudoArea(1, item.operation);
      pseudo_done = true;
    }
    // Area 2 is reached by itself or as part of a range from 1, so "1" leaves it alone while "1-2"
    // and "*" include it.
    if (item.low == 2 || (item.low == 1 && item.high >= 2)) {
      DoPseudoArea(2, item.operation);
      pseudo_done = true;
    }
    // DoPseudoArea changes the record in memory only; this one save covers both pseudo-areas.
    if (pseudo_done) session_.users.SaveUser();
    // Only areas that exist are walked: a number past the last area, or of
    // a base the caller may not read, names nothing.
    const int64_t first = std::max<int64_t>(item.low, 3);
    // Also keeps BaseOfArea's index in range. With 40 areas "1-999" walks 3 to 40, while "1" gives
    // a first of 3 and a last of 1, so no base is touched.
    const int64_t last = std::min<int64_t>(item.high, highest_);
    for (int64_t area = first; area <= last; ++area) DoBase(area, item.operation);
  }

  // Gives the selection an item leads to; an operation other than "+" or "-" inverts the present
  // one.
  static bool Apply(bool selected, char operation) {
    if (operation == '+') return true;
    if (operation == '-') return false;
    return !selected;
  }

  void DoPseudoArea(int area, char operation) {
    terminal_.WritePiped("|09Area |10#" + std::to_string(area) + " |09\"|11");
    terminal_.WriteText(PseudoName(area));
    if (PseudoForced(area)) {
      terminal_.WritePiped("|09");
      terminal_.WriteLines("\" ignored -- area is forced.");
      return;
    }
    // Reached only when the area is not forced. The new value is stored as 0 or 1, and DoItem must
    // save the record afterwards.
    const ByteField field = PseudoField(area);
    const bool now = Apply(user_.Get(field) != 0, operation);
    user_.Set(field, now ? 1 : 0);
    terminal_.SetColor(9);
    terminal_.WriteLines(now ? "\" WILL be scanned." : "\" WILL NOT be scanned.");
  }

  void DoBase(int64_t area, char operation) {
    const MsgBaseRec base = BaseOfArea(area);
    const std::string head = "|09Area |10#" + std::to_string(area) + " |09\"|11";
    if (BaseForced(base)) {
      terminal_.WritePiped(head);
      terminal_.WriteText(StripBaseTitle(base));
      terminal_.WritePiped("|09");
      terminal_.WriteLines("\" ignored -- area is forced.");
      return;
    }
    // The change is made before the line is written, because the text tells the selection that
    // ChangeBase returns.
    const bool selected = ChangeBase(base, operation);
    terminal_.WritePiped(head);
    terminal_.WriteText(StripBaseTitle(base));
    terminal_.WritePiped("|09");
    terminal_.WriteLines(selected ? "\" WILL be scanned." : "\" WILL NOT be scanned.");
  }

  // Changes the base's selection where the visit keeps it; returns the
  // selection after the change (or as it stayed).
  bool ChangeBase(const MsgBaseRec& base, char operation) {
    const uint16_t number = base.Get(MsgBaseRec::BaseNumber);
    // The two kinds of file know the caller by different numbers: his own file by the user record
    // number, the host's scan files by the session's UserNumber.
    if (session_.areas.UseOwnSelection()) {
      const std::string file = OwnScanFileName(session_.setup.Get(SetupRec::ScanPath),
                                               session_.users.UserRecordNumber());
      // A toggle starts from what the file holds, not from SelectedList. Without a value from the
      // file nothing is written, and the list's answer is returned.
      const std::optional<bool> selected = ReadOwnSelected(session_.drives, file, number);
      if (!selected) {
        terminal_.WritePiped("|12 Error!");
        return session_.areas.IsSelected(number);
      }
      const bool now = Apply(*selected, operation);
      // When the item asks for what is already there, neither the file nor SelectedList is
      // touched.
      if (now != *selected) {
        SetOwnSelected(session_.drives, file, number, now);
        Remember(number, now);
      }
      return now;
    }
    const std::string file = HostScanFileName(session_.host_config, base);
    HostScanRec record;
    // The test for the file comes first, so no read is tried on a missing one; a nonzero result
    // from the read counts as a failure.
    if (!FileExists(session_.drives, file) ||
        ReadHostScanRecord(session_.drives, session_.host_config, base, session_.state.UserNumber,
                           &record) != 0) {
      return session_.areas.IsSelected(number);
    }
    const bool was = record.Get(HostScanRec::NewScan) != 0;
    const bool now = Apply(was, operation);
    if (now != was) {
      SetHostNewScan(session_.drives, session_.host_config, base, session_.state.UserNumber, now);
      Remember(number, now);
    }
    return now;
  }

  // SelectedList follows the file, for the scan of this visit.
  void Remember(uint16_t number, bool selected) {
    std::vector<uint16_t>& list = session_.areas.SelectedList();
    // Removing first keeps the number from standing in the list twice. A selected base goes to the
    // end: 5, 7, 9 with 7 selected again becomes 5, 9, 7.
    list.erase(std::remove(list.begin(), list.end(), number), list.end());
    if (selected) list.push_back(number);
  }

  Session& session_;
  Terminal& terminal_;
  DoorUserRec& user_;
  // Worked out once at the start, so the answer stays the same for drawing and changing throughout
  // the screen.
  const bool exempt_;
  std::vector<uint64_t> area_records_;  // the MBASES.DAT record of area k + 3 at k
  int64_t highest_ = 2;
};

}  // namespace

void AreaSelectionScreen(Session& session) { Screen(session).Run(); }

}  // namespace ks

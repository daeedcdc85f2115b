/*
 * Runs reply packets holding a KOVABBS.PDQ or a KOVABBS.REQ through a BwTossRig and compares what
 * the toss leaves behind with what was there before. Each test starts the rig, puts its file in,
 * tosses and then looks at stored records, files, screen or log. The area tests share AreaBench,
 * which selects every base first, so that a base missing afterwards was taken out by the toss.
 */
#include "door/bluewave/bw_offline_config.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/doorfiles/area_scan_file.h"
#include "common/doorfiles/host_scan_file.h"
#include "door/bluewave/bw_pdq_rec.h"
#include "door/bluewave/bw_reply_toss.h"
#include "tests/fixture/bw_reply_packet.h"
#include "tests/fixture/bw_toss_rig.h"

namespace ks {
namespace {

using fixture::BwTestConfig;
using fixture::BwTossRig;

TEST(BwOfflineConfigTest, SettingsAreStoredAndClearFlagsLeaveHisOwn) {
  BwTossRig rig;
  rig.Start();
  DoorUserRec& user = rig.session_.users.user();
  // Hotkeys is set here and left out of the file's flags, so the flags expected below are this old
  // bit joined with the file's two.
  user.Set(DoorUserRec::Flags, DoorUserRec::kHotkeys);
  user.Set(DoorUserRec::Keyword(5), "old keyword");
  user.Set(DoorUserRec::PasswordUsage, 1);
  BwTestConfig config;
  // Only keyword 0 is given. The other nine go into the file empty, which is what must wipe the
  // old keyword 5.
  config.keywords = {"kovasend"};
  // The empty first entry shows that a filter keeps its place: "spam" has to land in slot 1, not
  // move up to 0.
  config.filters = {"", "spam"};
  config.macros = {"+GENERAL", "", "-FIDONET"};
  config.password = "Sesame";
  config.password_type = 3;
  config.flags = PdqHeaderRec::kExpert | PdqHeaderRec::kSkipOwnMessages;
  rig.Put("KOVABBS.PDQ", fixture::PdqFile(config));
  rig.Toss();

  const DoorUserRec stored = rig.DiskDoorUser();
  EXPECT_EQ(stored.Get(DoorUserRec::Keyword(0)), "kovasend");
  EXPECT_EQ(stored.Get(DoorUserRec::Keyword(5)), "");  // empty fields clear
  EXPECT_EQ(stored.Get(DoorUserRec::Filter(1)), "spam");
  // Macros count from 1 in the user record, so config.macros[0] is Macro(1) and config.macros[2]
  // is Macro(3).
  EXPECT_EQ(stored.Get(DoorUserRec::Macro(1)), "+GENERAL");
  EXPECT_EQ(stored.Get(DoorUserRec::Macro(3)), "-FIDONET");
  EXPECT_EQ(stored.Get(DoorUserRec::Password), "Sesame");
  EXPECT_EQ(stored.Get(DoorUserRec::PasswordUsage), 3);
  // Hotkeys clear in the file: still on.
  EXPECT_EQ(stored.Get(DoorUserRec::Flags),
            DoorUserRec::kHotkeys | DoorUserRec::kExpert | DoorUserRec::kSkipOwnMessages);
  EXPECT_TRUE(BwTossRig::Has(rig.Screen(), "Updating your configuration ... Done!\r\n"));
  EXPECT_TRUE(BwTossRig::Has(rig.LogText(), " Updating user's configuration."));
  // A packet of the configuration alone is no error.
  EXPECT_TRUE(BwTossRig::Has(rig.LogText(), " Blue Wave reply packet holds no KOVABBS.UPL"));
}

// GENERAL (1), FIDONET (2), FORCED (3, forced scan) and SECRET (4, which the
// caller may not read), all selected before.
struct AreaBench {
  // Bases and setup are filled in before Start, and the selecting comes after it because Select
  // works through the session.
  AreaBench(uint8_t area_config_mode, bool exempt) {
    rig.bases_.push_back(fixture::ForcedBase("FORCED", 3, "Forced"));
    MsgBaseRec secret = fixture::LocalBase("SECRET", 4, "Secret");
    secret.Set(MsgBaseRec::ReadCondition, "s255");
    rig.bases_.push_back(secret);
    SetupRec& setup = rig.bbs_.setup();
    setup.Set(SetupRec::AreaConfigMode, area_config_mode);
    // With an empty condition the caller may drop forced areas; "s255" is one he does not meet, so
    // FORCED stays selected.
    setup.Set(SetupRec::ForcedAreaExemptAcs, exempt ? "" : "s255");
    rig.Start();
    for (const MsgBaseRec& base : rig.bases_) Select(base, true);
  }
  std::string ScanFile() {
    return OwnScanFileName(rig.session_.setup.Get(SetupRec::ScanPath),
                           rig.session_.users.UserRecordNumber());
  }
  // Writes the selection files directly, without the tosser. OnDisk has to branch on
  // UseOwnSelection in the same way, or it would read files that were never written.
  void Select(const MsgBaseRec& base, bool on) {
    Session& s = rig.session_;
    if (s.areas.UseOwnSelection()) {
      SetOwnSelected(s.drives, ScanFile(), base.Get(MsgBaseRec::BaseNumber), on);
    } else {
      SetHostNewScan(s.drives, s.host_config, base, s.state.UserNumber, on);
    }
  }
  // The selected base numbers as the caller's files hold them.
  std::vector<uint16_t> OnDisk() {
    Session& s = rig.session_;
    if (s.areas.UseOwnSelection()) {
      // The predicate accepts every base, so it hides none from the result, not even SECRET.
      return LoadOwnSelection(s.drives, ScanFile(), s.message_bases, false,
                              [](const MsgBaseRec&) { return true; })
          .selected;
    }
    return LoadHostSelection(s.drives, s.host_config, s.message_bases, s.state.UserNumber,
                             [](int) {});
  }
  void Toss(const std::vector<std::string>& tags) {
    BwTestConfig config;
    // The flag is set even when `tags` is empty; the file then announces a list but holds no area
    // record.
    config.flags = PdqHeaderRec::kAreaList;
    config.areas = tags;
    rig.Put("KOVABBS.PDQ", fixture::PdqFile(config));
    rig.Toss();
  }
  BwTossRig rig;
};

TEST(BwOfflineConfigTest, AreaListSelectsExactlyItsReadableBasesAndKeepsForcedOnes) {
  struct Case {
    uint8_t mode;  // AreaConfigMode: 1 own <n>.SCN, 0 the host's scan files
    bool exempt;
    std::vector<uint16_t> selected;
  };
  // From {1, 2, 3, 4} the list keeps 2, which it names. 1 goes because it is not named, 4 goes
  // although it is named, and 3 stays unless the caller is exempt. Both ways of storing the
  // selection must agree.
  for (const Case& c :
       {Case{1, false, {2, 3}}, Case{1, true, {2}}, Case{0, false, {2, 3}}, Case{0, true, {2}}}) {
    SCOPED_TRACE(std::to_string(c.mode) + (c.exempt ? " exempt" : ""));
    AreaBench test(c.mode, c.exempt);
    // FIDONET in lower case, SECRET that he cannot read, a tag of no base.
    test.Toss({"fidonet", "SECRET", "NOSUCH"});
    // The session's list and the files are checked apart, since either could be updated without
    // the other.
    EXPECT_EQ(test.rig.session_.areas.SelectedList(), c.selected);
    EXPECT_EQ(test.OnDisk(), c.selected);
    EXPECT_TRUE(BwTossRig::Has(test.rig.Screen(), "Updating area configuration ... "));
    // The four backspaces move the cursor back over the four characters of "100%", so that Done!
    // is written over them.
    EXPECT_TRUE(BwTossRig::Has(test.rig.Screen(), "100%\b\b\b\bDone!\r\n\r\n"))
        << test.rig.Screen();
  }
}

TEST(BwOfflineConfigTest, AnEmptyAreaListLeavesTheSelection) {
  AreaBench test(1, true);
  // With no area record the reader gives no area_tags at all, which is different from a list that
  // wants nothing and would clear the selection.
  test.Toss({});
  EXPECT_EQ(test.OnDisk(), (std::vector<uint16_t>{1, 2, 3, 4}));
  EXPECT_FALSE(BwTossRig::Has(test.rig.Screen(), "Updating area configuration"));
}

// The request list is the file requests' business, served after the toss
// from the work directory: the tosser leaves it as it came.
TEST(BwOfflineConfigTest, RequestListIsLeftForTheFileRequests) {
  BwTossRig rig;
  rig.Start();
  // The escape byte and the empty name would show up as changes if the toss filtered or rewrote
  // the list.
  const std::string req = fixture::ReqFile({"KOVASEND.ZIP", std::string("EVIL\x1B.TXT"), ""});
  rig.Put("KOVABBS.REQ", req);
  rig.Toss();
  std::string left;
  CheckDos(platform::ReadWholeFile({}, rig.WorkDir() + "KOVABBS.REQ", &left));
  EXPECT_EQ(left, req);
}

}  // namespace
}  // namespace ks

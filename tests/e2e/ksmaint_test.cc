// The real KSMAINT on a tree of many door users, run to its end and killed
// at random moments: after every kill each file is whole (old or new), and
// the next run finishes the job, so that every kept user ends with his own
// area selection and the files come out as an uninterrupted run leaves them.
#include "maint/ksmaint.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/doorfiles/area_scan_rec.h"
#include "common/doorfiles/dupe_rec.h"
#include "tests/fixture/maint_tree.h"
#include "tests/fixture/random.h"
#include "tests/fixture/run_program.h"
#include "tests/fixture/session_harness.h"

namespace ks {
namespace {

namespace fs = std::filesystem;
using fixture::MaintTree;
using fixture::ReadFileBytes;

constexpr uint32_t kUsers = 600;
constexpr uint32_t kDupes = 3000;
constexpr int16_t kMaxDupes = 1000;
constexpr uint16_t kBits = 11;  // bases 1..11 hold a user's number in their Selected bytes
const std::vector<std::string> kEveryOption = {"PACKSCAN", "nuke=30", "PackDupes"};
const std::vector<std::string> kNukeOnly = {"NUKE=30"};

// User j's selection: base b (1..11) selected when bit b - 1 of j is set,
// with a record of a base that is gone among them.
std::string Selection(uint32_t j, bool packed) {
  std::string bytes;
  for (uint16_t b = 1; b <= kBits; ++b) {
    if (!packed && b - 1u == j % kBits) {
      bytes += AreaScanRec::Of(static_cast<uint16_t>(900 + j % 50), true).view();
    }
    bytes += AreaScanRec::Of(b, (j >> (b - 1)) & 1).view();
  }
  return bytes;
}

struct Design {
  std::vector<bool> idle;       // removed by NUKE=30
  std::vector<bool> has_scan;   // has a <j>.SCN
  std::set<std::string> whole;  // every whole content a selection file may have
  std::string old_users, new_users, old_dupes, new_dupes;
  // Name in scan/ -> bytes after every option, and after NUKE alone.
  std::map<std::string, std::string> final_scan, nuked_scan;
};

Design MakeDesign(uint64_t seed) {
  Design d;
  fixture::Random random(seed);
  const int32_t now = static_cast<int32_t>(time(nullptr));
  uint32_t kept = 0;
  for (uint32_t j = 0; j < kUsers; ++j) {
    d.idle.push_back(random.Percent(35));
    d.has_scan.push_back(!random.Percent(10));
    const int32_t last_visit = d.idle[j] ? now - 40 * 86400 : now - 86400;
    DoorUserRec user = MaintTree::User("user " + std::to_string(j), last_visit);
    d.old_users += user.view();
    d.whole.insert(Selection(j, false));
    d.whole.insert(Selection(j, true));
    if (d.idle[j]) continue;
    d.new_users += user.view();
    if (d.has_scan[j]) {
      d.final_scan[std::to_string(kept) + ".SCN"] = Selection(j, true);
      d.nuked_scan[std::to_string(kept) + ".SCN"] = Selection(j, false);
    }
    ++kept;
  }
  return d;
}

void WriteTree(MaintTree& tree, const Design& d) {
  fixture::WriteFileBytes(tree.UsersFile(), d.old_users);
  for (const auto& entry : fs::directory_iterator(tree.ScanDir())) fs::remove(entry.path());
  for (uint32_t j = 0; j < kUsers; ++j) {
    if (d.has_scan[j]) fixture::WriteFileBytes(tree.ScanFile(j), Selection(j, false));
  }
  tree.WriteDupes(kDupes);
  for (const auto& entry : fs::directory_iterator(tree.DoorDir())) {
    const std::string name = entry.path().filename().string();
    if (name != "SETUP.KS" && name != "USERS.KS" && name != "DUPES.KS") fs::remove(entry.path());
  }
}

std::map<std::string, std::string> FilesIn(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(dir))
    files[entry.path().filename().string()] = ReadFileBytes(entry.path().string());
  return files;
}

// Starts KSMAINT in the door's directory, with its screen thrown away.
pid_t StartKsmaint(const MaintTree& tree, const std::vector<std::string>& options) {
  const std::string program = fixture::BuiltProgram("ksmaint");
  const std::string dir = tree.DoorDir();
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    fixture::ExecProgram(program, options, "");
  }
  return pid;
}

int WaitFor(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return fixture::ExitCodeOf(status);
}

class KsmaintKillTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tree_.bbs().setup().Set(SetupRec::MaxDupes, kMaxDupes);
    tree_.WriteBbs();
    tree_.AddBases({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
    design_ = MakeDesign(16);
    WriteTree(tree_, design_);
    design_.old_dupes = ReadFileBytes(tree_.DupesFile());
    design_.new_dupes = design_.old_dupes.substr((kDupes - kMaxDupes) * DupeRec::kSize);
  }

  // The files are as an uninterrupted run leaves them: of every option, or
  // of NUKE alone.
  void ExpectFinished(const std::string& what, bool every_option = true) {
    EXPECT_TRUE(ReadFileBytes(tree_.UsersFile()) == design_.new_users) << what;
    EXPECT_TRUE(ReadFileBytes(tree_.DupesFile()) ==
                (every_option ? design_.new_dupes : design_.old_dupes))
        << what;
    const auto scan = FilesIn(tree_.ScanDir());
    const auto& expected = every_option ? design_.final_scan : design_.nuked_scan;
    EXPECT_EQ(scan.size(), expected.size()) << what;
    EXPECT_TRUE(scan == expected) << what;
    std::set<std::string> door_names;
    for (const auto& [name, bytes] : FilesIn(tree_.DoorDir())) door_names.insert(name);
    EXPECT_EQ(door_names, (std::set<std::string>{"DUPES.KS", "SETUP.KS", "USERS.KS"})) << what;
  }

  MaintTree tree_;
  Design design_;
};

TEST_F(KsmaintKillTest, ARunToItsEndLeavesEveryKeptUserWithHisOwnSelection) {
  fixture::RunOptions options;
  options.args = kEveryOption;
  options.cwd = tree_.DoorDir();
  const fixture::RunResult run = fixture::RunProgram(fixture::BuiltProgram("ksmaint"), options);
  ASSERT_EQ(run.exit_code, kMaintDone) << run.output;
  EXPECT_NE(run.output.find("Done!"), std::string::npos);
  ExpectFinished("uninterrupted");
}

TEST_F(KsmaintKillTest, KilledAtRandomMomentsTheNextRunFinishesTheJob) {
  // Runs of every option, killed at any moment of the run (how long one
  // takes is measured first), and runs of NUKE alone, killed within a few
  // milliseconds after the renumbering began (a mistake in the order of
  // its steps fails here).
  const std::vector<std::string>* kinds[2] = {&kEveryOption, &kNukeOnly};
  int64_t run_us[2];
  for (int kind = 0; kind < 2; ++kind) {
    WriteTree(tree_, design_);
    const int64_t start = fixture::MonotonicMs();
    ASSERT_EQ(WaitFor(StartKsmaint(tree_, *kinds[kind])), kMaintDone);
    run_us[kind] = std::max<int64_t>(1000, (fixture::MonotonicMs() - start) * 1000);
  }

  fixture::Random random(1016);
  int stopped_in_renumbering = 0, killed = 0;
  for (int trial = 0; trial < 24; ++trial) {
    const int kind = trial % 2;
    WriteTree(tree_, design_);
    const std::string what = "trial " + std::to_string(trial);
    const pid_t pid = StartKsmaint(tree_, *kinds[kind]);
    int status = 0;
    if (kind == 1) {
      // Runs of NUKE alone are killed soon after the renumbering began.
      const std::string plan = tree_.DoorDir() + "KSMAINT.JNL";
      while (!fs::exists(plan) && waitpid(pid, &status, WNOHANG) == 0) {
      }
      usleep(random.Below(20000));
    } else {
      usleep(static_cast<useconds_t>(random.Below(static_cast<uint32_t>(run_us[kind]))));
    }
    kill(pid, SIGKILL);
    if (WaitFor(pid) == 256 + SIGKILL) ++killed;

    // Every file is whole: old or new.
    const std::string users = ReadFileBytes(tree_.UsersFile());
    EXPECT_TRUE(users == design_.old_users || users == design_.new_users) << what;
    const std::string dupes = ReadFileBytes(tree_.DupesFile());
    EXPECT_TRUE(dupes == design_.old_dupes || dupes == design_.new_dupes) << what;
    for (const auto& [name, bytes] : FilesIn(tree_.ScanDir())) {
      // A packed file before its rename (.SC$) may be cut; nothing else.
      if (!name.ends_with(".SC$")) {
        EXPECT_TRUE(design_.whole.contains(bytes)) << what << " " << name;
      }
    }
    if (fs::exists(tree_.DoorDir() + "KSMAINT.JNL")) ++stopped_in_renumbering;

    ASSERT_EQ(WaitFor(StartKsmaint(tree_, *kinds[kind])), kMaintDone) << what;
    ExpectFinished(what, kind == 0);
  }
  // The kills did land inside runs, some of them inside the renumbering.
  EXPECT_GT(killed, 0);
  EXPECT_GT(stopped_in_renumbering, 0);
  RecordProperty("killed", killed);
  RecordProperty("stopped_in_renumbering", stopped_in_renumbering);
}

// The real door with a caller at its menu: KSMAINT changes nothing and ends
// with 1; once the caller has left, the same run does its work.
TEST(KsmaintDoorInUseTest, RefusesWhileTheRealDoorHasACaller) {
  MaintTree tree;
  tree.bbs().SetRemote(1, 38400);
  tree.WriteBbs();
  // Two users who never came back; the caller becomes user 2.
  tree.WriteUsers({MaintTree::User("gone 0", 0), MaintTree::User("gone 1", 0)});
  tree.WriteScan(0, {1});
  tree.WriteScan(1, {1});

  fixture::SessionHarness door;
  fixture::SessionOptions options;
  options.args = tree.bbs().DoorArguments();
  for (const auto& [name, value] : tree.bbs().Environment()) options.env[name] = value;
  door.Start(options);
  ASSERT_TRUE(door.WaitFor("[Pause]")) << door.caller_output();
  door.Send("\r");
  ASSERT_TRUE(door.WaitFor("Your selection, John Q: ")) << door.caller_output();
  ASSERT_TRUE(fs::exists(tree.ScanFile(2)));

  fixture::RunOptions maint;
  maint.args = {"NUKE=1", "PACKSCAN"};
  maint.cwd = tree.DoorDir();
  const auto before = FilesIn(tree.DoorDir());
  const auto scan_before = FilesIn(tree.ScanDir());
  fixture::RunResult run = fixture::RunProgram(fixture::BuiltProgram("ksmaint"), maint);
  EXPECT_EQ(run.exit_code, kMaintDoorInUse) << run.output;
  EXPECT_NE(run.output.find("Node 1 is in the door"), std::string::npos) << run.output;
  EXPECT_TRUE(FilesIn(tree.DoorDir()) == before);
  EXPECT_TRUE(FilesIn(tree.ScanDir()) == scan_before);

  door.Send("q");
  EXPECT_EQ(door.Wait(), 0);
  run = fixture::RunProgram(fixture::BuiltProgram("ksmaint"), maint);
  EXPECT_EQ(run.exit_code, kMaintDone) << run.output;
  EXPECT_EQ(tree.UserNames(), (std::vector<std::string>{"JOHNNY PUBLIC"}));
  EXPECT_TRUE(ReadFileBytes(tree.ScanFile(0)) == scan_before.at("2.SCN"));
  EXPECT_FALSE(fs::exists(tree.ScanFile(1)));
  EXPECT_FALSE(fs::exists(tree.ScanFile(2)));
}

}  // namespace
}  // namespace ks

/*
 * Drives Upload from prompt to cleared work directory on a BBS laid out in temporary directories,
 * then checks UnpackSizeLimit by itself. A typical test puts an archive in the local caller's
 * reply directory, queues a key and calls Upload; the verdict comes from the messages stored in
 * GEN, the screen, the log and what is left on disk. Changes to the setup records come before
 * Open. The bench derived from UploadBench also records a directory outside the BBS beforehand and
 * compares it after the visit, for archives with links, climbing names or too large a file.
 */
#include "door/transfer/upload.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "common/platform/directory.h"
#include "common/platform/file.h"
#include "door/transfer/session_transfer.h"
#include "tests/fixture/bw_reply_packet.h"
#include "tests/fixture/qwk_reply_test_packet.h"
#include "tests/fixture/scan_rig.h"
#include "tests/fixture/transfer_fixture.h"

namespace ks {
namespace {

constexpr int64_t kLater = 1000;

// A local caller with one base, GEN (number 7), and the reply directory.
struct UploadBench {
  // The work directory is made here, before any session is open, so that a test can put files in
  // it for Upload to clear, as LEFTOVER.TXT is below.
  UploadBench() {
    rig.AddBase(fixture::LocalBase("GEN", 7, "General"));
    platform::MakeDirectory({}, WorkDir());
  }
  std::string Up(std::string_view name) { return rig.bbs().NativeDir("up") + std::string(name); }
  // One level below temp, so a member named "../ESCAPED.TXT" would land in temp itself, where the
  // later tests look for it.
  std::string WorkDir() { return rig.bbs().NativeDir("temp") + "1/"; }
  // A QWK reply with one message to GEN, as `name` in the reply directory.
  void PutQwkReply(const std::string& name = "KOVABBS.REP") {
    fixture::TempDir packing;
    fixture::TestReply reply;
    // The number GEN got in the constructor; it ties the packed message to that base.
    reply.conference = 7;
    // In capitals on purpose: the toss is expected to store it as "From The Reader".
    reply.subject = "FROM THE READER";
    platform::WriteWholeFile({}, packing.path() + "KOVABBS.MSG", fixture::ReplyFile({reply}));
    fixture::ZipFiles(packing.path(), Up(name), {"KOVABBS.MSG"});
  }
  std::vector<fixture::StoredMessage> Posts() {
    return fixture::ReadMessages(rig.msg_dir(), "GEN");
  }
  const std::string& Screen() { return rig.view.text(); }

  fixture::ScanRig rig;
};

// Both values of DeleteLocalReplies are run because the reply lies in the local caller's own
// directory: with 0 the file must still be there after the toss, with 1 it must be gone.
TEST(UploadTest, LocalQwkReplyIsUnpackedAndTossed) {
  for (uint8_t delete_replies : {0, 1}) {
    SCOPED_TRACE(static_cast<int>(delete_replies));
    // A new bench for each value. With a shared one the second pass would also find the first
    // pass's message, and the count of one post would fail.
    UploadBench test;
    test.rig.setup().Set(SetupRec::DeleteLocalReplies, delete_replies);
    test.PutQwkReply();
    platform::WriteWholeFile({}, test.WorkDir() + "LEFTOVER.TXT", "x");
    test.rig.Open();
    test.rig.keyboard.Press("\r", kLater);  // the key after the toss
    Upload(test.rig.session());

    std::vector<fixture::StoredMessage> posts = test.Posts();
    ASSERT_EQ(posts.size(), 1u) << test.Screen();
    EXPECT_EQ(posts[0].header.Get(MsgHeaderRec::Subject), "From The Reader");
    EXPECT_EQ(platform::RegularFileExists({}, test.Up("KOVABBS.REP")), delete_replies == 0);
    // Cleared before the upload and after the toss.
    EXPECT_TRUE(platform::FindFiles({}, test.WorkDir() + "*.*").empty());
    EXPECT_NE(test.rig.LogText().find(" Message to \"All\" in base \"GEN\""), std::string::npos)
        << test.rig.LogText();
  }
}

TEST(UploadTest, PromptNamesBothRepliesBetweenRulesOfTheirLength) {
  UploadBench test;
  test.rig.Open();
  // Upload returns only when the visit is over, so the key must be queued before the call. No
  // reply was put in the directory here: the prompt is shown before Upload looks for one, and the
  // key answers the pause after the "does not exist" message.
  test.rig.keyboard.Press("\r", kLater);
  Upload(test.rig.session());
  // 2 x "KOVABBS" + "Zmodem" + 37.
  const std::string rule(57, '\xC4');
  // Upload writes this line with |09 and |11 colour codes in it; the screen text is expected
  // without them.
  const std::string prompt = "Please begin upload of KOVABBS.NEW or KOVABBS.REP with Zmodem\r\n";
  EXPECT_NE(test.Screen().find(rule + "\r\n" + prompt + rule + "\r\n" +
                               "Press <CTRL-X> several times to abort upload.\r\n\r\n"),
            std::string::npos)
      << test.Screen();
}

TEST(UploadTest, MissingLocalReplyIsReportedWithAPauseUnlessAutomatic) {
  for (bool automatic : {false, true}) {
    SCOPED_TRACE(automatic);
    UploadBench test;
    test.rig.Open();
    // AutoUpload belongs to the session's state and not to the setup records, so it is set on the
    // opened session.
    test.rig.session().state.AutoUpload = automatic;
    test.rig.keyboard.Press("\r", kLater);
    Upload(test.rig.session());
    EXPECT_NE(test.Screen().find(test.Up("KOVABBS.NEW") + " does not exist!\r\n"),
              std::string::npos)
        << test.Screen();
    // Checks both directions: the pause must appear when the upload is not automatic and must be
    // absent when it is, as nobody may be there to press a key.
    EXPECT_EQ(test.Screen().find("[Pause]") != std::string::npos, !automatic);
    EXPECT_TRUE(test.Posts().empty());
  }
}

TEST(UploadTest, LocalBlueWaveReplyIsUnpackedAndTossed) {
  for (uint8_t delete_replies : {0, 1}) {
    SCOPED_TRACE(static_cast<int>(delete_replies));
    UploadBench test;
    test.rig.setup().Set(SetupRec::DeleteLocalReplies, delete_replies);
    fixture::TempDir packing;
    fixture::BwTestReply reply;
    reply.echo_tag = "GEN";
    reply.subject = "From the reader";
    // This reply takes two members: the UPL file with the base's tag and the subject, and
    // 00000.MSG with the text. The base is found by its tag GEN, not by a number as in the QWK
    // packet.
    platform::WriteWholeFile({}, packing.path() + "KOVABBS.UPL", fixture::UplFile({reply}));
    platform::WriteWholeFile({}, packing.path() + "00000.MSG", "Hello there\r\n");
    fixture::ZipFiles(packing.path(), test.Up("KOVABBS.NEW"), {"KOVABBS.UPL", "00000.MSG"});
    test.rig.Open();
    test.rig.keyboard.Press("\r", kLater);
    Upload(test.rig.session());

    std::vector<fixture::StoredMessage> posts = test.Posts();
    ASSERT_EQ(posts.size(), 1u) << test.Screen();
    // The subject keeps its case here, unlike the capitals of the QWK test.
    EXPECT_EQ(posts[0].header.Get(MsgHeaderRec::Subject), "From the reader");
    EXPECT_EQ(posts[0].lines.at(0), "Hello there");
    EXPECT_EQ(platform::RegularFileExists({}, test.Up("KOVABBS.NEW")), delete_replies == 0);
    EXPECT_TRUE(platform::FindFiles({}, test.WorkDir() + "*.*").empty());
    // The reply is tossed: no refusal text on the screen or in the log.
    EXPECT_EQ(test.Screen().find("cannot be tossed here"), std::string::npos);
    EXPECT_EQ(test.rig.LogText().find(" Blue Wave reply packet not tossed"), std::string::npos);
    EXPECT_NE(test.rig.LogText().find(" Message to \"All\" in base \"GEN\""), std::string::npos);
  }
}

TEST(UploadTest, FailingArchiverLeavesTheReplyUntossed) {
  UploadBench test;
  test.rig.setup().SetArchiver(1, fixture::ArchiverSlot("FALSE", "", "false %F"));
  // Set to 1 so that the surviving file proves something: ProcessReplyFile deletes the reply only
  // after Unpack has succeeded, so a packet that could not be unpacked is still there to try
  // again.
  test.rig.setup().Set(SetupRec::DeleteLocalReplies, 1);
  test.PutQwkReply();
  test.rig.Open();
  Upload(test.rig.session());
  EXPECT_NE(test.Screen().find("Archiver unsucessfull."), std::string::npos);
  EXPECT_TRUE(platform::RegularFileExists({}, test.Up("KOVABBS.REP")));
  EXPECT_TRUE(test.Posts().empty());
}

namespace fs = std::filesystem;

// Every entry below `dir` with its kind and contents, links not followed.
std::map<std::string, std::string> Snapshot(const std::string& dir) {
  // Meant to be compared whole with an earlier snapshot of the same directory: an entry added,
  // removed or pointed elsewhere, or one changed byte in a file, makes the maps differ. Times and
  // permissions are not recorded.
  std::map<std::string, std::string> entries;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir)) {
    // The link question comes first because is_directory() follows links: a link to a directory
    // would otherwise be recorded as "dir" and its target lost.
    std::string what = entry.is_symlink()     ? "link " + fs::read_symlink(entry).string()
                       : entry.is_directory() ? "dir"
                                              : "file ";
    if (what == "file ") {
      std::ifstream in(entry.path(), std::ios::binary);
      what += std::string(std::istreambuf_iterator<char>(in), {});
    }
    entries[entry.path().string()] = what;
  }
  return entries;
}

// A caller who sends hostile reply archives, a directory outside the BBS
// that they aim at, and the door's own directory with SETUP.KS.
struct AttackBench : UploadBench {
  // Opens the session unless `open` is false (for a test that changes the
  // setup first).
  explicit AttackBench(bool open = true) {
    fs::create_directories(outside.path() + "DIR");
    // The stream is a temporary that closes at the end of the statement, so the bytes are on disk
    // when Snapshot reads them below.
    std::ofstream(outside.path() + "DIR/SETUP.KS") << "the sysop's";
    // Tossed as replies, this would post "Stolen" into GEN.
    fixture::TestReply stolen;
    stolen.conference = 7;
    // The toss changes the case, so ExpectContained looks for "Stolen".
    stolen.subject = "STOLEN";
    std::ofstream(outside.path() + "SECRET.MSG", std::ios::binary) << fixture::ReplyFile({stolen});
    before_outside = Snapshot(outside.path());
    before_setup = File(Door() + "SETUP.KS");
    if (open) rig.Open();
  }
  std::string Door() { return rig.bbs().NativeDir("door"); }
  std::string Packing() { return packing.path(); }
  // A path that cannot be opened gives "", just as an empty file does.
  static std::string File(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The reply file with one good reply, in the packing directory.
  void PutReply(const std::string& subject = "FROM THE READER") {
    fixture::TestReply reply;
    reply.conference = 7;
    reply.subject = subject;
    std::ofstream(Packing() + "KOVABBS.MSG", std::ios::binary) << fixture::ReplyFile({reply});
  }
  // One whole upload. It may be called again on the same bench, with the same session, to show
  // what one packet leaves for the next.
  void Visit() {
    rig.keyboard.Press("\r", kLater);  // any pause
    Upload(rig.session());
  }
  // directory_iterator lists links and directories as well as files, so a leftover of any kind
  // counts.
  std::vector<std::string> WorkEntries() {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(WorkDir()))
      names.push_back(entry.path().filename().string());
    return names;
  }
  // Nothing outside the work directory changed; the work directory is empty.
  void ExpectContained() {
    EXPECT_EQ(Snapshot(outside.path()), before_outside);
    EXPECT_EQ(File(Door() + "SETUP.KS"), before_setup);
    EXPECT_EQ(WorkEntries(), std::vector<std::string>{});
    // In temp itself only directories and files beginning with TEMPLOG or SCANTABL are accepted;
    // any other file there, such as one unpacked as "../NAME", fails the test.
    for (const fs::directory_entry& entry : fs::directory_iterator(rig.bbs().NativeDir("temp")))
      EXPECT_TRUE(entry.is_directory() || entry.path().filename().string().starts_with("TEMPLOG") ||
                  entry.path().filename().string().starts_with("SCANTABL"))
          << entry.path();
    // The snapshot cannot show that an outside file was merely read. If SECRET.MSG had been tossed
    // through a link, its message would turn up here.
    for (const auto& post : Posts()) EXPECT_NE(post.header.Get(MsgHeaderRec::Subject), "Stolen");
  }

  fixture::TempDir outside;
  fixture::TempDir packing;
  // Filled by the constructor once the files in `outside` are written; a test that adds to that
  // directory afterwards makes ExpectContained fail.
  std::map<std::string, std::string> before_outside;
  std::string before_setup;
};

// The caller's first packet holds a link D to the door's directory, his
// second D/SETUP.KS: unpacked through the link it would replace SETUP.KS.
TEST(UploadAttackTest, LinkFromOneUploadIsGoneBeforeTheNext) {
  AttackBench test;
  test.PutReply("FIRST");
  fs::create_directory_symlink(test.Door(), test.Packing() + "D");
  fixture::ZipWithLinks(test.Packing(), test.Up("KOVABBS.REP"), {"D", "KOVABBS.MSG"});
  test.Visit();
  EXPECT_NE(
      test.rig.LogText().find(" Removed \"D\" from the unpacked reply packet: a symbolic link"),
      std::string::npos)
      << test.rig.LogText();
  test.ExpectContained();

  // This removes the link, not the door's directory. Were the link still there, the SETUP.KS
  // written two lines on would go through it into the door's directory and the test itself would
  // do the damage.
  fs::remove(test.Packing() + "D");
  fs::create_directory(test.Packing() + "D");
  std::ofstream(test.Packing() + "D/SETUP.KS") << "the caller's";
  test.PutReply("SECOND");
  // With the old archive gone, the second one can hold nothing of the first, above all not the
  // link D.
  fs::remove(test.Up("KOVABBS.REP"));
  fixture::ZipWithLinks(test.Packing(), test.Up("KOVABBS.REP"), {"D", "KOVABBS.MSG"});
  test.Visit();
  test.ExpectContained();
  // Both packets were tossed all the same.
  ASSERT_EQ(test.Posts().size(), 2u) << test.Screen();
  EXPECT_EQ(test.Posts()[1].header.Get(MsgHeaderRec::Subject), "Second");
}

TEST(UploadAttackTest, WhatIsNoPlainFileIsRemovedBeforeTheToss) {
  struct Case {
    const char* name;
    std::vector<fixture::ZipMember> members;  // beside a good KOVABBS.MSG unless it is one
    const char* logged;
    // 1 where a plain KOVABBS.MSG is left to toss, 0 where that file was itself the link or the
    // archiver failed.
    size_t posts;
  };
  using M = fixture::ZipMember;
  AttackBench names;  // only for the paths the cases aim at
  const std::string outside = names.outside.path();
  const std::string reply = fixture::ReplyFile({[] {
    fixture::TestReply good;
    good.conference = 7;
    return good;
  }()});
  const Case cases[] = {
      {"dangling link named like a packet file",
       {{"MESSAGES.DAT", outside + "PLANTED.DAT", M::kLink}, {"KOVABBS.MSG", reply}},
       " Removed \"MESSAGES.DAT\" from the unpacked reply packet: a symbolic link",
       1},
      {"link named like the reply file",
       {{"KOVABBS.MSG", outside + "SECRET.MSG", M::kLink}},
       " Removed \"KOVABBS.MSG\" from the unpacked reply packet: a symbolic link",
       0},
      // unzip makes links last and refuses the file below one: the archiver
      // fails, and what it left is cleared.
      {"link and a file through it in one archive",
       {{"D", outside + "DIR", M::kLink}, {"D/SETUP.KS", "the caller's"}, {"KOVABBS.MSG", reply}},
       " DOS exit code = 2",
       0},
      {"subdirectory",
       {{"SUB/", "", M::kDirectory},
        {"SUB/KOVABBS.MSG", reply},
        {"SUB/DEEP/X.TXT", "x"},
        {"KOVABBS.MSG", reply}},
       " Removed \"SUB\" from the unpacked reply packet: a directory",
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AttackBench test;
    fixture::WriteZip(test.Up("KOVABBS.REP"), c.members);
    test.Visit();
    EXPECT_NE(test.rig.LogText().find(c.logged), std::string::npos) << test.rig.LogText();
    // The subdirectory case packs KOVABBS.MSG twice, yet expects one post: the copy in SUB goes
    // with its directory before the toss, and only the one at the top is read.
    EXPECT_EQ(test.Posts().size(), c.posts) << test.Screen();
    test.ExpectContained();
    // Looked for separately because the links point into the directory of `names`, while
    // ExpectContained compares the one belonging to `test`.
    EXPECT_FALSE(fs::exists(outside + "PLANTED.DAT"));
  }
}

// Not only unzip: whatever the sysop's archiver leaves is checked, and a
// name with control bytes cannot break the log's lines or colour its screen.
TEST(UploadAttackTest, AnyArchiversLinksAreRemovedAndNamedSafely) {
  struct Case {
    std::string unpack;  // the archiver's unpack command, after the outside directory
    std::string logged;
  };
  const Case cases[] = {
      {"ln -s @DIR X\x1b[2J\r\nY",
       " Removed \"X?[2J??Y\" from the unpacked reply packet: a symbolic link"},
      // A second name of a file outside, named like the reply file.
      {"ln @SECRET.MSG KOVABBS.MSG",
       " Removed \"KOVABBS.MSG\" from the unpacked reply packet: "
       "a hard link, a second name of a file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unpack);
    AttackBench test(false);
    std::string unpack = c.unpack;
    // The outside directory is known only once the bench exists, hence the "@" in its place until
    // now. Every case needs one: without it find gives npos and replace throws.
    unpack.replace(unpack.find('@'), 1, test.outside.path());
    test.rig.setup().SetArchiver(1, fixture::ArchiverSlot("LN", "", unpack));
    test.rig.Open();
    // The file only has to exist for Upload to go on to the unpack command, which has no %F and
    // therefore never names it.
    std::ofstream(test.Up("KOVABBS.REP")) << "not an archive";
    test.Visit();
    EXPECT_NE(test.rig.LogText().find(c.logged), std::string::npos) << test.rig.LogText();
    // For the hard link this also shows that removing the second name left SECRET.MSG and its
    // bytes alone.
    test.ExpectContained();
  }
}

// Names that climb out of the work directory or start at the root.
TEST(UploadAttackTest, NamesOutsideTheWorkDirectoryWriteNothingThere) {
  AttackBench test;
  const std::string work = test.WorkDir();
  const std::string reply = fixture::ReplyFile({fixture::TestReply()});
  const std::string absolute = test.outside.path() + "ABSOLUTE.TXT";
  // WriteZip takes member names from this list, not from files on disk, so they can climb or be
  // absolute. In the third, surplus ".." steps stay at the root, so the climb need not match the
  // depth of the work directory.
  fixture::WriteZip(test.Up("KOVABBS.REP"),
                    {{"../ESCAPED.TXT", "up one"},
                     {"../../door/SETUP.KS", "the caller's"},
                     {"../../../../../../../../../.." + absolute, "from the root"},
                     {absolute, "absolute"},
                     {"KOVABBS.MSG", reply}});
  // No number of posts is expected: the archiver may fail or may store such members under other
  // names, and the test only fixes where nothing may be written.
  test.Visit();
  EXPECT_FALSE(fs::exists(test.rig.bbs().NativeDir("temp") + "ESCAPED.TXT"));
  EXPECT_FALSE(fs::exists(absolute));
  test.ExpectContained();
}

TEST(UploadAttackTest, FileBeyondTheSizeLimitFailsTheArchiver) {
  struct Case {
    std::string setting;
    size_t size;
    bool fails;
  };
  // The limit itself is still allowed: 65536 bytes unpack under 64K, 65537 do not. In the failing
  // case the file stops growing at the limit, which is why LogSizeLimitReached reports a size
  // equal to it; in the passing case the size is the same, but Unpack succeeded and that function
  // is not called.
  for (const Case& c :
       {Case{"64K", 65536, false}, Case{"64K", 65537, true}, Case{"100000", 100001, true}}) {
    SCOPED_TRACE(c.setting + " " + std::to_string(c.size));
    ::setenv("KOVASEND_UNPACK_LIMIT", c.setting.c_str(), 1);
    // Made after the variable is set, so the limit is in place whether Open or Upload reads it.
    // The variable is unset after the visit because the environment belongs to the whole test
    // process and would reach later tests.
    AttackBench test;
    // The reply file itself, one reply and then blocks of blanks.
    std::string file = fixture::ReplyFile({[] {
      fixture::TestReply good;
      good.conference = 7;
      return good;
    }()});
    file.resize(c.size, ' ');
    std::ofstream(test.Packing() + "KOVABBS.MSG", std::ios::binary) << file;
    fixture::ZipFiles(test.Packing(), test.Up("KOVABBS.REP"), {"KOVABBS.MSG"});
    test.Visit();
    ::unsetenv("KOVASEND_UNPACK_LIMIT");
    const uint64_t limit = UnpackSizeLimit(c.setting);
    const std::string log = test.rig.LogText();
    EXPECT_EQ(test.Screen().find("Archiver unsucessfull.") != std::string::npos, c.fails);
    EXPECT_EQ(log.find(" Unpacking stopped: \"KOVABBS.MSG\" reached the size limit of " +
                       std::to_string(limit) + " bytes") != std::string::npos,
              c.fails)
        << log;
    EXPECT_EQ(test.Posts().size(), c.fails ? 0u : 1u);
    // Cleared after the failed archiver as after a toss.
    test.ExpectContained();
  }
}

TEST(UnpackSizeLimitTest, BytesOrBinaryUnitsElseTheDefault) {
  // Zero gives the default, not an unlimited size. The digits of the last two fit in 64 bits and
  // overflow only with their unit: 999999999999 x 2^30 is about 1.07e21, beyond the 1.8e19 a
  // uint64_t holds, and the default is expected instead of a wrapped value.
  const std::pair<const char*, uint64_t> cases[] = {
      {"", kDefaultUnpackLimit},
      {"1", 1},
      {"65536", 65536},
      {"64K", 65536},
      {"64k", 65536},
      {"128M", uint64_t{128} << 20},
      {"2G", uint64_t{2} << 30},
      {"0", kDefaultUnpackLimit},
      {"0M", kDefaultUnpackLimit},
      {"M", kDefaultUnpackLimit},
      {"-5", kDefaultUnpackLimit},
      {"12 M", kDefaultUnpackLimit},
      {"5T", kDefaultUnpackLimit},
      {"99999999999999G", kDefaultUnpackLimit},
      {"999999999999G", kDefaultUnpackLimit},
  };
  for (const auto& [setting, limit] : cases) EXPECT_EQ(UnpackSizeLimit(setting), limit) << setting;
}

}  // namespace
}  // namespace ks

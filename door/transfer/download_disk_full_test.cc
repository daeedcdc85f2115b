// A download that runs out of disk space: in the work directory, where the
// packet is made, and in the message directory, where the lastread pointers
// go. Afterwards, with space freed, posting into the base works.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/doorfiles/host_scan_rec.h"
#include "common/host/msg_append.h"
#include "common/host/msg_base_list.h"
#include "common/platform/directory.h"
#include "common/platform/file.h"
#include "common/util/failure.h"
#include "door/transfer/download.h"
#include "tests/fixture/scan_rig.h"
#include "tests/fixture/small_disk.h"

namespace ks {
namespace {

constexpr int64_t kLater = 1000;

std::string Contents(const std::string& path) {
  std::string bytes;
  platform::ReadWholeFile({}, path, &bytes);
  return bytes;
}

// A local QWK caller with GEN selected and `count` long new messages in it,
// GEN's files on whatever lies at the message directory by then.
void PostBulk(fixture::ScanRig& rig, int count) {
  for (int i = 0; i < count; ++i) {
    fixture::FixtureMessage message;
    message.posted_at = 5000 + i;
    message.subject = "Bulk " + std::to_string(i);
    message.lines.assign(40, std::string(70, static_cast<char>('a' + i % 26)));
    rig.Post("GEN", message);
  }
}

// Runs a download; the number of the unrecoverable failure that ended it,
// 0 when none did.
int FailingDownload(fixture::ScanRig& rig) {
  rig.Open();
  rig.keyboard.Press("\r", kLater);  // the bundling prompt
  rig.keyboard.Press("\r", kLater);  // the download screen
  try {
    Download(rig.session());
  } catch (const DosFailure& failure) {
    return failure.number();
  }
  return 0;
}

// A post into GEN once space is free; then every header points inside GEN's
// text file (ReadMessages throws otherwise) and the new one is last.
void ExpectPostIntoGenWorks(fixture::ScanRig& rig, size_t messages_before) {
  const MsgHost host{rig.session().drives, rig.session().host_config,
                     rig.session().setup.Get(SetupRec::TearLine)};
  MsgBaseRec base{GenerationA()};
  ReadMessageBase(rig.session().message_bases, 0, &base);
  NewMessage message;
  message.header.Set(MsgHeaderRec::Subject, "After");
  message.lines = {"Room again."};
  AppendMessage(host, rig.session().message_bases, 0, &base, message);
  const std::vector<fixture::StoredMessage> stored = fixture::ReadMessages(rig.msg_dir(), "GEN");
  ASSERT_EQ(stored.size(), messages_before + 1);
  EXPECT_EQ(stored.back().lines, std::vector<std::string>{"Room again."});
}

TEST(DownloadDiskFull, APacketThatFindsNoRoomEndsTheDoorAndMovesNoPointer) {
  for (const uint64_t bytes : {8192u, 65536u}) {
    SCOPED_TRACE(bytes);
    fixture::ScanRig rig;
    rig.door_user().Set(DoorUserRec::UseQwk, 1);
    rig.AddBase(fixture::LocalBase("GEN", 7, "General"));
    PostBulk(rig, 60);  // about 170 KB of packet
    rig.SetLastRead("GEN", 1000);
    const std::string work = rig.bbs().NativeDir("temp") + "1/";
    platform::MakeDirectory({}, work);
    fixture::SmallDisk disk(work, bytes);
    if (!disk.mounted()) GTEST_SKIP() << disk.reason();

    EXPECT_EQ(FailingDownload(rig), 101);
    const std::string scan = Contents(rig.msg_dir() + "GEN.SCN");
    EXPECT_EQ(HostScanRec(scan.substr(HostScanRec::kSize)).Get(HostScanRec::LastRead), 1000);
    disk.Resize(4 << 20);
    ExpectPostIntoGenWorks(rig, 60);
  }
}

TEST(DownloadDiskFull, APacketFileThatCannotBeMadeEndsTheDoorAndMovesNoPointer) {
  // The packet files are made while the scan runs. A mount point named
  // CONTROL.DAT survives the clearing of the work directory, so CONTROL.DAT
  // cannot be made, and that failure is the one that ends the door.
  fixture::ScanRig rig;
  rig.door_user().Set(DoorUserRec::UseQwk, 1);
  rig.AddBase(fixture::LocalBase("GEN", 7, "General"));
  PostBulk(rig, 3);
  rig.SetLastRead("GEN", 1000);
  const std::string work = rig.bbs().NativeDir("temp") + "1/";
  platform::MakeDirectory({}, work);
  platform::MakeDirectory({}, work + "CONTROL.DAT");
  fixture::SmallDisk disk(work + "CONTROL.DAT", 4096);
  if (!disk.mounted()) GTEST_SKIP() << disk.reason();

  EXPECT_EQ(FailingDownload(rig), 5);
  const std::string scan = Contents(rig.msg_dir() + "GEN.SCN");
  EXPECT_EQ(HostScanRec(scan.substr(HostScanRec::kSize)).Get(HostScanRec::LastRead), 1000);
  EXPECT_FALSE(platform::RegularFileExists({}, work + "MESSAGES.DAT"));
}

TEST(DownloadDiskFull, AScanFileThatFindsNoRoomStaysWholeAndItsBaseIsPassedOver) {
  fixture::ScanRig rig;
  rig.door_user().Set(DoorUserRec::UseQwk, 1);
  rig.AddBase(fixture::LocalBase("GEN", 7, "General"));
  platform::MakeDirectory({}, rig.bbs().NativeDir("temp") + "1");
  fixture::SmallDisk disk(rig.msg_dir(), 1 << 20);
  if (!disk.mounted()) GTEST_SKIP() << disk.reason();
  PostBulk(rig, 5);
  // GEN has no scan file yet: the scan makes one for the caller.
  disk.Fill("FILLER");

  EXPECT_EQ(FailingDownload(rig), 0);
  EXPECT_NE(rig.view.text().find(std::string(kNothingBundledText).substr(3, 30)), std::string::npos)
      << rig.view.text();
  EXPECT_EQ(Contents(rig.msg_dir() + "GEN.SCN").size() % HostScanRec::kSize, 0u);

  // With room again, a post and a download work.
  platform::DeleteFile({}, rig.msg_dir() + "FILLER");
  ExpectPostIntoGenWorks(rig, 5);
  EXPECT_EQ(FailingDownload(rig), 0);
  EXPECT_FALSE(platform::FindFiles({}, rig.bbs().NativeDir("down") + "KOVABBS.QW*").empty());
  const std::string scan = Contents(rig.msg_dir() + "GEN.SCN");
  ASSERT_EQ(scan.size(), 2 * HostScanRec::kSize);
  EXPECT_EQ(HostScanRec(scan.substr(HostScanRec::kSize)).Get(HostScanRec::LastRead), 5004);
}

}  // namespace
}  // namespace ks

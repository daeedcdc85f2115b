#include "common/host/host_texts.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/fixture/bbs_fixture.h"
#include "tests/fixture/host_generations.h"
#include "tests/fixture/temp_dir.h"

namespace ks {
namespace {

using fixture::BbsFixture;

class HostTextsTest : public testing::TestWithParam<HostGeneration> {
 protected:
  fixture::TempDir dir_;
  BbsFixture bbs_{dir_.path(), fixture::PathStyle::kDos, GetParam()};
};

TEST_P(HostTextsTest, EachGenerationGivesTheTextsFromItsOwnFiles) {
  bbs_.WriteAll();
  const HostTexts texts = LoadHostTexts(bbs_.Drives(), bbs_.config());
  EXPECT_EQ(texts.echo_char, '*');
  EXPECT_EQ(texts.pause, "|08[|15Pause|08]");
  EXPECT_EQ(texts.shell, "|12The sysop has shelled to DOS, please wait...");
  const bool later = GetParam() == HostGeneration::kC2 || GetParam() == HostGeneration::kC3;
  // A language text without a final "@" is followed by a line end.
  EXPECT_EQ(texts.chat_start, later ? "|11Chat mode engaged.\r\n" : "|11Chat mode engaged.");
  // Only generation A keeps a text for the return from the shell: B keeps
  // the mail prompt at its place, later releases have none.
  EXPECT_EQ(texts.shell_return,
            GetParam() == HostGeneration::kA ? "|10Thank you for waiting." : "");
}

TEST_P(HostTextsTest, MissingFilesGiveEmptyTextsOrTheStockOnes) {
  bbs_.WriteAll();
  for (const char* name : {"STRING.DAT", "RGLNGPR.DAT", "RGLNGTX.DAT"}) {
    std::filesystem::remove(bbs_.NativeDir("data") + name);
  }
  const HostTexts texts = LoadHostTexts(bbs_.Drives(), bbs_.config());
  if (bbs_.profile().texts == HostTextSource::kStringFile) {
    EXPECT_EQ(texts.pause, "");
    EXPECT_EQ(texts.echo_char, '\0');
  } else {
    EXPECT_EQ(texts.pause, "^3 PAUSE ^0");
    EXPECT_EQ(texts.echo_char, '*');
  }
}

INSTANTIATE_TEST_SUITE_P(Generations, HostTextsTest, fixture::EveryGeneration(),
                         fixture::GenerationName());

}  // namespace
}  // namespace ks

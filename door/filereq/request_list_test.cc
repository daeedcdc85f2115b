/*
 * Feeds hand-built byte strings to ReadFileRequests and compares the whole resulting list, so the
 * place of each request counts as well as its text.
 */
#include "door/filereq/request_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ks {
namespace {

// Pads with zero bytes to 13. Text of 13 or more characters is cut and leaves no zero byte at the
// end.
std::string Record(std::string_view text) {
  std::string record(text.substr(0, 13));
  record.resize(13, '\0');
  return record;
}

TEST(RequestListTest, RecordsAreReadAsTheReaderWritesThem) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> requests;
  };
  const Case cases[] = {
      {"names and patterns, upper-cased",
       Record("kovasend.zip") + Record("*.TXT"),
       {"KOVASEND.ZIP", "*.TXT"}},
      {"a record without its zero byte is cut at 12",
       std::string("ABCDEFGH.ZIPX"),
       {"ABCDEFGH.ZIP"}},
      {"blanks and control bytes go", Record(" A B.\x1BZIP"), {"AB.ZIP"}},
      {"an empty record keeps its place", Record("") + Record("X.ZIP"), {"", "X.ZIP"}},
      {"a cut-off last record is not read", Record("ONE.ZIP") + "TWO.ZIP", {"ONE.ZIP"}},
      {"less than one record", "SHORT", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadFileRequests(c.bytes), c.requests) << c.what;
}

TEST(RequestListTest, AHugeListIsReadOnlyToItsBound) {
  std::string bytes;
  // Five records more than the bound, each of them whole and valid, so that the bound alone can
  // end the reading.
  for (size_t n = 0; n < kRequestRecordsMax + 5; ++n) bytes += Record("A.ZIP");
  EXPECT_EQ(ReadFileRequests(bytes).size(), kRequestRecordsMax);
}

}  // namespace
}  // namespace ks

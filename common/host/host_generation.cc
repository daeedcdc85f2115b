/*
 * Picks the host generation whose layouts fit a RENEGADE.DAT, then looks in the data directory for
 * files that contradict it. ChooseGeneration works on bytes already in memory and yields a profile
 * or a problem text. The file checks take their profile and data path from a HostConfigRec, so a
 * choice must have succeeded before they run. Problems travel as strings in which "" means nothing
 * was found, and the first problem met ends the work.
 */
#include "common/host/host_generation.h"

#include <algorithm>
#include <string>
#include <vector>

#include "common/platform/file.h"
#include "common/util/text.h"

namespace ks {

namespace {

struct SizedGeneration {
  uint64_t size;
  HostGeneration generation;
};

// The sizes must stay distinct, because the lookup tests for equality and does not stop at a
// match: of two equal entries the later would win. None may exceed kLargestHostConfig, the most
// LoadHostConfig reads, or the record would count as cut short.
constexpr SizedGeneration kGenerationSizes[] = {
    {9471, HostGeneration::kA},
    {9473, HostGeneration::kB},
    {11392, HostGeneration::kC2},
    {11473, HostGeneration::kC3},
};

// A directory text at `offset`: 1 to 40 characters ending in a separator.
bool IsDirectoryAt(std::string_view record, size_t offset) {
  // Must come first, since the next line reads the length byte at `offset`.
  if (offset >= record.size()) return false;
  const size_t length = static_cast<unsigned char>(record[offset]);
  // The length byte and the text after it must both lie inside the record. "C:\BBS\DATA\" has the
  // length 12, so its separator is at offset + 12 and the record needs at least offset + 13 bytes.
  if (length < 1 || length > 40 || offset + 1 + length > record.size()) return false;
  const char last = record[offset + length];
  return last == '\\' || last == '/';
}

// "digits.digits" and then anything: "1.25/DOS", "1.40/Win32".
bool IsReleaseVersion(std::string_view text) {
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  size_t i = 0;
  while (i < text.size() && digit(text[i])) ++i;
  // Refuses a text without leading digits or without a point right after them: "07-12.8/Alpha"
  // stops at i = 2 on the '-'.
  if (i == 0 || i >= text.size() || text[i] != '.') return false;
  return i + 1 < text.size() && digit(text[i + 1]);
}

}  // namespace

// The profile is set only after every test has passed, so a caller can rely on it alone to tell
// success. The version text is filled in before its form is tested and so is also returned with a
// refusal.
GenerationChoice ChooseGeneration(uint64_t file_size, std::string_view record) {
  GenerationChoice choice;
  const HostProfile* profile = nullptr;
  for (const SizedGeneration& sized : kGenerationSizes) {
    if (sized.size == file_size) profile = &ProfileOf(sized.generation);
  }
  if (profile == nullptr) {
    choice.problem = "RENEGADE.DAT is " + std::to_string(file_size) +
                     " bytes, a size of no BBS release this door knows";
    return choice;
  }
  // `file_size` is what the file system reports and `record` what was read, so a short read shows
  // here. The tests below index into the record and need it whole.
  if (record.size() < profile->config.size) {
    choice.problem = "RENEGADE.DAT could not be read whole";
    return choice;
  }
  const HostConfigLayout& config = profile->config;
  const bool later = profile->texts == HostTextSource::kLanguageFiles;
  // The cast matters where char is signed: a byte of 200 would become -56 and pass as a short
  // question.
  if (later && static_cast<unsigned char>(record[0]) > 70) {
    choice.problem = "RENEGADE.DAT has the size of generation " + std::string(profile->name) +
                     " but not its record (byte 0 is " +
                     std::to_string(static_cast<unsigned char>(record[0])) + ")";
    return choice;
  }
  // A record of zeros has the right size but fails here, because its length bytes are 0 and the
  // least allowed is 1.
  if (!IsDirectoryAt(record, config.DataPath.offset) ||
      !IsDirectoryAt(record, config.MessageDir.offset)) {
    choice.problem = "RENEGADE.DAT has the size of generation " + std::string(profile->name) +
                     " but no data and message paths where that generation keeps them";
    return choice;
  }
  if (later) {
    const HostConfigRec rec(*profile, record);
    choice.version_text = rec.Get(HostConfigRec::VersionText);
    if (!IsReleaseVersion(choice.version_text)) {
      choice.problem = "RENEGADE.DAT names the BBS version \"" + LoggableText(choice.version_text) +
                       "\", not a release this door knows";
      return choice;
    }
  }
  choice.profile = profile;
  return choice;
}

namespace {

// A size rule of one host file.
struct SizeRule {
  std::string name;
  // A divisor in CheckSize unless exactly_one is set, so it must not be 0.
  uint64_t record_size;
  bool exactly_one = false;  // the file is one record
};

// "" when the file is missing, empty or fits the rule; else the problem.
std::string CheckSize(const platform::DriveMap& drives, const std::string& data_path,
                      const SizeRule& rule, std::string_view generation, uint64_t* size_out) {
  *size_out = 0;
  platform::File file;
  const int error = file.Open(drives, data_path + rule.name, platform::OpenMode::kReadPlainFile);
  // DOS errors 2 and 3 are file not found and path not found, so a missing directory passes like a
  // missing file.
  if (error == 2 || error == 3) return "";
  if (error != 0) {
    return rule.name + " cannot be examined (DOS error " + std::to_string(error) + ")";
  }
  uint64_t size = 0;
  const int size_error = file.Size(&size);
  file.Close();
  if (size_error != 0) {
    return rule.name + " cannot be examined (DOS error " + std::to_string(size_error) + ")";
  }
  *size_out = size;
  // Needed for the exactly_one rule, which 0 bytes would fail; the remainder test would let them
  // through anyway.
  if (size == 0) return "";
  // For example, 2248 bytes in records of 1567 leave 681 over and do not fit.
  const bool fits = rule.exactly_one ? size == rule.record_size : size % rule.record_size == 0;
  if (fits) return "";
  return rule.name + " is " + std::to_string(size) + " bytes, not " +
         (rule.exactly_one ? "one record" : "a whole number of records") + " of " +
         std::to_string(rule.record_size) + " bytes as generation " + std::string(generation) +
         " keeps it";
}

}  // namespace

std::string CheckHostFileSizes(const platform::DriveMap& drives, const HostConfigRec& config,
                               int node_number, uint16_t user_number) {
  const HostProfile& profile = config.profile();
  const std::string data_path = config.Get(HostConfigRec::DataPath);
  // The order of the rules decides which problem is reported when several files disagree.
  // CONFRENC.DAT in the positional form is a single record, so twice that size is refused;
  // otherwise any multiple fits.
  std::vector<SizeRule> rules = {
      {"USERS.DAT", profile.user.size},
      {"USERS.IDX", profile.user_index_size},
      {"MBASES.DAT", profile.base.size},
      {"HISTORY.DAT", profile.history.size},
      {"CONFRENC.DAT", profile.conference_size, profile.conferences == ConferenceForm::kPositional},
      {"FBASES.DAT", profile.file_base.size},
  };
  // Node 5 gives the range 5 to 5 and kEveryNodeFile 1 to 255. kNoNodeFile gives -1 to -1, which
  // std::max turns into 1 to -1, so the loop adds nothing.
  const int first_node = node_number == kEveryNodeFile ? 1 : node_number;
  const int last_node = node_number == kEveryNodeFile ? 255 : node_number;
  for (int n = std::max(first_node, 1); n <= last_node; ++n) {
    rules.push_back({"NODE" + std::to_string(n) + ".DAT", profile.node.size});
  }
  if (profile.strings_size != 0) rules.push_back({"STRING.DAT", profile.strings_size, true});
  if (profile.email_base_record) rules.push_back({"MEMAIL.DAT", profile.base.size});

  for (const SizeRule& rule : rules) {
    uint64_t size = 0;
    std::string problem = CheckSize(drives, data_path, rule, profile.name, &size);
    if (!problem.empty()) return problem;
    // Records count from 0 and user n has record n, so user 2 needs three records: with two, 2 <=
    // 2 refuses. A missing or empty USERS.DAT leaves size at 0 and is therefore refused for any
    // user but 0.
    if (rule.name == "USERS.DAT" && user_number != 0 && size / profile.user.size <= user_number) {
      return "USERS.DAT holds " + std::to_string(size / profile.user.size) +
             " records of generation " + std::string(profile.name) + ", none for user " +
             std::to_string(user_number);
    }
  }
  return "";
}

std::string CheckHostFiles(const platform::DriveMap& drives, const HostConfigRec& config,
                           const HostUserRec& caller, const HostCheckTerms& terms) {
  const HostProfile& profile = config.profile();
  // A node number of 0 would mean kEveryNodeFile to the size check, so an unset number becomes
  // kNoNodeFile.
  const int node = terms.node_number > 0 ? terms.node_number : kNoNodeFile;
  std::string problem = CheckHostFileSizes(drives, config, node, terms.user_number);
  if (!problem.empty()) return problem;

  const std::string wanted = UpperCase(terms.door_sys_name);
  const std::string name = caller.Get(HostUserRec::Name);
  const std::string real_name = caller.Get(HostUserRec::RealName);
  // An empty door name is refused outright, since it would otherwise match a record whose name or
  // real name is empty.
  if (wanted.empty() || (UpperCase(name) != wanted && UpperCase(real_name) != wanted)) {
    return "USERS.DAT record " + std::to_string(terms.user_number) + " names \"" +
           LoggableText(name) + "\", not the caller \"" + LoggableText(terms.door_sys_name) +
           "\" of DOOR.SYS (read as generation " + std::string(profile.name) + ")";
  }
  if (caller.Get(HostUserRec::SecurityLevel) == 0) {
    return "USERS.DAT record " + std::to_string(terms.user_number) +
           " has security level 0 (read as generation " + std::string(profile.name) + ")";
  }
  return "";
}

}  // namespace ks

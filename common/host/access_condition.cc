/*
 * Gathers what a condition can test about a caller from the user record, the configuration and the
 * context into one AccessFacts, then leaves the verdict to EvaluateAccess. Conference conditions
 * are not gathered up front: the evaluator gets a callback that looks one up by its character.
 * Depending on the profile, that callback answers from one positional record kept for the length
 * of the check, or searches the keyed conferences at each call. In both forms nullopt means there
 * is no such conference, while an empty string is a condition that everyone passes.
 */
#include "common/host/access_condition.h"

#include <optional>
#include <string>

#include "common/host/conference_rec.h"
#include "common/host/keyed_conferences.h"
#include "common/host/validation_levels.h"
#include "common/util/failure.h"
#include "common/util/record_file.h"

namespace ks {

namespace {

// `upper` must be a capital letter. Each character counts wherever it stands, so "RV" names V as
// much as "VV" does.
bool NamesLetter(std::string_view condition, char upper) {
  for (char c : condition) {
    if (c == upper || c == upper - 'A' + 'a') return true;
  }
  return false;
}

// Generation A and B's one CONFRENC.DAT record, read on first use.
class PositionalConferences {
 public:
  explicit PositionalConferences(const AccessContext& context) : context_(context) {}

  std::optional<std::string> ConditionOf(char x) {
    // Plain char may be signed; without the cast a byte above 7Fh would become a negative code.
    const unsigned char code = static_cast<unsigned char>(x);
    if (!ConferenceRec::HasEntry(code)) return std::nullopt;
    if (state_ == State::kUnread) Read();
    // The two failed states answer in opposite ways: a missing file opens every conference that
    // has an entry, a file without a whole record opens none.
    if (state_ == State::kMissing) return std::string();
    if (state_ == State::kNoRecord) return std::nullopt;
    // Entries are stored by code from kFirstCode on: '@' is entry 0, 'B' entry 2.
    return record_.Get(ConferenceRec::AccessCondition(code - ConferenceRec::kFirstCode));
  }

 private:
  enum class State { kUnread, kMissing, kNoRecord, kLoaded };

  void Read() {
    RecordFile file(ConferenceRec::kSize);
    const std::string name = context_.config.Get(HostConfigRec::DataPath) + "CONFRENC.DAT";
    const int error = file.Open(context_.drives, name, platform::OpenMode::kRead);
    // Has to come before CheckDos, which would make a missing file a failure instead of an open
    // conference.
    if (error == 2 || error == 3) {  // file or directory not found
      state_ = State::kMissing;
      return;
    }
    CheckDos(error);
    uint64_t count = 0;
    CheckDos(file.Count(&count));
    if (count == 0) {
      state_ = State::kNoRecord;
    } else {
      CheckDos(file.Read(0, &record_));
      state_ = State::kLoaded;
    }
    CheckDos(file.Close());
  }

  const AccessContext& context_;
  State state_ = State::kUnread;
  ConferenceRec record_;
};

bool Validated(const AccessContext& context) {
  const HostProfile& profile = context.config.profile();
  std::optional<uint8_t> new_user_level;
  if (profile.validation_file) {
    new_user_level =
        NewUserLevelOfValidateFile(context.drives, context.config.Get(HostConfigRec::DataPath));
  } else {
    new_user_level = NewUserLevelOfConfigTable(context.config, profile.config.ValidationTable);
  }
  // Strictly above: with a new-user level of 25, level 25 is not validated and 26 is.
  return new_user_level && context.user.Get(HostUserRec::SecurityLevel) > *new_user_level;
}

AccessFacts FactsOf(const AccessContext& context, std::string_view condition) {
  const HostUserRec& user = context.user;
  AccessFacts facts;
  facts.security_level = user.Get(HostUserRec::SecurityLevel);
  facts.download_security = user.Get(HostUserRec::DownloadSecurity);
  for (int i = 0; i < 3; ++i) facts.flags[i] = user.Get(HostUserRec::FlagsByte(i));
  facts.rip = (user.Get(HostUserRec::StatusFlags2) & HostUserRec::kRip) != 0;
  for (int i = 0; i < 4; ++i) facts.ar_flags[i] = user.Get(HostUserRec::ArFlagsByte(i));
  facts.sex = static_cast<char>(user.Get(HostUserRec::Sex));
  // The current year settles the century of a two-digit birth year: in 2025, "08" is 2008 and "26"
  // is 1926.
  facts.birth_date = user.BirthDate(context.now.year);
  facts.credit = user.Get(HostUserRec::Credit);
  facts.debit = user.Get(HostUserRec::Debit);
  facts.expiration = user.Get(HostUserRec::ConditionX);
  facts.post_count = user.Get(HostUserRec::PostCount);
  facts.logon_count = user.Get(HostUserRec::LogonCount);
  // Indexed by the caller's level, so security_level must be filled in first.
  facts.post_call_ratio = context.config.Get(HostConfigRec::PostCallRatio(facts.security_level));
  facts.last_message_area = static_cast<int>(user.Get(HostUserRec::ConditionK));
  facts.last_file_area = static_cast<int>(user.Get(HostUserRec::ConditionL));
  if (user.layout().CurrentConference.offset != kAbsent) {
    facts.current_conference = static_cast<char>(user.Get(HostUserRec::CurrentConference));
  }
  facts.connect_bps = context.connect_bps;
  facts.node = context.node_number;
  facts.minutes_left = user.Get(HostUserRec::TimeLeftToday);
  facts.user_number = context.user_number;
  facts.validated = NamesLetter(condition, 'V') && Validated(context);
  facts.now = context.now;
  return facts;
}

}  // namespace

bool CheckAccess(const AccessContext& context, std::string_view condition, AccessNotes* notes) {
  // Most guards are empty, and an empty string lets everyone in: no need to
  // gather the facts for it.
  if (condition.empty()) return true;
  AccessFacts facts = FactsOf(context, condition);
  const HostProfile& profile = context.config.profile();
  // Declared outside the branch because the callback keeps a reference to it until EvaluateAccess
  // returns. Constructing it reads no file.
  PositionalConferences positional(context);
  if (profile.conferences == ConferenceForm::kPositional) {
    facts.conference_condition = [&positional](char x) { return positional.ConditionOf(x); };
  } else {
    const std::string data_path = context.config.Get(HostConfigRec::DataPath);
    const platform::DriveMap& drives = context.drives;
    // `data_path` ends with this block, so it is captured by value; `drives` refers to the
    // context's map, which outlives the call.
    facts.conference_condition = [&drives, data_path](char x) -> std::optional<std::string> {
      std::optional<KeyedConference> conference = FindKeyedConference(drives, data_path, x);
      if (!conference) return std::nullopt;
      return conference->condition;
    };
  }
  return EvaluateAccess(facts, condition, notes);
}

}  // namespace ks

// Host profiles: the host BBS's record layouts of each generation the door
// runs on, and where that generation keeps what older ones kept elsewhere.
//
//   A   the releases before 2000 (RENEGADE.DAT of 9,471 bytes)
//   B   the Y2K release of 2000 (9,473)
//   C2  releases 1.18a to 1.25 (11,392)
//   C3  releases 1.33 to 1.40 (11,473: C2 with 81 bytes appended)
//
// The door chooses one profile at start-up (host_generation.h) and reads and
// writes every host record through its layouts. The message header, text and
// scan files, SCHEME.DAT and USERS.IDX are the same in every generation and
// have no layout here.
#pragma once

#include <cstddef>
#include <string_view>

#include "common/host/host_layouts.h"

namespace ks {

enum class HostGeneration : uint8_t { kA, kB, kC2, kC3 };

// Where the host's texts (the pause prompt and the others) come from.
enum class HostTextSource : uint8_t {
  kStringFile,     // STRING.DAT, one record
  kLanguageFiles,  // RGLNGPR.DAT and RGLNGTX.DAT in LanguageDir
};

// How CONFRENC.DAT holds the conferences.
enum class ConferenceForm : uint8_t {
  kPositional,  // one record; entry = conference character - 40h
  kKeyed,       // one record per conference, found by its character
};

struct HostProfile {
  HostGeneration generation;
  std::string_view name;  // "A", "B", "C2", "C3"
  HostConfigLayout config;
  HostUserLayout user;
  MsgBaseLayout base;
  HistoryLayout history;
  HostNodeLayout node;
  FileBaseLayout file_base;
  FileListLayout file_list;

  HostTextSource texts;
  // STRING.DAT keeps a text for after the sysop's shell (generation A only).
  bool has_shell_return_text;
  ConferenceForm conferences;
  size_t conference_size;  // the one record, or one keyed record
  // The e-mail base is described by MEMAIL.DAT (else it is EMAIL by name).
  bool email_base_record;
  // The validation levels are in VALIDATE.DAT (else in RENEGADE.DAT).
  bool validation_file;
  // Extended file descriptions are in <stem>.EXT (else in EXTENDED.DAT).
  bool extended_per_base;
  // Sizes for the start-up cross-checks of files without a layout here.
  size_t user_index_size;
  size_t strings_size;  // STRING.DAT; 0 where the host has none
};

// The profile of a generation.
const HostProfile& ProfileOf(HostGeneration generation);

// Generation A, the layouts the door was first built on. Records are bound to
// it until the host's configuration has been read.
inline const HostProfile& GenerationA() { return ProfileOf(HostGeneration::kA); }

}  // namespace ks

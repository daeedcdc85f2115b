// The session's side of the archivers and protocols: the caller's entries
// and the values their command lines need, and the door's side of a run.
#pragma once

#include <cstdint>
#include <string_view>

#include "door/session/session.h"
#include "door/transfer/external_programs.h"
#include "door/transfer/program_stage.h"

namespace ks {

// A caller at the BBS machine itself (connection rate 0): his packets and
// replies lie in LocalDownloadPath and LocalUploadPath, nothing is sent.
inline bool LocalCaller(const Session& session) { return session.terminal->state().LineSpeed == 0; }

// Refers to the session's records; valid while the session lives. The
// unpack size limit comes from the KOVASEND_UNPACK_LIMIT setting.
TransferSetting TransferSettingOf(Session& session);

// The size a file unpacked from a reply packet may reach, from the
// KOVASEND_UNPACK_LIMIT setting: a number of bytes of at least 1, or of
// kibibytes, mebibytes or gibibytes with the suffix K, M or G ("128M").
// Unset, or anything else: kDefaultUnpackLimit.
uint64_t UnpackSizeLimit(std::string_view setting);
inline constexpr uint64_t kDefaultUnpackLimit = uint64_t{64} << 20;

// Both halves of a run, for the transfer sessions.
struct SessionPrograms {
  explicit SessionPrograms(Session& session)
      : stage(StageOf(session)), setting(TransferSettingOf(session)) {}
  ProgramStage stage;
  TransferSetting setting;
};

}  // namespace ks

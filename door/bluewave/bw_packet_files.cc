#include "door/bluewave/bw_packet_files.h"

#include "common/util/failure.h"
#include "common/util/file_name.h"
#include "door/bluewave/bw_inf_rec.h"
#include "door/qwk/qwk_files.h"

namespace ks {

int PacketFileWriter::Create(const platform::DriveMap& drives, std::string_view name) {
  written_ = 0;
  buffer_.clear();
  buffer_.reserve(kBufferBytes + kBufferBytes / 4);
  return file_.Open(drives, name, platform::OpenMode::kCreateNew);
}

void PacketFileWriter::Flush() {
  if (buffer_.empty()) return;
  CheckDos(file_.WriteAt(written_, buffer_.data(), buffer_.size()));
  written_ += buffer_.size();
  buffer_.clear();
}

void PacketFileWriter::Close() {
  if (file_.is_open()) file_.Close();
  buffer_.clear();
  buffer_.shrink_to_fit();
  written_ = 0;
}

std::string BlueWaveFileName(const SetupRec& setup, std::string_view extension) {
  return setup.Get(SetupRec::PacketId) + std::string(extension);
}

std::string ReaderFileName(const SetupRec& setup, int i) {
  return NameExtOf(setup.Get(SetupRec::ReaderFile(i)));
}

void PreparePacketFiles(Session& session, BlueWaveFiles* files) {
  const platform::DriveMap& drives = session.drives;
  const std::string& dir = session.state.NodeWorkDir;
  CheckDos(files->dat.Create(drives, dir + BlueWaveFileName(session.setup, ".DAT")));
  CheckDos(files->inf.Create(drives, dir + BlueWaveFileName(session.setup, ".INF")));
  CheckDos(files->fti.Create(drives, dir + BlueWaveFileName(session.setup, ".FTI")));
  CheckDos(files->mix.Create(drives, dir + BlueWaveFileName(session.setup, ".MIX")));
  for (int i = 1; i <= InfHeaderRec::kReaderFiles; ++i) {
    const std::string name = ReaderFileName(session.setup, i);
    // Copied only under a name of its own; errors while copying are ignored.
    if (!name.empty() && name != "." && name != "..")
      CopyIntoWorkDir(session, session.setup.Get(SetupRec::ReaderFile(i)), name);
  }
  const std::string new_files = session.setup.Get(SetupRec::NewFilesList);
  if (!new_files.empty()) CheckDos(CopyIntoWorkDir(session, new_files, "NEWFILES.BBS"));
}

void ClosePacketFiles(BlueWaveFiles* files) {
  files->inf.Close();
  files->mix.Close();
  files->fti.Close();
  files->dat.Close();
}

}  // namespace ks

#include "door/bluewave/bw_packet_files.h"

#include <algorithm>

#include "common/util/failure.h"
#include "common/util/file_name.h"
#include "door/bluewave/bw_inf_rec.h"
#include "door/qwk/qwk_files.h"

namespace ks {

namespace {

// Pieces handed over and not yet written, at most: HandOver waits for room.
constexpr size_t kPiecesWaiting = 3;
// The buffer's first size; it doubles as it fills, up to a megabyte and a
// quarter.
constexpr size_t kFirstBufferBytes = 64 * 1024;
// A piece handed over of less than this is copied into the buffer, which
// costs less than waking the writing thread for it, or starting it.
constexpr size_t kCopiedPiece = 64 * 1024;

}  // namespace

PacketFileWriter::~PacketFileWriter() { StopThread(); }

int PacketFileWriter::Create(const platform::DriveMap& drives, std::string_view name) {
  Drain();
  handed_ = 0;
  space_.Reset();
  write_error_ = 0;
  used_ = 0;
  return file_.OpenAsWritten(drives, name, platform::OpenMode::kCreateNew);
}

void PacketFileWriter::Grow(size_t at_least) {
  // Grown as it fills, so that a small packet's file does not zero and fault
  // in a megabyte and more it never uses; then used again and again. The
  // buffer goes at a megabyte, so a quarter more holds any text after.
  const size_t most = kBufferBytes + kBufferBytes / 4;
  size_t size = std::max(buffer_.size(), kFirstBufferBytes);
  while (size < at_least && size < most) size = std::min(2 * size, most);
  buffer_.resize(std::max(at_least, size));
}

void PacketFileWriter::HandOver() {
  if (used_ == 0) return;
  if (threading_ == Threading::kOneThread) {
    CheckDos(WriteOut(handed_, std::string_view(buffer_.data(), used_)));
    handed_ += used_;
    used_ = 0;
    return;
  }
  Queue(&buffer_, used_);
  used_ = 0;
}

void PacketFileWriter::HandOver(std::string* bytes, size_t length) {
  if (length == 0) return;
  if (length < kCopiedPiece) {
    Append(std::string_view(bytes->data(), length));
    bytes->clear();
    return;
  }
  HandOver();  // the buffer's bytes come first
  if (threading_ == Threading::kOneThread) {
    CheckDos(WriteOut(handed_, std::string_view(bytes->data(), length)));
    handed_ += length;
    bytes->clear();
    return;
  }
  Queue(bytes, length);
  bytes->clear();
}

void PacketFileWriter::Queue(std::string* bytes, size_t length) {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    piece_written_.wait(lock, [this] { return pieces_.size() < kPiecesWaiting; });
    CheckDos(write_error_);
    std::string next;
    if (!spare_.empty()) {
      next = std::move(spare_.back());
      spare_.pop_back();
    }
    pieces_.push_back({std::move(*bytes), length, handed_});
    *bytes = std::move(next);
    if (!thread_.joinable()) thread_ = std::thread([this] { WritePieces(); });
  }
  piece_waiting_.notify_one();
  handed_ += length;
}

int PacketFileWriter::WriteOut(uint64_t offset, std::string_view bytes) {
  space_.Before(file_, offset, bytes.size());
  return file_.WriteAt(offset, bytes.data(), bytes.size());
}

int PacketFileWriter::Drain() {
  std::unique_lock<std::mutex> lock(mutex_);
  piece_written_.wait(lock, [this] { return pieces_.empty(); });
  return write_error_;
}

void PacketFileWriter::WritePieces() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    piece_waiting_.wait(lock, [this] { return stopping_ || !pieces_.empty(); });
    if (pieces_.empty()) return;  // stopping
    Piece& piece = pieces_.front();
    const bool failed = write_error_ != 0;
    lock.unlock();
    // After a failure the rest is dropped: the packet is given up.
    const int error =
        failed ? 0 : WriteOut(piece.offset, std::string_view(piece.bytes.data(), piece.length));
    lock.lock();
    if (error != 0) write_error_ = error;
    spare_.push_back(std::move(piece.bytes));
    pieces_.pop_front();
    piece_written_.notify_all();
  }
}

void PacketFileWriter::StopThread() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  piece_waiting_.notify_one();
  thread_.join();
  stopping_ = false;
}

void PacketFileWriter::Finish() {
  CheckDos(Drain());
  CheckDos(WriteOut(handed_, std::string_view(buffer_.data(), used_)));
  handed_ += used_;
  used_ = 0;
  CheckDos(space_.GiveBack(file_, handed_));
}

void PacketFileWriter::Close() {
  Drain();
  StopThread();
  if (file_.is_open()) file_.Close();
  buffer_ = std::string();
  used_ = 0;
  spare_.clear();
  handed_ = 0;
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

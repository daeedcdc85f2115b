/*
 * Gives the fuzz targets their promise check, the cutting of one input into parts, and file access
 * in a scratch directory. The first call of Get builds the one Scratch, which makes the directory
 * and maps drive C: onto it; the file methods then resolve names through Path. Setup and writing
 * go through Require, which aborts, while removal ignores its errors.
 */
#include "tests/fuzz/fuzz_support.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <system_error>

namespace ks::fuzz {

void Require(bool condition) {
  if (!condition) std::abort();
}

std::vector<std::string_view> Parts(std::string_view input, size_t count) {
  std::vector<std::string_view> parts;
  // Stops after `count` - 1 cuts, so the last part keeps later separators: with `count` 2, three
  // joined parts a, b and c give a, then b and c still joined.
  while (parts.size() + 1 < count) {
    const size_t end = input.find(kPartSeparator);
    if (end == std::string_view::npos) break;
    parts.push_back(input.substr(0, end));
    input.remove_prefix(end + kPartSeparator.size());
  }
  parts.push_back(input);
  // Pads with empty views when the separators ran out.
  parts.resize(count);
  return parts;
}

Scratch& Scratch::Get() {
  static Scratch scratch;
  return scratch;
}

// Plain standard-library file access: the scratch files are the fuzzer's own
// doing, not the readers', and must not depend on the code under test.
Scratch::Scratch() {
  namespace fs = std::filesystem;
  // Memory-backed when the system has it: the targets write files at every
  // run.
  std::error_code error;
  fs::path base =
      fs::is_directory("/dev/shm", error) ? fs::path("/dev/shm") : fs::temp_directory_path();
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
    fs::path candidate = base / ("ks-fuzz-" + std::to_string(random() % 100000000));
    // create_directory returns false for a name that already exists, so another process's
    // directory is not taken over and the next random name is tried.
    if (fs::create_directory(candidate, error)) path_ = candidate.string() + "/";
  }
  Require(!path_.empty());
  drives_.Map('C', path_);
  drives_.SetDefaultDrive('C');
}

Scratch::~Scratch() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void Scratch::Write(std::string_view name, std::string_view bytes) {
  std::ofstream file(Path(name), std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  Require(static_cast<bool>(file));
}

std::string Scratch::Read(std::string_view name) const {
  std::ifstream file(Path(name), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

bool Scratch::Exists(std::string_view name) const {
  std::error_code ignored;
  return std::filesystem::exists(Path(name), ignored);
}

void Scratch::Remove(std::string_view name) {
  std::error_code ignored;
  std::filesystem::remove(Path(name), ignored);
}

}  // namespace ks::fuzz

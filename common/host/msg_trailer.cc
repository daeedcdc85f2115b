/*
 * Builds the closing lines of a post as plain strings, without a length byte or line end. Each
 * function stands alone; only the origin line reads the host's configuration, for the network
 * address it shows.
 */
#include "common/host/msg_trailer.h"

namespace ks {

namespace {

// What every tossed reply is signed with; SignatureLine adds the "+".
constexpr std::string_view kSignatureText = " * Kovasend offline mail ";

// Only spaces are trimmed, so a tab at either end stays.
std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

}  // namespace

std::string SignatureLine(std::string_view reader_tear) {
  std::string line = std::string(kSignatureText) + "+";
  std::string_view tear = TrimBlanks(reader_tear);
  // A tear of nothing but blanks is empty by now and adds no brackets.
  if (!tear.empty()) line += "  [" + std::string(tear) + "]";
  return line;
}

std::string TearLine(std::string_view tear) { return "--- " + std::string(tear); }

std::string OriginLine(std::string_view origin_text, const HostConfigRec& config,
                       int address_index) {
  // The index is settled before any address is read, so every part comes from the same entry.
  if (address_index < 0 || address_index >= config.NetAddresses()) address_index = 0;
  auto part = [&](int i) {
    return std::to_string(config.Get(HostConfigRec::NetAddress(address_index, i)));
  };
  std::string line =
      " * Origin: " + std::string(origin_text) + " (" + part(0) + ":" + part(1) + "/" + part(2);
  // Address 1:2/3 with point 4 ends in "(1:2/3.4)", and with point 0 in "(1:2/3)".
  if (config.Get(HostConfigRec::NetAddress(address_index, 3)) != 0) {
    line += '.';
    line += part(3);
  }
  return line + ")";
}

}  // namespace ks

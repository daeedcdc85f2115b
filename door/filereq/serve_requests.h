// Serving the file requests of a tossed Blue Wave reply: every requested
// name or pattern is looked up in the host's file bases that the caller may
// see and download from; each file found is shown with its description,
// checked against the host's limits (download_limits.h), offered with a
// Yes/No question (none in /U mode), sent, and booked in USERS.DAT,
// HISTORY.DAT and RENEGADE.DAT as the host books a download.
//
// The list is NodeWorkDir + PacketId + ".REQ" (request_list.h); without it,
// or when it is no plain file, nothing happens. Only callers who pass
// FileRequestAcs are served, and no more than MaxFileRequests requests (the
// number the packet announced; 0: none); the rest are logged as refused.
//
// FBASES.DAT lies in DataPath; a base is searched only when the caller
// passes both its SeeCondition and DownloadCondition, and only when its
// ListingStem is a safe file stem. Its listing <stem>.DIR lies in
// DownloadDir when kListingInDownloadDir is set, else in DataPath; a
// missing or empty listing skips the base. A listed file is offered for
// every request it matches (WildMatch, both upper-cased, blanks removed)
// when its status lets it be offered, its name is a plain file name (no
// drive, directory part, "." or ".."), and it is a regular file, reached
// without a symbolic link, in UploadDir (looked at first) or DownloadDir.
//
// The offer shows the extended description from EXTENDED.DAT (or the
// base's <stem>.EXT in the generations that keep one per base), at most
// ExtDescLines lines, clamped to 0..9.
#pragma once

#include <functional>
#include <string>

#include "door/session/session.h"

namespace ks {

// Sends one file to the caller with his protocol; true when it arrived.
using FileSender = std::function<bool(const std::string& path)>;

// Serves the request list (see above). `send` is empty in a local session:
// a file the local caller accepts is booked without a transfer.
void ServeRequests(Session& session, const FileSender& send);

inline constexpr std::string_view kNoRequestAccessText =
    "|12Sorry, your file request could not be processed - you don't have a high\r\n"
    "|12enough access level to request files.\r\n\r\n";
inline constexpr std::string_view kNoFileBasesText =
    "|12Error opening FBASES.DAT, please notify the sysop!\r\n\r\n";
inline constexpr std::string_view kFoundText =
    "|09Kovasend found the following file you requested: \r\n\r\n";

}  // namespace ks

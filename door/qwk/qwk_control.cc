/*
 * Builds the descriptive text files of a packet as strings; writing them to disk is left to the
 * callers. QwkControlOf gathers the names, the time and the readable bases from the session into a
 * QwkControlInfo, and QwkControlText turns that into lines without touching the session, so the
 * layout can be tested with made-up values.
 */
#include "door/qwk/qwk_control.h"

#include "common/host/msg_base_list.h"
#include "common/host/msg_title.h"
#include "common/util/record_sweep.h"
#include "common/util/text.h"
#include "common/util/version.h"

namespace ks {
namespace {

// An empty line still adds its CR LF, which keeps the lines after it in their fixed positions.
void AddLine(std::string* text, std::string_view line) {
  text->append(line);
  text->append("\r\n");
}

}  // namespace

std::string QwkControlText(const QwkControlInfo& info) {
  const platform::LocalTime& t = info.now;
  std::string text;
  AddLine(&text, info.bbs_name);
  AddLine(&text, "");
  AddLine(&text, info.bbs_phone);
  AddLine(&text, info.sysop_name + ", Sysop");
  AddLine(&text, "0," + info.packet_name);
  AddLine(&text, ZeroPad(t.month, 2) + "-" + ZeroPad(t.day, 2) + "-" + ZeroPad(t.year, 4) + "," +
                     ZeroPad(t.hour, 2) + ":" + ZeroPad(t.minute, 2));
  AddLine(&text, UpperCase(info.real_name));
  AddLine(&text, "");
  AddLine(&text, "0");
  AddLine(&text, "0");
  // Private Mail is not counted: with two bases this line says 2, though three pairs of number and
  // title follow.
  AddLine(&text, std::to_string(info.conferences.size()));
  // The number of Private Mail, whose title is the next line.
  AddLine(&text, "0");
  AddLine(&text, "Private Mail");
  for (const QwkConference& conference : info.conferences) {
    AddLine(&text, std::to_string(conference.number));
    AddLine(&text, conference.title);
  }
  AddLine(&text, "WELCOME");
  AddLine(&text, "NEWS");
  AddLine(&text, "GOODBYE");
  return text;
}

QwkControlInfo QwkControlOf(Session& session) {
  QwkControlInfo info;
  const HostConfigRec& config = session.host_config;
  info.bbs_name = config.Get(HostConfigRec::BbsName);
  info.bbs_phone = config.Get(HostConfigRec::BbsPhone);
  info.sysop_name = config.Get(HostConfigRec::SysopName);
  info.packet_name = config.Get(HostConfigRec::QwkPacketName);
  info.now = session.clock.Now();
  info.real_name = session.host_user.Get(HostUserRec::RealName);
  const std::vector<uint32_t>& numbers = session.areas.BaseListNumber();
  const uint64_t count = CountMessageBases(session.message_bases);
  MsgBaseRec base = session.message_bases.NewRecord();
  RecordSweep sweep(session.message_bases);
  // An entry of numbers belongs to the base record at the same position, so the loop stops at the
  // end of the shorter of the two.
  for (uint64_t r = 0; r < count && r < numbers.size(); ++r) {
    // A base the caller may not read is passed over before its record is read.
    if (numbers[r] == 0) continue;
    ReadMessageBase(sweep, r, &base);
    info.conferences.push_back({base.Get(MsgBaseRec::BaseNumber), StripBaseTitle(base)});
  }
  return info;
}

std::string QwkDoorIdText() {
  std::string text;
  AddLine(&text, "DOOR = Kovasend");
  AddLine(&text, std::string("VERSION = ") + VersionText());
  AddLine(&text, "SYSTEM = Renegade");
  return text;
}

}  // namespace ks

/*
 * Describes, as compile-time tables, where each generation of the host keeps the fields of its
 * records. Each table gives a record's size and the byte offsets of its fields, with a length,
 * width or sign where generations differ. The tables are copied by value into one profile per
 * generation, together with switches for what is stored in another form or file. ProfileOf hands
 * out these profiles, and record types such as HostNodeRec take their layout from the one they are
 * given. An offset wrong here misreads the host's file without any error at this point.
 */
#include "common/host/host_profile.h"

namespace ks {

namespace {

// The values after the offset are the width in bytes and whether the number is signed. They let
// one field change its form between generations: LogonCount is U16 in A and S32 in C2.
constexpr NumberField U8(size_t offset) { return {offset, 1, false}; }
constexpr NumberField U16(size_t offset) { return {offset, 2, false}; }
constexpr NumberField S16(size_t offset) { return {offset, 2, true}; }
constexpr NumberField S32(size_t offset) { return {offset, 4, true}; }

// RENEGADE.DAT of A and B: B widened the system's last date from 8 to 10
// characters at 5891, so every field from there on lies 2 bytes further.
constexpr HostConfigLayout ConfigAB(size_t size, size_t shift, int net_addresses,
                                    size_t validation_table) {
  // Only offsets past the widened date take `shift`: NetmailPostCondition is at 5997 in A and 5999
  // in B, while BbsName stays at 369. Each text takes one byte more than its stated length, so
  // BbsName, 40 long at 369, ends where BbsPhone starts, at 410. The five ratio and limit tables
  // lie 512 bytes apart, 256 two-byte numbers each, and the last ends at 5379 + 512 = 5891, just
  // where the date begins.
  return {
      .size = size,
      .DataPath = {0},
      .MessageDir = {164},
      .ProtocolPath = {287},
      .ArchiverPath = {328},
      .LanguageDir = {kAbsent},
      .BbsName = {369, 40},
      .BbsPhone = {410, 12},
      .SysopName = {423},
      .VersionText = {kAbsent, 20},
      .EmailPostCondition = {721, 20},
      .RatioExemptCondition = {868, 20},
      .FreeDownloadCondition = {910, 20},
      .NetmailPostCondition = {5997 + shift, 20},
      .SysopChatColor = {1003},
      .UserChatColor = {1004},
      .RatioChecksOn = {2257},
      .CreditSystemOn = {2258},
      .UploaderCreditOn = {5953 + shift},
      .DailyLimitsOn = {6361 + shift},
      .UploaderCredit = {6018 + shift},
      .QwkPacketName = {6158 + shift, 8},
      .PostCounter = {6373 + shift},
      .TotalDownloads = {6377 + shift},
      .NetmailOriginText = {6387 + shift},
      .NetAddressTableFirst = {6448 + shift},
      .net_addresses = net_addresses,
      .FileRatioFirst = S16(3331),
      .KbRatioFirst = S16(3843),
      .PostCallRatioFirst = S16(4355),
      .DailyFileLimitFirst = S16(4867),
      .DailyKbLimitFirst = S16(5379),
      .ValidationTable = validation_table,
  };
}

// RENEGADE.DAT of C2; C3 appends 81 bytes and moves nothing.
constexpr HostConfigLayout ConfigC(size_t size) {
  // Offsets do not ascend here because designated initializers must follow the member order of the
  // struct, not that of the file. The ratio and limit tables now hold four-byte numbers and so lie
  // 1024 bytes apart; the last ends at 10368 + 1024 = 11392, exactly the size of C2's record. What
  // C3 appends therefore starts right behind them.
  return {
      .size = size,
      .DataPath = {275},
      .MessageDir = {398},
      .ProtocolPath = {521},
      .ArchiverPath = {562},
      .LanguageDir = {603},
      .BbsName = {808, 40},
      .BbsPhone = {901, 12},
      .SysopName = {849},
      .VersionText = {880, 20},
      .EmailPostCondition = {1195, 20},
      .RatioExemptCondition = {1342, 20},
      .FreeDownloadCondition = {1384, 20},
      .NetmailPostCondition = {1468, 20},
      .SysopChatColor = {1602},
      .UserChatColor = {1603},
      .RatioChecksOn = {1783},
      .CreditSystemOn = {1784},
      .UploaderCreditOn = {1791},
      .DailyLimitsOn = {1797},
      .UploaderCredit = {1664},
      .QwkPacketName = {925, 8},
      .PostCounter = {1720},
      .TotalDownloads = {1724},
      .NetmailOriginText = {224},
      .NetAddressTableFirst = {3024},
      .net_addresses = 21,
      .FileRatioFirst = S32(6272),
      .KbRatioFirst = S32(7296),
      .PostCallRatioFirst = S32(8320),
      .DailyFileLimitFirst = S32(9344),
      .DailyKbLimitFirst = S32(10368),
      .ValidationTable = kAbsent,
  };
}

// The birth date is text here and BirthDateTime is absent; the B and C tables have it the other
// way round. Exactly one of the two is present in each generation. There is no current conference
// in this record either.
constexpr HostUserLayout kUserA = {
    .size = 1567,
    .Name = {0, 36},
    .RealName = {37, 36},
    .Phone = {95, 12},
    .BirthDateText = {108, 8},
    .BirthDateTime = {kAbsent},
    .Street = {135, 30},
    .CityState = {166, 30},
    .ZipCode = {197},
    .Flags1 = {370},
    .Flags2 = {371},
    .Flags3 = {372},
    .StatusFlags2 = {374},
    .ArFlagsFirst = {375},
    .Sex = {404},
    .CurrentConference = {kAbsent},
    .KbUploaded = {409},
    .KbDownloaded = {413},
    .TimeLeftToday = {417},
    .FilesUploaded = S16(423),
    .FilesDownloaded = S16(425),
    .LogonCount = U16(427),
    .PostCount = U16(429),
    .EmailCount = U16(431),
    .FeedbackCount = U16(433),
    .KbDownloadedToday = U16(439),
    .FilesDownloadedToday = U16(441),
    .WaitingMail = {443},
    .PageLength = {445},
    .ConditionK = U8(449),
    .ConditionL = U8(450),
    .SecurityLevel = {451},
    .DownloadSecurity = {452},
    .Credit = {1551},
    .Debit = {1555},
    .ConditionX = {1559},
    .ColorScheme = {1564},
};

// ConditionK and ConditionL grow from one byte to two, at 453 and 455, while the file and call
// counts keep the widths they have in A.
constexpr HostUserLayout kUserB = {
    .size = 512,
    .Name = {0, 36},
    .RealName = {37, 36},
    .Phone = {168, 12},
    .BirthDateText = {kAbsent, 8},
    .BirthDateTime = {293},
    .Street = {74, 30},
    .CityState = {105, 30},
    .ZipCode = {157},
    .Flags1 = {359},
    .Flags2 = {360},
    .Flags3 = {361},
    .StatusFlags2 = {363},
    .ArFlagsFirst = {364},
    .Sex = {394},
    .CurrentConference = {468},
    .KbUploaded = {399},
    .KbDownloaded = {403},
    .TimeLeftToday = {427},
    .FilesUploaded = S16(431),
    .FilesDownloaded = S16(433),
    .LogonCount = U16(435),
    .PostCount = U16(437),
    .EmailCount = U16(439),
    .FeedbackCount = U16(441),
    .KbDownloadedToday = U16(447),
    .FilesDownloadedToday = U16(449),
    .WaitingMail = {457},
    .PageLength = {459},
    .ConditionK = U16(453),
    .ConditionL = U16(455),
    .SecurityLevel = {464},
    .DownloadSecurity = {465},
    .Credit = {411},
    .Debit = {415},
    .ConditionX = {419},
    .ColorScheme = {463},
};

// The counts are four bytes wide here, and those from FilesUploaded at 482 to FeedbackCount at 510
// follow each other without a gap, with the two Kb totals in between. StatusFlags2 at 561 is the
// last byte of the 562.
constexpr HostUserLayout kUserC = {
    .size = 562,
    .Name = {0, 36},
    .RealName = {37, 36},
    .Phone = {168, 12},
    .BirthDateText = {kAbsent, 8},
    .BirthDateTime = {418},
    .Street = {74, 30},
    .CityState = {105, 30},
    .ZipCode = {157},
    .Flags1 = {557},
    .Flags2 = {558},
    .Flags3 = {559},
    .StatusFlags2 = {561},
    .ArFlagsFirst = {553},
    .Sex = {400},
    .CurrentConference = {403},
    .KbUploaded = {490},
    .KbDownloaded = {494},
    .TimeLeftToday = {452},
    .FilesUploaded = S32(482),
    .FilesDownloaded = S32(486),
    .LogonCount = S32(498),
    .PostCount = S32(502),
    .EmailCount = S32(506),
    .FeedbackCount = S32(510),
    .KbDownloadedToday = S32(522),
    .FilesDownloadedToday = S32(526),
    .WaitingMail = {408},
    .PageLength = {410},
    .ConditionK = S16(456),
    .ConditionL = S16(458),
    .SecurityLevel = {406},
    .DownloadSecurity = {407},
    .Credit = {470},
    .Debit = {474},
    .ConditionX = {438},
    .ColorScheme = {414},
};

// MBASES.DAT of A and B; of C2 and C3 (the bits re-ordered, the address
// index and the QWK number moved behind the new quote texts).
constexpr MsgBaseLayout kBaseAB = {
    .size = 272,
    .BaseTitle = {0, 40},
    .FileStem = {41, 8},
    .ReadCondition = {91, 20},
    .PostCondition = {112, 20},
    .AnonymousKind = {177},
    .BaseFlags = {199},
    .BaseKind = {201},
    .OriginText = {203, 50},
    .AddressIndex = {258},
    .BaseNumber = {259},
    .flag_bits = {0x0002, 0x0008, 0x0100, 0x0200, 0x0400, 0x0800},
};

// A position in `flag_bits` means the same flag in both tables; only the mask differs. 0x0008 is
// the second flag in A and B but the third here, so a mask must come from the profile in use and
// not be written out as a constant.
constexpr MsgBaseLayout kBaseC = {
    .size = 413,
    .BaseTitle = {0, 40},
    .FileStem = {41, 8},
    .ReadCondition = {91, 20},
    .PostCondition = {112, 20},
    .AnonymousKind = {177},
    .BaseFlags = {199},
    .BaseKind = {201},
    .OriginText = {203, 50},
    .AddressIndex = {410},
    .BaseNumber = {411},
    .flag_bits = {0x0001, 0x0400, 0x0008, 0x0010, 0x0800, 0x0200},
};

// DownloadKb takes the last four bytes, 41 to 44, of the 45.
constexpr HistoryLayout kHistoryA = {
    .size = 45,
    .Posts = U16(25),
    .Emails = U16(27),
    .Feedback = U16(29),
    .Downloads = U16(35),
    .DownloadKb = {41},
};
// The counts widen from two bytes to four, which moves everything behind them.
constexpr HistoryLayout kHistoryB = {
    .size = 65,
    .Posts = S32(33),
    .Emails = S32(37),
    .Feedback = S32(41),
    .Downloads = S32(53),
    .DownloadKb = {61},
};
// Each field listed lies 17 bytes before its place in B, as Posts at 16 against 33. The record
// runs on far beyond DownloadKb, so its size cannot be worked out from the last field.
constexpr HistoryLayout kHistoryC = {
    .size = 132,
    .Posts = S32(16),
    .Emails = S32(20),
    .Feedback = S32(24),
    .Downloads = S32(36),
    .DownloadKb = {44},
};

// A and B share size and offsets and differ only in the length of MacroCText. In A its 12
// characters fill the record to the end, 935 + 13 = 948.
constexpr HostNodeLayout kNodeA = {.size = 948, .MacroEText = {924, 10}, .MacroCText = {935, 12}};
constexpr HostNodeLayout kNodeB = {.size = 948, .MacroEText = {924, 10}, .MacroCText = {935, 10}};
constexpr HostNodeLayout kNodeC = {.size = 1014, .MacroEText = {924, 10}, .MacroCText = {935, 10}};

constexpr FileBaseLayout kFileBaseAB = {
    .size = 237,
    .BaseTitle = {0, 40},
    .ListingStem = {41, 12},
    .DownloadDir = {54, 40},
    .UploadDir = {95, 40},
    .SeeCondition = {164, 20},
    .DownloadCondition = {206, 20},
    .BaseFlags = {163},
};
// ListingStem is four characters shorter than in A and B, which pulls DownloadDir from 54 to 50.
// BaseFlags moves from in front of SeeCondition to the last byte.
constexpr FileBaseLayout kFileBaseC = {
    .size = 221,
    .BaseTitle = {0, 40},
    .ListingStem = {41, 8},
    .DownloadDir = {50, 40},
    .UploadDir = {91, 40},
    .SeeCondition = {157, 20},
    .DownloadCondition = {199, 20},
    .BaseFlags = {220},
};

// <stem>.DIR of A and B: B widened the date from 8 to 10 characters at 120.
constexpr FileListLayout FileListAB(size_t shift) {
  // `shift` both lengthens DateText and moves what follows it. With 2, the date holds 10
  // characters, ExtendedRef goes from 131 to 133, Status from 135 to 137 and the record from 146
  // to 148 bytes.
  return {
      .size = 146 + shift,
      .FileName = {0, 12},
      .Description = {13, 60},
      .CreditCost = {74},
      .DownloadCount = U16(76),
      .SizeRemainder = {78},
      .SizeBlocks = {79},
      .SizeBytes = {kAbsent},
      .UploaderNumber = {81},
      .UploaderName = {83, 36},
      .DateText = {120, 8 + shift},
      .DateTime = {kAbsent},
      .ExtendedRef = {131 + shift},
      .ExtendedLength = {kAbsent},
      .Status = {135 + shift},
  };
}
// The file's size is a single number here, where A and B split it into SizeRemainder and
// SizeBlocks, and the date is a DateTime instead of text. Code reading a listing has to cope with
// either form.
constexpr FileListLayout kFileListC = {
    .size = 124,
    .FileName = {0, 12},
    .Description = {13, 50},
    .CreditCost = {64},
    .DownloadCount = S32(66),
    .SizeRemainder = {kAbsent},
    .SizeBlocks = {kAbsent},
    .SizeBytes = {70},
    .UploaderNumber = {74},
    .UploaderName = {76, 36},
    .DateText = {kAbsent, 10},
    .DateTime = {113},
    .ExtendedRef = {117},
    .ExtendedLength = {121},
    .Status = {123},
};

// The validation table's offset is passed already shifted: 7031 here, 7033 for B.
constexpr HostProfile kProfileA = {
    .generation = HostGeneration::kA,
    .name = "A",
    .config = ConfigAB(9471, 0, 20, 7031),
    .user = kUserA,
    .base = kBaseAB,
    .history = kHistoryA,
    .node = kNodeA,
    .file_base = kFileBaseAB,
    .file_list = FileListAB(0),
    .texts = HostTextSource::kStringFile,
    .has_shell_return_text = true,
    .conferences = ConferenceForm::kPositional,
    .conference_size = 1674,
    .email_base_record = false,
    .validation_file = false,
    .extended_per_base = false,
    .user_index_size = 45,
    .strings_size = 4166,
};

// B shares the message base and file base tables with A, so a change to either table reaches both
// generations.
constexpr HostProfile kProfileB = {
    .generation = HostGeneration::kB,
    .name = "B",
    .config = ConfigAB(9473, 2, 21, 7033),
    .user = kUserB,
    .base = kBaseAB,
    .history = kHistoryB,
    .node = kNodeB,
    .file_base = kFileBaseAB,
    .file_list = FileListAB(2),
    .texts = HostTextSource::kStringFile,
    .has_shell_return_text = false,
    .conferences = ConferenceForm::kPositional,
    .conference_size = 1674,
    .email_base_record = false,
    .validation_file = false,
    .extended_per_base = false,
    .user_index_size = 45,
    .strings_size = 4166,
};

constexpr HostProfile ProfileC(HostGeneration generation, std::string_view name,
                               size_t config_size) {
  // C2 and C3 differ only in the three parameters. `strings_size` is 0 because the texts come from
  // language files, and ConfigC marks the validation table absent where `validation_file` is set.
  return {
      .generation = generation,
      .name = name,
      .config = ConfigC(config_size),
      .user = kUserC,
      .base = kBaseC,
      .history = kHistoryC,
      .node = kNodeC,
      .file_base = kFileBaseC,
      .file_list = kFileListC,
      .texts = HostTextSource::kLanguageFiles,
      .has_shell_return_text = false,
      .conferences = ConferenceForm::kKeyed,
      .conference_size = 53,
      .email_base_record = true,
      .validation_file = true,
      .extended_per_base = true,
      .user_index_size = 45,
      .strings_size = 0,
  };
}

constexpr HostProfile kProfileC2 = ProfileC(HostGeneration::kC2, "C2", 11392);
constexpr HostProfile kProfileC3 = ProfileC(HostGeneration::kC3, "C3", 11473);

}  // namespace

// The profiles have static storage, so the reference stays good for the whole run and records may
// be bound to it. A value outside the enumeration gets A's profile, not an error; a new generation
// needs its own case here or it would be read with A's offsets.
const HostProfile& ProfileOf(HostGeneration generation) {
  switch (generation) {
    case HostGeneration::kB:
      return kProfileB;
    case HostGeneration::kC2:
      return kProfileC2;
    case HostGeneration::kC3:
      return kProfileC3;
    case HostGeneration::kA:
    default:
      return kProfileA;
  }
}

}  // namespace ks

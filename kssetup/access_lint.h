// A sysop's access condition read for mistakes before the door uses it.
//
// The BBS reads any bytes as a condition (common/host/access_rules.h) and
// passes over what it does not understand: a blank, a stray digit, a "("
// without its ")" or a letter at the very end change the verdict without a
// word, so "S 255" lets everybody in. These are the mistakes told here.
#pragma once

#include <string>
#include <string_view>

namespace ks {

// "" when `condition` reads cleanly, else what is wrong with it.
std::string AccessConditionProblem(std::string_view condition);

}  // namespace ks

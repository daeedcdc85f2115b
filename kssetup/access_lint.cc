/*
 * Reads a condition once from left to right and returns the first mistake it meets, or "" if there
 * is none. A letter is consumed together with its value; what remains is judged character by
 * character, with a count of open parentheses settled at the end.
 */
#include "kssetup/access_lint.h"

namespace ks {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
bool IsLetter(char c) { return Upper(c) >= 'A' && Upper(c) <= 'Z'; }
// Letters that take the next character whatever it is.
bool TakesCharacter(char letter) {
  return std::string_view("CEFGIJMNORVZ").find(letter) != std::string_view::npos;
}

}  // namespace

std::string AccessConditionProblem(std::string_view condition) {
  int depth = 0;
  for (size_t i = 0; i < condition.size();) {
    const char c = condition[i];
    if (IsLetter(c)) {
      const char letter = Upper(c);
      if (i + 1 == condition.size())
        return std::string("the letter ") + letter + " at the end has no value and tests nothing";
      ++i;
      // The character is skipped unread: in "FA" the A is F's value, not a letter that lacks its
      // own.
      if (TakesCharacter(letter)) ++i;
      // N takes both kinds of value: in "N12" the 1 is its character and the 2 is read as digits.
      if (!TakesCharacter(letter) || letter == 'N') {
        while (i < condition.size() && IsDigit(condition[i])) ++i;
      }
      continue;
    }
    if (c == '!' && (i + 1 == condition.size() || !IsLetter(condition[i + 1])))
      return "a \"!\" that is not directly before a letter negates nothing";
    if (c == '(') ++depth;
    if (c == ')' && --depth < 0) return "a \")\" without its \"(\"";
    if (c == ' ') return "a blank, which ends the condition before it (\"S 20\" is S0)";
    if (IsDigit(c)) return "digits that follow no letter";
    if (std::string_view("!()&|^%").find(c) == std::string_view::npos)
      return std::string("the character \"") + c + "\", which is no part of a condition";
    ++i;
  }
  // A surplus ")" has already returned above, so only unclosed ones are left to report.
  if (depth > 0) return "a \"(\" without its \")\"";
  return "";
}

}  // namespace ks

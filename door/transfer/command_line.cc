/*
 * Turns a template into two results in one pass: the text for display and the words to run.
 * Builder converts the macro values once, while it is constructed, then walks the joined line and
 * appends to both results side by side. A conversion error does not stop the walk; it travels back
 * in the result for the caller to check.
 */
#include "door/transfer/command_line.h"

#include "common/platform/directory.h"
#include "common/util/text.h"

namespace ks {

namespace {

struct MacroValue {
  std::string text;
  bool names_file = false;  // %D and %F: one file, never a pattern
};

class Builder {
 public:
  Builder(const platform::DriveMap& drives, const MacroValues& values, const FileArguments& files)
      : a_{NumberText(values.line_speed)},
        b_{NumberText(values.door_sys_speed)},
        c_{values.node_text_c},
        e_{values.node_text_e},
        n_{NumberText(values.node_number)},
        p_{NumberText(values.com_port)} {
    // The names are converted here and not in the initializer list because Native records errors
    // in result_, which is declared after them and constructed later. All four are converted
    // whether or not the template uses them, so an unused name can set the error too.
    d_ = {Native(drives, files.first), true};
    f_ = {Native(drives, files.second), true};
    i_ = {Native(drives, files.third)};
    m_ = {Native(drives, values.renegade_path)};
  }

  CommandLine Build(std::string_view line) {
    for (size_t at = 0; at < line.size(); ++at) {
      char c = line[at];
      if (c == ' ') {
        result_.text += ' ';
        EndWord();
        continue;
      }
      if (c == '%' && at + 1 < line.size()) {
        if (const MacroValue* value = Macro(line[at + 1])) {
          result_.text += value->text;
          word_ += value->text;
          names_file_ = names_file_ || value->names_file;
          ++at;
          continue;
        }
      }
      result_.text += c;
      word_ += c;
    }
    EndWord();
    if (result_.text.size() > kMaxTextLength) result_.text.resize(kMaxTextLength);
    // Moves the result out, so a Builder serves for one line.
    return std::move(result_);
  }

 private:
  const MacroValue* Macro(char code) const {
    switch (code) {
      case 'A':
        return &a_;
      case 'B':
        return &b_;
      case 'C':
        return &c_;
      case 'D':
        return &d_;
      case 'E':
        return &e_;
      case 'F':
        return &f_;
      case 'I':
        return &i_;
      case 'M':
        return &m_;
      case 'N':
        return &n_;
      case 'P':
        return &p_;
      default:
        return nullptr;
    }
  }

  std::string Native(const platform::DriveMap& drives, const std::string& name) {
    if (name.empty()) return name;
    platform::NativeName native = platform::ToNative(drives, name);
    if (native.error != 0) {
      // The first failure is kept, in the order D, F, I, M.
      if (result_.error == 0) result_.error = native.error;
      return name;
    }
    const std::string& path = native.path;
    bool relative_with_directory = path[0] != '/' && path.find('/') != std::string::npos;
    return relative_with_directory ? platform::CurrentDirectory() + path : path;
  }

  void EndWord() {
    if (!word_.empty()) result_.words.push_back({word_, !names_file_});
    word_.clear();
    // Reset even when no word was pushed: an empty %D sets the flag too, and would otherwise close
    // the next word to expansion.
    names_file_ = false;
  }

  MacroValue a_, b_, c_, d_, e_, f_, i_, m_, n_, p_;
  CommandLine result_;
  std::string word_;
  bool names_file_ = false;
};

}  // namespace

CommandLine BuildCommandLine(const platform::DriveMap& drives, std::string_view prefix,
                             std::string_view command, const MacroValues& values,
                             const FileArguments& files) {
  // Joined before the scan, so macros in the prefix are replaced as well.
  std::string line = std::string(prefix) + std::string(command);
  return Builder(drives, values, files).Build(line);
}

CommandLine PlainCommandLine(std::string_view text) {
  CommandLine line;
  line.text = std::string(text.substr(0, kMaxTextLength));
  line.words = platform::SplitCommandLine(text);
  return line;
}

}  // namespace ks

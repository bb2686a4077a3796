#include "rtl/program/options.h"

#include <algorithm>
#include <string_view>

#include "rtl/io/os.h"
#include "rtl/io/stream.h"

namespace rtl {

namespace {

void HelpBlock();
void VersionBlock();

// Every option, in the order that the usage and --help's list name them.
constexpr Option kOptions[] = {
    {"--help", "/?", "show this help and exit (on Windows also /?)", HelpBlock},
    {"--version", nullptr, "show the version and exit", VersionBlock},
};

// The length of a text of the table; 0 for a spelling it lacks.
constexpr std::size_t Length(const char* text) {
  return text != nullptr ? std::char_traits<char>::length(text) : 0;
}

// The column at which --help's list says what each option does.
constexpr std::size_t ListColumn() {
  std::size_t longest = 0;
  for (const Option& option : kOptions)
    longest = std::max(longest, Length(option.spelling));
  return 2 + longest + 2;
}

// Room for the usage's list of spellings, and for any line of --help's list.
constexpr std::size_t LineRoom() {
  std::size_t room = ListColumn();
  for (const Option& option : kOptions) {
    room += Length(option.spelling) + Length(option.slash_spelling) + Length(option.what_it_does) +
            2 * sizeof " | ";
  }
  return room;
}

// A line built from the table's texts, which always fit.
class Line {
 public:
  void Append(const char* text) {
    while (*text != '\0')
      bytes_[length_++] = *text++;
  }
  void PadTo(std::size_t column) {
    while (length_ < column)
      bytes_[length_++] = ' ';
  }
  Text ToText() const { return Text(reinterpret_cast<const uint8_t*>(bytes_), length_); }

 private:
  char bytes_[LineRoom()];
  std::size_t length_ = 0;
};

// For "--help" against "--helpx" the loop stops at the first string's NUL, and the last
// comparison, NUL against 'x', gives false.
bool Equal(const char* a, const char* b) {
  while (*a != '\0' && *a == *b) {
    ++a;
    ++b;
  }
  return *a == *b;
}

// The program the main blocks below speak for.
const About* g_about = nullptr;

void HelpBlock() {
  Line spellings;  // "--help | /? | --version"
  for (const Option& option : kOptions) {
    if (&option != kOptions) spellings.Append(" | ");
    spellings.Append(option.spelling);
    if (os::kSlashOptions && option.slash_spelling != nullptr) {
      spellings.Append(" | ");
      spellings.Append(option.slash_spelling);
    }
  }
  Writeln(Text("Usage: "), g_about->name, Text(" ["), spellings.ToText(), Text("]"));
  for (std::size_t i = 0; i < g_about->description_lines; ++i)
    Writeln(g_about->description[i]);
  Writeln(Text(""));
  for (const Option& option : kOptions) {
    Line line;
    line.Append("  ");
    line.Append(option.spelling);
    line.PadTo(ListColumn());
    line.Append(option.what_it_does);
    Writeln(line.ToText());
  }
  Writeln(Text(""));
  switch (os::kManual) {
    case os::ManualPlace::kMan:
      Writeln(Text("The manual: man "), g_about->name,
              Text(" (in the source tree: man ./docs/man/"), g_about->name, Text(".1)."));
      break;
    case os::ManualPlace::kDocumentsFolder:
      Writeln(Text("The manual: " RTL_PROJECT_DOC_DIR "/"), g_about->name,
              Text(".txt, next to the folder bin."));
      break;
    case os::ManualPlace::kManFromNpm:
      Writeln(Text("The manual: man "), g_about->name, Text(" (installed with the npm package)."));
      break;
  }
}

void VersionBlock() {
  Writeln(g_about->name, Text(" " RTL_PROJECT_VERSION));
}

}  // namespace

const Option* ReadCommandLine(int argc, const char* const* argv, bool slash_spellings) {
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (Equal(arg, "--")) break;
    for (const Option& option : kOptions) {
      if (Equal(arg, option.spelling)) return &option;
      if (slash_spellings && option.slash_spelling != nullptr &&
          Equal(arg, option.slash_spelling)) {
        return &option;
      }
    }
  }
  return nullptr;
}

MainBlock ChooseMainBlock(int argc, const char* const* argv, const About& about,
                          MainBlock main_block) {
  g_about = &about;
  const Option* option = ReadCommandLine(argc, argv, os::kSlashOptions);
  return option != nullptr ? option->block : main_block;
}

}  // namespace rtl

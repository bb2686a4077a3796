/*
 * Picks what the program runs from its command line: the help text, the version line or the
 * caller's own main block. ChooseMainBlock records the About, scans the arguments and returns a
 * function without calling it. The help and version blocks read that record when they run, so the
 * About object must still be alive then.
 */
#include "rtl/program/options.h"

#include "rtl/io/os.h"
#include "rtl/io/stream.h"

namespace rtl {

namespace {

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
  if (os::kSlashOptions) {
    Writeln(Text("Usage: "), g_about->name, Text(" [--help | /? | --version]"));
  } else {
    Writeln(Text("Usage: "), g_about->name, Text(" [--help | --version]"));
  }
  for (std::size_t i = 0; i < g_about->description_lines; ++i)
    Writeln(g_about->description[i]);
  Writeln(Text(""));
  Writeln(Text("  --help     show this help and exit (on Windows also /?)"));
  Writeln(Text("  --version  show the version and exit"));
  Writeln(Text(""));
  switch (os::kManual) {
    case os::ManualPlace::kMan:
      Writeln(Text("The manual: man "), g_about->name, Text("."));
      break;
    case os::ManualPlace::kDocumentsFolder:
      Writeln(Text("The manual: " RTL_PROJECT_DOC_DIR "/"), g_about->name,
              Text(".txt, next to the folder bin."));
      break;
    case os::ManualPlace::kBesideThePage:
      Writeln(Text("The manual: "), g_about->name, Text(".txt, beside this page."));
      break;
  }
}

void VersionBlock() {
  Writeln(g_about->name, Text(" " RTL_PROJECT_VERSION));
}

}  // namespace

Request ReadCommandLine(int argc, const char* const* argv, bool slash_help) {
  // The first recognised option wins, unknown arguments are passed over, and "--" ends the scan,
  // so "-- --help" still gives kRun.
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (Equal(arg, "--")) break;
    if (Equal(arg, "--help") || (slash_help && Equal(arg, "/?"))) return Request::kHelp;
    if (Equal(arg, "--version")) return Request::kVersion;
  }
  return Request::kRun;
}

MainBlock ChooseMainBlock(int argc, const char* const* argv, const About& about,
                          MainBlock main_block) {
  g_about = &about;
  switch (ReadCommandLine(argc, argv, os::kSlashOptions)) {
    case Request::kHelp:
      return HelpBlock;
    case Request::kVersion:
      return VersionBlock;
    case Request::kRun:
      break;
  }
  return main_block;
}

}  // namespace rtl

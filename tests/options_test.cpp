// What a command line asks for: the first option decides, "--" ends the options, and every other
// argument is ignored.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "rtl/io/os.h"
#include "rtl/program/options.h"

namespace {

using rtl::ReadCommandLine;

std::vector<const char*> CommandLine(const char* name, std::initializer_list<const char*> args) {
  std::vector<const char*> argv = {name};
  argv.insert(argv.end(), args.begin(), args.end());
  argv.push_back(nullptr);
  return argv;
}

// The spelling of the option that the command line asks for; "" for the program's own block.
std::string Read(const char* name, std::initializer_list<const char*> args, bool slash_spellings) {
  const std::vector<const char*> argv = CommandLine(name, args);
  const rtl::Option* option =
      ReadCommandLine(static_cast<int>(argv.size() - 1), argv.data(), slash_spellings);
  return option != nullptr ? option->spelling : "";
}

void OwnBlock() {}

// Whether ChooseMainBlock gives the program's own block for this command line.
bool ChoosesOwnBlock(const char* name, std::initializer_list<const char*> args) {
  static const rtl::Text kLines[] = {rtl::Text("line")};
  static const rtl::About kAbout(rtl::Text("pwcalc"), kLines);
  const std::vector<const char*> argv = CommandLine(name, args);
  return rtl::ChooseMainBlock(static_cast<int>(argv.size() - 1), argv.data(), kAbout, OwnBlock) ==
         OwnBlock;
}

constexpr const char* kRun = "";
constexpr const char* kHelp = "--help";
constexpr const char* kVersion = "--version";

TEST(Options, TheFirstOptionDecides) {
  struct Row {
    std::initializer_list<const char*> args;
    const char* posix;            // the option chosen without "/?" ("": none)
    const char* windows;          // with it
    const char* name = "pwcalc";  // the program's name, argv[0]
  };
  const Row rows[] = {
      {{}, kRun, kRun},
      {{"--help"}, kHelp, kHelp},
      {{"--version"}, kVersion, kVersion},
      {{"/?"}, kRun, kHelp},
      {{"--version", "--help"}, kVersion, kVersion},
      {{"/?", "--version"}, kVersion, kHelp},
      {{"file", "x", "--help"}, kHelp, kHelp},
      // Neither abbreviations, other spellings nor short forms are options.
      {{"--he", "--help=1", "--HELP", "-h", "-?", "/h", "-v", "-V", "--versions", ""}, kRun, kRun},
      // After "--" nothing is an option.
      {{"--", "--help"}, kRun, kRun},
      {{"--version", "--"}, kVersion, kVersion},
      // The program's own name is no argument, whatever it is (exec -a --version).
      {{}, kRun, kRun, "--version"},
      {{}, kRun, kRun, "--help"},
      {{}, kRun, kRun, "/?"},
      {{"--help"}, kHelp, kHelp, "--version"},
  };
  for (const Row& row : rows) {
    std::string line = std::string("'") + row.name + "'";
    for (const char* arg : row.args)
      line += std::string(" '") + arg + "'";
    EXPECT_EQ(Read(row.name, row.args, false), row.posix) << line;
    EXPECT_EQ(Read(row.name, row.args, true), row.windows) << line;
    // The program's start reads the same command line, with the platform's own options.
    const std::string platform = rtl::os::kSlashOptions ? row.windows : row.posix;
    EXPECT_EQ(ChoosesOwnBlock(row.name, row.args), platform == kRun) << line;
  }
}

}  // namespace

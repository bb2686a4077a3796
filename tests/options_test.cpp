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
using rtl::Request;

std::vector<const char*> CommandLine(const char* name, std::initializer_list<const char*> args) {
  std::vector<const char*> argv = {name};
  argv.insert(argv.end(), args.begin(), args.end());
  argv.push_back(nullptr);
  return argv;
}

Request Read(const char* name, std::initializer_list<const char*> args, bool slash_help) {
  const std::vector<const char*> argv = CommandLine(name, args);
  return ReadCommandLine(static_cast<int>(argv.size() - 1), argv.data(), slash_help);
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

TEST(Options, TheFirstOptionDecides) {
  struct Row {
    std::initializer_list<const char*> args;
    Request posix;                // without "/?"
    Request windows;              // with it
    const char* name = "pwcalc";  // the program's name, argv[0]
  };
  const Row rows[] = {
      {{}, Request::kRun, Request::kRun},
      {{"--help"}, Request::kHelp, Request::kHelp},
      {{"--version"}, Request::kVersion, Request::kVersion},
      {{"/?"}, Request::kRun, Request::kHelp},
      {{"--version", "--help"}, Request::kVersion, Request::kVersion},
      {{"/?", "--version"}, Request::kVersion, Request::kHelp},
      {{"file", "x", "--help"}, Request::kHelp, Request::kHelp},
      // Neither abbreviations, other spellings nor short forms are options.
      {{"--he", "--help=1", "--HELP", "-h", "-?", "/h", "-v", "-V", "--versions", ""},
       Request::kRun,
       Request::kRun},
      // After "--" nothing is an option.
      {{"--", "--help"}, Request::kRun, Request::kRun},
      {{"--version", "--"}, Request::kVersion, Request::kVersion},
      // The program's own name is no argument, whatever it is (exec -a --version).
      {{}, Request::kRun, Request::kRun, "--version"},
      {{}, Request::kRun, Request::kRun, "--help"},
      {{}, Request::kRun, Request::kRun, "/?"},
      {{"--help"}, Request::kHelp, Request::kHelp, "--version"},
  };
  for (const Row& row : rows) {
    std::string line = std::string("'") + row.name + "'";
    for (const char* arg : row.args)
      line += std::string(" '") + arg + "'";
    EXPECT_EQ(Read(row.name, row.args, false), row.posix) << line;
    EXPECT_EQ(Read(row.name, row.args, true), row.windows) << line;
    // The program's start reads the same command line, with the platform's own options.
    const Request platform = rtl::os::kSlashOptions ? row.windows : row.posix;
    EXPECT_EQ(ChoosesOwnBlock(row.name, row.args), platform == Request::kRun) << line;
  }
}

}  // namespace

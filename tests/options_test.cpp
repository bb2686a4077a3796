// What a command line asks for: the first option decides, "--" ends the options, and every other
// argument is ignored.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "rtl/program/options.h"

namespace {

using rtl::ReadCommandLine;
using rtl::Request;

Request Read(std::initializer_list<const char*> args, bool slash_help) {
  std::vector<const char*> argv = {"pwcalc"};
  argv.insert(argv.end(), args.begin(), args.end());
  argv.push_back(nullptr);
  return ReadCommandLine(static_cast<int>(argv.size() - 1), argv.data(), slash_help);
}

TEST(Options, TheFirstOptionDecides) {
  struct Row {
    std::initializer_list<const char*> args;
    Request posix;    // without "/?"
    Request windows;  // with it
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
  };
  for (const Row& row : rows) {
    std::string line;
    for (const char* arg : row.args)
      line += std::string(" '") + arg + "'";
    EXPECT_EQ(Read(row.args, false), row.posix) << line;
    EXPECT_EQ(Read(row.args, true), row.windows) << line;
  }
}

}  // namespace

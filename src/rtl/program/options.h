// The command line of a program: --help and --version, as GNU tools take them.
#pragma once

#include <cstddef>
#include <utility>

#include "rtl/io/text.h"

namespace rtl {

// What a program says of itself: its name and the lines that say what it does. --help writes
// "Usage: <name> [--help | --version]" ("/?" too on Windows), those lines, the two options and
// where the manual is; --version writes "<name> <the project's version>".
struct About {
  Text name;  // "pwcalc"
  const Text* description;
  std::size_t description_lines;

  template <std::size_t N>
  About(Text program_name, const Text (&description_text)[N])
      : name(std::move(program_name)), description(description_text), description_lines(N) {}
};

enum class Request {
  kRun,      // the program's own main block
  kHelp,     // --help, and /? where `slash_help` is set
  kVersion,  // --version
};

// What the arguments after the program's name ask for: the first of them that is an option
// decides; "--" ends the options; every other argument is ignored. Examples: {} -> kRun;
// {"x", "--version", "--help"} -> kVersion; {"--", "--help"} -> kRun; {"/?"} -> kHelp with
// slash_help, kRun without.
Request ReadCommandLine(int argc, const char* const* argv, bool slash_help);

using MainBlock = void (*)();

// The main block that the command line asks for, with the platform's own options (/? on
// Windows): `main_block` itself, or one that writes the usage lines, or the line
// "<name> <version>", to standard output, each line as a statement of its own. `about` must
// outlive the run.
MainBlock ChooseMainBlock(int argc, const char* const* argv, const About& about,
                          MainBlock main_block);

}  // namespace rtl

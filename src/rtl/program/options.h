// The command line of a program: --help and --version, as GNU tools take them.
#pragma once

#include <cstddef>
#include <utility>

#include "rtl/io/text.h"

namespace rtl {

// What a program says of itself: its name and the lines that say what it does. --help writes
// "Usage: <name> [--help | --version]" (each option's spellings, "/?" too on Windows), those
// lines, the list of the options and where the manual is; --version writes "<name> <the
// project's version>".
struct About {
  Text name;  // "pwcalc"
  const Text* description;
  std::size_t description_lines;

  template <std::size_t N>
  About(Text program_name, const Text (&description_text)[N])
      : name(std::move(program_name)), description(description_text), description_lines(N) {}
};

using MainBlock = void (*)();

// One option of the command line, a row of the table in options.cpp: its spelling, its other
// spelling where the platform takes options spelled with "/" (os::kSlashOptions), its line in
// --help's list, and the main block it runs in place of the program's.
struct Option {
  const char* spelling;        // "--help"
  const char* slash_spelling;  // "/?", or nullptr
  const char* what_it_does;    // "show this help and exit (on Windows also /?)"
  MainBlock block;
};

// What the arguments after the program's name ask for: the first of them that is an option
// decides; "--" ends the options; every other argument is ignored. Returns that option, or
// nullptr for the program's own main block. Examples: {} -> nullptr; {"x", "--version",
// "--help"} -> --version; {"--", "--help"} -> nullptr; {"/?"} -> --help with slash_spellings,
// nullptr without.
const Option* ReadCommandLine(int argc, const char* const* argv, bool slash_spellings);

// The main block that the command line asks for, with the platform's own spellings (/? on
// Windows): `main_block` itself, or the option's, which writes its lines to standard output,
// each line as a statement of its own. `about` must outlive the run.
MainBlock ChooseMainBlock(int argc, const char* const* argv, const About& about,
                          MainBlock main_block);

}  // namespace rtl

// The text of an end-to-end cases file (the form is described in driver.cpp): its strings, its
// defined texts and the files it includes. Read by the driver, and by the tests that run the
// programs otherwise (on a pseudo-terminal, on a Wine console), so that a text the programs write
// is written once, in the program's own cases file, for all of them.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <string>

namespace e2e {

[[noreturn]] inline void Fail(const std::string& why) {
  std::cerr << "e2e: " << why << "\n";
  std::exit(2);
}

inline int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The named byte strings that a cases file defines (`define NAME ...`) or includes.
using Definitions = std::map<std::string, std::string>;

inline bool IsNameByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The bytes of the quoted strings and defined names on `rest`, joined.
inline std::string ParseStrings(const std::string& rest, int line_number,
                                const Definitions& defined) {
  std::string bytes;
  std::size_t i = 0;
  while (i < rest.size()) {
    if (rest[i] == ' ' || rest[i] == '\t') {
      ++i;
      continue;
    }
    if (IsNameByte(rest[i])) {
      const std::size_t start = i;
      while (i < rest.size() && IsNameByte(rest[i]))
        ++i;
      const std::string name = rest.substr(start, i - start);
      const auto found = defined.find(name);
      if (found == defined.end()) {
        Fail("line " + std::to_string(line_number) + ": " + name + " is not defined");
      }
      // NAME[N]: the first N bytes of the piece.
      std::size_t length = found->second.size();
      if (i < rest.size() && rest[i] == '[') {
        const std::size_t close = rest.find(']', i);
        const std::string count = rest.substr(i + 1, close - i - 1);
        if (close == std::string::npos || count.empty() || count.size() > 9 ||
            count.find_first_not_of("0123456789") != std::string::npos ||
            std::stoul(count) > length) {
          Fail("line " + std::to_string(line_number) + ": " + name + "[N] needs N from 0 to " +
               std::to_string(length));
        }
        length = std::stoul(count);
        i = close + 1;
      }
      bytes.append(found->second, 0, length);
      continue;
    }
    if (rest[i] != '"') Fail("line " + std::to_string(line_number) + ": expected a string");
    ++i;
    while (i < rest.size() && rest[i] != '"') {
      char c = rest[i++];
      if (c != '\\') {
        bytes += c;
        continue;
      }
      if (i >= rest.size()) Fail("line " + std::to_string(line_number) + ": bad escape");
      char e = rest[i++];
      switch (e) {
        case 'r':
          bytes += '\r';
          break;
        case 'n':
          bytes += '\n';
          break;
        case 't':
          bytes += '\t';
          break;
        case '\\':
          bytes += '\\';
          break;
        case '"':
          bytes += '"';
          break;
        case 'x': {
          int high = i < rest.size() ? HexValue(rest[i]) : -1;
          int low = i + 1 < rest.size() ? HexValue(rest[i + 1]) : -1;
          if (high < 0 || low < 0) Fail("line " + std::to_string(line_number) + ": bad \\x");
          bytes += static_cast<char>(high * 16 + low);
          i += 2;
          break;
        }
        default:
          Fail("line " + std::to_string(line_number) + ": bad escape");
      }
    }
    if (i >= rest.size()) Fail("line " + std::to_string(line_number) + ": unterminated string");
    ++i;
  }
  return bytes;
}

// Splits a line of a cases file into its key and the rest; false for a blank or comment line.
inline bool SplitLine(std::string line, std::string* key, std::string* rest) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.empty() || line[0] == '#') return false;
  const std::size_t space = line.find(' ');
  *key = line.substr(0, space);
  *rest = space == std::string::npos ? "" : line.substr(space + 1);
  return true;
}

// The definitions of the file at `path`, in order, with those of each file it includes (named
// relative to its folder) where it includes it; its cases are skipped.
inline void LoadDefinitions(const std::string& path, Definitions* defined,
                            std::set<std::string>* loaded) {
  // A file is read once, however many of the files included name it, so that no text is
  // joined to itself.
  if (!loaded->insert(std::filesystem::weakly_canonical(path).string()).second) return;
  std::ifstream file(path, std::ios::binary);
  if (!file) Fail("cannot open " + path);
  std::string line, key, rest;
  bool inside = false;
  int line_number = 0;
  while (std::getline(file, line)) {
    ++line_number;
    if (!SplitLine(line, &key, &rest)) continue;
    if (key == "case") inside = true;
    if (key == "end") inside = false;
    if (inside) continue;
    if (key == "include") {
      LoadDefinitions((std::filesystem::path(path).parent_path() / rest).string(), defined, loaded);
    } else if (key == "define") {
      const std::size_t space = rest.find(' ');
      const std::string name = rest.substr(0, space);
      bool valid = !name.empty();
      for (char b : name)
        valid = valid && IsNameByte(b);
      if (!valid) {
        Fail(path + ": line " + std::to_string(line_number) + ": define NAME \"bytes\"...");
      }
      const std::string bytes = ParseStrings(
          space == std::string::npos ? "" : rest.substr(space + 1), line_number, *defined);
      (*defined)[name] += bytes;
    } else if (key != "end") {
      Fail(path + ": line " + std::to_string(line_number) + ": " + key + " outside a case");
    }
  }
}

// The texts that the cases file at `path` defines and includes, by name.
inline Definitions LoadDefinitions(const std::string& path) {
  Definitions defined;
  std::set<std::string> loaded;
  LoadDefinitions(path, &defined, &loaded);
  return defined;
}

}  // namespace e2e

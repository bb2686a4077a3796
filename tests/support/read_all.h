// What a descriptor delivers until its end (or a failed read), as a string: a child process's
// standard error, taken from its pipe in the tests that start processes on POSIX hosts.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <string>

namespace rtl_test {

inline std::string ReadAll(int fd) {
  std::string taken;
  char chunk[4096];
  ssize_t count;
  while ((count = read(fd, chunk, sizeof chunk)) > 0)
    taken.append(chunk, static_cast<std::size_t>(count));
  return taken;
}

}  // namespace rtl_test

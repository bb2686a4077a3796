// What the tests of the Win32 seam on the real system share: <windows.h> without its min and max
// macros, a system handle as the seam's Handle, and a test string's bytes.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdint>
#include <string>

#include "rtl/io/os.h"

namespace rtl_test {

inline rtl::os::Handle AsHandle(HANDLE h) {
  return reinterpret_cast<rtl::os::Handle>(h);
}

inline const uint8_t* Bytes(const std::string& s) {
  return reinterpret_cast<const uint8_t*>(s.data());
}

}  // namespace rtl_test

// UTypes: the unit the two programs share.
#pragma once

#include "rtl/io/text.h"

namespace UTypes {

// The CP866 bytes of the Russian letters of a Windows-1251 text, for writing to a console that
// shows CP866. The 64 letters А to я are recoded (0xC0..0xEF → 0x80..0xAF, 0xF0..0xFF →
// 0xE0..0xEF); every other byte, Ё and ё included, stays as it is. The result has the same
// length; the argument is never changed, and a text with no byte from 0xC0 up comes back sharing
// the argument's bytes. Example: "введите" (E2 E2 E5 E4 E8 F2 E5) → A2 A2 A5 A4 A8 E2 A5.
rtl::Text CyrToConsole(rtl::Text s);

}  // namespace UTypes

// Conversions between the extended type and doubles.
#include <bit>

#include "rtl/base/compiler.h"
#include "rtl/base/formats.h"
#include "rtl/base/uint128.h"
#include "rtl/extended/extended.h"
#include "rtl/extended/extended_internal.h"

namespace rtl {
namespace ext {
namespace {

using double_format::kExpBiasToExtended;
constexpr uint64_t kDoubleFraction = double_format::kFractionMask;
constexpr uint64_t kDoubleExpMask = double_format::kExpMask;
constexpr uint64_t kDoubleQuietBit = double_format::kQuietBit;
// The default NaN of the double format, as an invalid conversion delivers it when masked.
constexpr uint64_t kDoubleDefaultNaN = 0xFFF8000000000000u;

}  // namespace

Extended UncheckedFromDouble(double value) {
  const uint64_t bits = rtl::BitCast<uint64_t>(value);
  const bool sign = (bits >> 63) != 0;
  const auto expD =
      static_cast<int32_t>((bits >> double_format::kFractionBits) & double_format::kExpMax);
  const uint64_t fraction = bits & kDoubleFraction;
  if (expD == double_format::kExpMax) {
    if (fraction == 0) return Pack(sign, kExpMax, kIntegerBit);
    if ((fraction & kDoubleQuietBit) == 0) RaiseFlags(kFloatInvalid);
    return Pack(sign, kExpMax, kIntegerBit | kQuietBit | (fraction << 11));
  }
  if (expD == 0) {
    if (fraction == 0) return Pack(sign, 0, 0);
    RaiseFlags(kFloatDenormal);
    // fraction * 2^-1074, normalized.
    const int shift = CountLeadingZeros64(fraction);
    return Pack(sign, kExpBiasToExtended + 12 - shift, fraction << shift);
  }
  return Pack(sign, expD + kExpBiasToExtended, kIntegerBit | (fraction << 11));
}

namespace {

// Every operand the inline part of UncheckedToDouble leaves: special encodings, zeros, denormals
// and values outside the doubles' normal range, which may overflow or underflow.
RTL_NOINLINE double ToDoubleRest(Extended a) {
  const uint64_t signBit = static_cast<uint64_t>(a.sign()) << 63;
  if (IsUnsupported(a)) {
    RaiseFlags(kFloatInvalid);
    return rtl::BitCast<double>(kDoubleDefaultNaN);
  }
  if (a.exp() == kExpMax) {
    // An infinity, or a NaN that keeps the top of its payload and becomes quiet.
    if (IsSignalingNaN(a)) RaiseFlags(kFloatInvalid);
    const uint64_t fraction = (a.sig() >> 11) & kDoubleFraction;
    const uint64_t quiet = IsNaN(a) ? kDoubleQuietBit : 0;
    return rtl::BitCast<double>(signBit | kDoubleExpMask | fraction | quiet);
  }
  if (a.sig() == 0) return rtl::BitCast<double>(signBit);
  const Unpacked ua = UnpackFinite(a);
  return rtl::BitCast<double>(RoundPackToDoubleBits(a.sign(), ua.exp, ua.sig, false));
}

}  // namespace

double UncheckedToDouble(Extended a) {
  if (IsCommonToDouble(a)) [[likely]]
    return CommonToDouble(a);
  return ToDoubleRest(a);
}

// The common case can leave no fault pending, so it returns without the check, and without the
// frame the check's call needs.
RTL_NOINLINE double CheckedToDouble(Extended a) {
  if (IsCommonToDouble(a)) [[likely]]
    return CommonToDouble(a);
  return Checked<ToDoubleRest>(a);
}

}  // namespace ext

// Of the unmasked faults only invalid, for a signaling NaN, can arise here.
RTL_NOINLINE Extended Extended::FromDouble(double value) {
  return ext::Checked<ext::UncheckedFromDouble>(value);
}

}  // namespace rtl

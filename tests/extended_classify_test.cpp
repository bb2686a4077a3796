// The conversion from int32 and the classification of the public face, on exact rows that hold
// on every platform (the x87's FILD and FXAM are compared in extended_x87_test.cpp).
#include <gtest/gtest.h>

#include <cstdint>

#include "extended_operands.h"
#include "rtl/extended/extended.h"

namespace rtl {
namespace {

using test::Hex;
using test::SameBitsAs;

class PublicFaceTest : public testing::Test {
 protected:
  void SetUp() override {
    SetFloatMask(kFloatDefaultMask);
    ClearFloatStatus();
  }
  void TearDown() override { ClearFloatStatus(); }
};

TEST_F(PublicFaceTest, FromInt32IsExactAndRaisesNothing) {
  struct Row {
    int32_t value;
    Extended want;
  };
  const Row rows[] = {
      {INT32_MIN, Extended::FromBits(0xC01E, 0x8000000000000000)},      // -2^31
      {INT32_MIN + 1, Extended::FromBits(0xC01D, 0xFFFFFFFE00000000)},  // -(2^31 - 1)
      {-1, Extended::FromBits(0xBFFF, 0x8000000000000000)},
      {0, Extended::FromBits(0, 0)},  // +0, as FILD loads it
      {1, Extended::FromBits(0x3FFF, 0x8000000000000000)},
      {10, Extended::FromBits(0x4002, 0xA000000000000000)},
      {0x12345678, Extended::FromBits(0x401B, 0x91A2B3C000000000)},
      {INT32_MAX, Extended::FromBits(0x401D, 0xFFFFFFFE00000000)},  // 2^31 - 1
  };
  for (const Row& row : rows) {
    ClearFloatStatus();
    EXPECT_TRUE(SameBitsAs(Extended::FromInt32(row.value), row.want)) << row.value;
    EXPECT_EQ(GetFloatStatus(), 0u) << row.value;
    // The same value as the double of the same integer, which is exact too.
    EXPECT_TRUE(Extended::FromInt32(row.value) == Extended::FromDouble(row.value)) << row.value;
  }
}

TEST_F(PublicFaceTest, ClassifyNamesEveryEncodingClassAndRaisesNothing) {
  struct Row {
    Extended a;
    ExtendedClass want;
  };
  using C = ExtendedClass;
  // One encoding a line:
  // clang-format off
  const Row rows[] = {
      {Extended::FromBits(0, 0), C::kZero},
      {Extended::FromBits(0, 1), C::kDenormal},
      {Extended::FromBits(0, 0x7FFFFFFFFFFFFFFF), C::kDenormal},
      {Extended::FromBits(0, 0x8000000000000000), C::kDenormal},   // pseudo-denormal
      {Extended::FromBits(1, 0x8000000000000000), C::kNormal},     // the smallest normal
      {Extended::FromBits(0x3FFF, 0x8000000000000000), C::kNormal},
      {Extended::FromBits(0x7FFE, 0xFFFFFFFFFFFFFFFF), C::kNormal},  // the largest
      {Extended::FromBits(0x7FFF, 0x8000000000000000), C::kInfinity},
      {Extended::FromBits(0x7FFF, 0xC000000000000000), C::kQuietNaN},  // the default NaN
      {Extended::FromBits(0x7FFF, 0xFFFFFFFFFFFFFFFF), C::kQuietNaN},
      {Extended::FromBits(0x7FFF, 0x8000000000000001), C::kSignalingNaN},
      {Extended::FromBits(0x7FFF, 0xBFFFFFFFFFFFFFFF), C::kSignalingNaN},
      {Extended::FromBits(0x3FFF, 0x4000000000000000), C::kUnsupported},  // unnormal
      {Extended::FromBits(0x0001, 0), C::kUnsupported},                   // unnormal zero
      {Extended::FromBits(0x7FFF, 0), C::kUnsupported},                   // pseudo-infinity
      {Extended::FromBits(0x7FFF, 0x4000000000000000), C::kUnsupported},  // pseudo-NaN, quiet
      {Extended::FromBits(0x7FFF, 1), C::kUnsupported},                   // pseudo-NaN
  };
  // clang-format on
  for (const Row& row : rows) {
    for (const uint16_t sign : {0, 0x8000}) {
      const Extended a =
          Extended::FromBits(static_cast<uint16_t>(row.a.sign_exp() | sign), row.a.sig());
      ClearFloatStatus();
      EXPECT_EQ(Classify(a), row.want) << Hex(a);
      EXPECT_EQ(GetFloatStatus(), 0u) << Hex(a);
    }
  }
}

}  // namespace
}  // namespace rtl

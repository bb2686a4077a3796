// The arithmetic operations of the extended type, one row each with its references: the list
// that the x87 and MPFR comparisons, the golden tables and their generator, the fuzz target and
// the benchmarks all run through. A new operation is one row here.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "extended_mpfr_reference.h"
#include "extended_values.h"
#include "extended_x87.h"
#include "rtl/extended/extended.h"

namespace rtl::test {

#if defined(RTL_HAVE_X87)
#define RTL_X87_REFERENCE(f) (f)
#else
#define RTL_X87_REFERENCE(f) nullptr
#endif
#if defined(RTL_HAVE_MPFR)
#define RTL_MPFR_REFERENCE(f) (f)
#else
#define RTL_MPFR_REFERENCE(f) nullptr
#endif

struct Operation {
  // As the golden tables, the messages and the benchmarks name it.
  const char* name;
  // Of one operand: the functions below ignore b, and the comparisons and the golden tables give
  // it +0.
  bool unary;
  // The operand pairs that stress it (OperandGenerator::Pair).
  Op operands;
  // The seed of its random operands; each comparison adds its own offset, so that the
  // comparisons do not all draw the same operands.
  uint64_t seed;
  // The public operation, with its fault check, inline as the programs compile it.
  Extended (*ours)(Extended a, Extended b);
  // The same operation as a call of its whole out-of-line form, which the inline one calls for
  // every case but its common one; null where the public operation is itself a call (+ and -) or
  // never faults (the sign change).
  Extended (*called)(Extended a, Extended b);
  // The host's x87 instruction, bits and flags; null where this host has none or no
  // instruction computes it.
  Result (*x87)(Extended a, Extended b);
  // The exact result of MPFR on finite operands, all flags but denormal; null without MPFR or
  // where the encoding matters beyond the value.
  Result (*mpfr)(Extended a, Extended b);
  // The same operation on the host's long double, for the benchmarks' comparison.
  long double (*native)(long double a, long double b);
};

inline constexpr Operation kOperations[] = {
    {.name = "add",
     .unary = false,
     .operands = Op::kAdd,
     .seed = 1,
     .ours = [](Extended a, Extended b) { return a + b; },
     .called = nullptr,
     .x87 = RTL_X87_REFERENCE(RTL_X87_BINARY("fadd")),
     .mpfr = RTL_MPFR_REFERENCE(mpfr::Binary<mpfr_add>),
     .native = [](long double a, long double b) { return a + b; }},
    {.name = "sub",
     .unary = false,
     .operands = Op::kSub,
     .seed = 2,
     .ours = [](Extended a, Extended b) { return a - b; },
     .called = nullptr,
     .x87 = RTL_X87_REFERENCE(RTL_X87_BINARY("fsub")),
     .mpfr = RTL_MPFR_REFERENCE(mpfr::Binary<mpfr_sub>),
     .native = [](long double a, long double b) { return a - b; }},
    {.name = "mul",
     .unary = false,
     .operands = Op::kMul,
     .seed = 3,
     .ours = [](Extended a, Extended b) { return a * b; },
     .called = ext::CheckedMul,
     .x87 = RTL_X87_REFERENCE(RTL_X87_BINARY("fmul")),
     .mpfr = RTL_MPFR_REFERENCE(mpfr::Binary<mpfr_mul>),
     .native = [](long double a, long double b) { return a * b; }},
    {.name = "div",
     .unary = false,
     .operands = Op::kDiv,
     .seed = 4,
     .ours = [](Extended a, Extended b) { return a / b; },
     .called = ext::CheckedDiv,
     .x87 = RTL_X87_REFERENCE(RTL_X87_BINARY("fdiv")),
     .mpfr = RTL_MPFR_REFERENCE(mpfr::Binary<mpfr_div>),
     .native = [](long double a, long double b) { return a / b; }},
    {.name = "neg",
     .unary = true,
     .operands = Op::kAdd,
     .seed = 30,
     .ours = [](Extended a, Extended) { return -a; },
     .called = nullptr,
     .x87 = RTL_X87_REFERENCE(RTL_X87_UNARY("fchs")),
     // A sign change keeps the encoding (a pseudo-denormal stays one), which MPFR's values
     // cannot tell.
     .mpfr = nullptr,
     .native = [](long double a, long double) { return -a; }},
};

#undef RTL_X87_REFERENCE
#undef RTL_MPFR_REFERENCE

// The row named `name`, or null.
inline const Operation* FindOperation(std::string_view name) {
  for (const Operation& operation : kOperations) {
    if (name == operation.name) return &operation;
  }
  return nullptr;
}

// How a test's parameter shows in the list of tests and in a failure: its name.
inline void PrintTo(const Operation& op, std::ostream* out) {
  *out << op.name;
}

// The name of a test of one row, for INSTANTIATE_TEST_SUITE_P (Info is testing::TestParamInfo, so
// that this header needs no test framework).
template <class Info>
std::string RowName(const Info& row) {
  return row.param.name;
}

}  // namespace rtl::test

// Writes the golden tables of the extended arithmetic into a directory (tests/golden):
//
//   gen_golden DIR
//
// One table for each operation of tests/support/extended_operations.h, and one each for the
// comparisons and the conversions.
// The reference is the host's x87 unit, which gives every result bit, NaN payloads included, and
// every status flag; each finite case is checked against MPFR as well, and the generator stops if
// the two disagree. It runs only on x86 hosts and does not use the implementation under test.
//
// Line formats, all numbers in hex, an extended value as sign_exp:sig, flags in the bit order of
// the x87 status word (IE 01, DE 02, ZE 04, OE 08, UE 10, PE 20):
//   NAME A B Z FLAGS                    (NAME a row of kOperations; B 0 for a unary one)
//   eq|lt|le A B RESULT FLAGS           (RESULT 0 or 1; eq quiet, lt and le signaling)
//   fromdouble D Z FLAGS                (D the 64 bits of a double)
//   todouble A D FLAGS
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "extended_mpfr_reference.h"
#include "extended_operands.h"
#include "extended_operations.h"
#include "extended_x87.h"
#include "rtl/base/compiler.h"

#if !defined(RTL_HAVE_X87) || !defined(RTL_HAVE_MPFR)
int main() {
  std::fprintf(stderr, "gen_golden needs an x86 host with MPFR\n");
  return 1;
}
#else

namespace {

using rtl::Extended;
using namespace rtl::test;

constexpr int kRandomPerOperation = 1500;

bool IsFiniteOperand(Extended a) {
  return a.exp() != 0x7FFF && (a.exp() == 0 || (a.sig() >> 63) != 0);
}

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "gen_golden: %s\n", what.c_str());
  std::exit(1);
}

class Table {
 public:
  Table(const std::string& dir, const char* name) : path_(dir + "/" + name) {
    file_ = std::fopen(path_.c_str(), "w");
    if (file_ == nullptr) Fail("cannot write " + path_);
  }
  ~Table() {
    if (std::fclose(file_) != 0) Fail("cannot write " + path_);
  }
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;

  void Line(const std::string& text) { std::fprintf(file_, "%s\n", text.c_str()); }

 private:
  std::string path_;
  std::FILE* file_;
};

// For + and -: every pair of exponents at the edges of the range the common case takes
// (InAddRange, 2 to 0x7FFD) and one beyond each, with the significands that carry a sum out of its
// top, round it up, or cancel, in both signs: the sums of the largest exponents end in the top
// binade or overflow, the differences of the smallest leave the normal range.
std::vector<std::pair<Extended, Extended> > AddRangeEdgeCases() {
  constexpr uint16_t kExps[] = {1, 2, 3, 0x7FFC, 0x7FFD, 0x7FFE};
  constexpr uint64_t kSigs[] = {0x8000000000000000u, 0xFFFFFFFFFFFFFFFFu, 0xC000000000000001u,
                                0x8000000000000001u};
  std::vector<std::pair<Extended, Extended> > cases;
  for (const uint16_t expA : kExps) {
    for (const uint16_t expB : kExps) {
      for (const uint64_t sigA : kSigs) {
        for (const uint64_t sigB : kSigs) {
          for (const uint16_t signB : {0, 0x8000}) {
            cases.emplace_back(Extended::FromBits(expA, sigA),
                               Extended::FromBits(static_cast<uint16_t>(signB | expB), sigB));
          }
        }
      }
    }
  }
  return cases;
}

// The table of one operation of kOperations, from its x87 instruction, checked against MPFR
// where the row has it.
void OperationTable(const std::string& dir, const Operation& op) {
  if (op.x87 == nullptr) Fail(std::string(op.name) + " has no x87 instruction to write from");
  Table table(dir, (std::string("extended_") + op.name + ".hex").c_str());
  std::vector<std::pair<Extended, Extended> > cases = ClassCases(op.unary);
  OperandGenerator gen(op.seed + 19);
  for (int i = 0; i < kRandomPerOperation; ++i) {
    Extended a, b;
    gen.Case(op.operands, op.unary, &a, &b);
    cases.emplace_back(a, b);
  }
  if (!op.unary && (op.operands == Op::kAdd || op.operands == Op::kSub)) {
    for (const auto& edge : AddRangeEdgeCases())
      cases.push_back(edge);
  }
  for (const auto& [a, b] : cases) {
    const x87::Result want = op.x87(a, b);
    const std::string line = std::string(op.name) + " " + Hex(a) + " " + Hex(b) + " " +
                             Hex(want.z) + " " + FlagsHex(want.flags);
    if (op.mpfr != nullptr && IsFiniteOperand(a) && IsFiniteOperand(b)) {
      const mpfr::Result exact = op.mpfr(a, b);
      constexpr unsigned kNotDenormal = 0x3Fu & ~0x02u;
      if (!SameBits(exact.z, want.z) || exact.flags != (want.flags & kNotDenormal)) {
        Fail("x87 and MPFR disagree: " + line + ", mpfr " + Hex(exact.z) + " " +
             FlagsHex(exact.flags));
      }
    }
    table.Line(line);
  }
}

void Compare(const std::string& dir) {
  Table table(dir, "extended_compare.hex");
  std::vector<std::pair<Extended, Extended> > cases = ClassCases(false);
  OperandGenerator gen(24);
  for (int i = 0; i < kRandomPerOperation; ++i) {
    Extended a, b;
    gen.Pair(Op::kCompare, &a, &b);
    cases.emplace_back(a, b);
  }
  for (const auto& [a, b] : cases) {
    const x87::CompareResult quiet = x87::Compare(a, b, false);
    const x87::CompareResult loud = x87::Compare(a, b, true);
    const std::string operands = " " + Hex(a) + " " + Hex(b) + " ";
    table.Line("eq" + operands + (quiet.equal ? "1 " : "0 ") + FlagsHex(quiet.flags));
    table.Line("lt" + operands + (loud.less ? "1 " : "0 ") + FlagsHex(loud.flags));
    table.Line("le" + operands + (loud.less || loud.equal ? "1 " : "0 ") + FlagsHex(loud.flags));
  }
}

void Convert(const std::string& dir) {
  Table table(dir, "extended_convert.hex");
  mpfr::Reference reference;
  OperandGenerator gen(25);
  for (int i = 0; i < 2 * kRandomPerOperation; ++i) {
    const uint64_t d = rtl::BitCast<uint64_t>(DoubleOperand(gen));
    const x87::Result want = x87::FromDouble(d);
    table.Line("fromdouble " + Hex64(d) + " " + Hex(want.z) + " " + FlagsHex(want.flags));
  }
  std::vector<Extended> operands = ClassOperands();
  for (int i = 0; i < 3 * kRandomPerOperation; ++i)
    operands.push_back(ToDoubleOperand(gen));
  for (const Extended a : operands) {
    unsigned flags;
    const uint64_t want = x87::ToDouble(a, &flags);
    const std::string line = "todouble " + Hex(a) + " " + Hex64(want) + " " + FlagsHex(flags);
    if (IsFiniteOperand(a)) {
      unsigned exactFlags;
      const uint64_t exact = reference.ToDouble(a, &exactFlags);
      if (exact != want || exactFlags != flags) {
        Fail("x87 and MPFR disagree: " + line + ", mpfr " + Hex64(exact) + " " +
             FlagsHex(exactFlags));
      }
    }
    table.Line(line);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: gen_golden DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  x87::ReferenceState state;
  for (const Operation& op : kOperations)
    OperationTable(dir, op);
  Compare(dir);
  Convert(dir);
  return 0;
}

#endif

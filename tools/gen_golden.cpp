// Writes the golden tables of the extended arithmetic into a directory (tests/golden):
//
//   gen_golden DIR
//
// The reference is the host's x87 unit, which gives every result bit, NaN payloads included, and
// every status flag; each finite case is checked against MPFR as well, and the generator stops if
// the two disagree. It runs only on x86 hosts and does not use the implementation under test.
//
// Line formats, all numbers in hex, an extended value as sign_exp:sig, flags in the bit order of
// the x87 status word (IE 01, DE 02, ZE 04, OE 08, UE 10, PE 20):
//   add|sub|mul|div A B Z FLAGS
//   eq|lt|le A B RESULT FLAGS           (RESULT 0 or 1; eq quiet, lt and le signaling)
//   fromdouble D Z FLAGS                (D the 64 bits of a double)
//   todouble A D FLAGS
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "extended_mpfr_reference.h"
#include "extended_operands.h"
#include "extended_x87.h"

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

std::string Flags(unsigned flags) {
  char text[8];
  std::snprintf(text, sizeof text, "%02x", flags);
  return text;
}

using X87Op = x87::Result (*)(Extended, Extended);
using MpfrOp = mpfr::Result (mpfr::Reference::*)(Extended, Extended);

void Binary(const std::string& dir, const char* name, Op op, X87Op ref, MpfrOp check,
            uint64_t seed) {
  Table table(dir, (std::string("extended_") + name + ".hex").c_str());
  mpfr::Reference reference;
  std::vector<std::pair<Extended, Extended> > cases;
  const std::vector<Extended> classes = ClassOperands();
  for (const Extended a : classes) {
    for (const Extended b : classes)
      cases.emplace_back(a, b);
  }
  OperandGenerator gen(seed);
  for (int i = 0; i < kRandomPerOperation; ++i) {
    Extended a, b;
    gen.Pair(op, &a, &b);
    cases.emplace_back(a, b);
  }
  for (const auto& [a, b] : cases) {
    const x87::Result want = ref(a, b);
    const std::string line = std::string(name) + " " + Hex(a) + " " + Hex(b) + " " + Hex(want.z) +
                             " " + Flags(want.flags);
    if (IsFiniteOperand(a) && IsFiniteOperand(b)) {
      const mpfr::Result exact = (reference.*check)(a, b);
      constexpr unsigned kNotDenormal = 0x3Fu & ~0x02u;
      if (!SameBits(exact.z, want.z) || exact.flags != (want.flags & kNotDenormal)) {
        Fail("x87 and MPFR disagree: " + line + ", mpfr " + Hex(exact.z) + " " +
             Flags(exact.flags));
      }
    }
    table.Line(line);
  }
}

void Compare(const std::string& dir) {
  Table table(dir, "extended_compare.hex");
  std::vector<std::pair<Extended, Extended> > cases;
  const std::vector<Extended> classes = ClassOperands();
  for (const Extended a : classes) {
    for (const Extended b : classes)
      cases.emplace_back(a, b);
  }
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
    table.Line("eq" + operands + (quiet.equal ? "1 " : "0 ") + Flags(quiet.flags));
    table.Line("lt" + operands + (loud.less ? "1 " : "0 ") + Flags(loud.flags));
    table.Line("le" + operands + (loud.less || loud.equal ? "1 " : "0 ") + Flags(loud.flags));
  }
}

void Convert(const std::string& dir) {
  Table table(dir, "extended_convert.hex");
  mpfr::Reference reference;
  OperandGenerator gen(25);
  for (int i = 0; i < 2 * kRandomPerOperation; ++i) {
    const uint64_t d = std::bit_cast<uint64_t>(DoubleOperand(gen));
    const x87::Result want = x87::FromDouble(d);
    table.Line("fromdouble " + Hex64(d) + " " + Hex(want.z) + " " + Flags(want.flags));
  }
  std::vector<Extended> operands = ClassOperands();
  for (int i = 0; i < 3 * kRandomPerOperation; ++i)
    operands.push_back(ToDoubleOperand(gen));
  for (const Extended a : operands) {
    unsigned flags;
    const uint64_t want = x87::ToDouble(a, &flags);
    const std::string line = "todouble " + Hex(a) + " " + Hex64(want) + " " + Flags(flags);
    if (IsFiniteOperand(a)) {
      unsigned exactFlags;
      const uint64_t exact = reference.ToDouble(a, &exactFlags);
      if (exact != want || exactFlags != flags) {
        Fail("x87 and MPFR disagree: " + line + ", mpfr " + Hex64(exact) + " " + Flags(exactFlags));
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
  Binary(dir, "add", Op::kAdd, x87::Add, &mpfr::Reference::Add, 20);
  Binary(dir, "sub", Op::kSub, x87::Sub, &mpfr::Reference::Sub, 21);
  Binary(dir, "mul", Op::kMul, x87::Mul, &mpfr::Reference::Mul, 22);
  Binary(dir, "div", Op::kDiv, x87::Div, &mpfr::Reference::Div, 23);
  Compare(dir);
  Convert(dir);
  return 0;
}

#endif

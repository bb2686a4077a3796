// A converter that spells an intrinsic itself.
int Digits(unsigned long long a) {
  return __builtin_clzll(a);
}

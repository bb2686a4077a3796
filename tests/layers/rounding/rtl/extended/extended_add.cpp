// An operation that rounds its sum by itself.
unsigned long long RoundSum(unsigned long long sig, unsigned long long extra) {
  const bool up = extra > 0x8000000000000000u;
  RaiseFlagsIf<kFloatInexact>(extra != 0);
  return sig + up;
}

#!/usr/bin/env python3
"""Finds inputs of pwcalc whose printed y depends on evaluating in extended precision.

An exact model of the program, independent of its code: the number read (digits rounded to 64
bits, scaled exactly, rounded to 64 then 53 bits), the formulas with every step rounded to 64
bits (extended) or to 53 bits (double), and the four-decimal text with its two roundings.
Inputs are doubles next to the exact solutions of y(x) = a rounding midpoint; it prints
"x extended-text double-text" where the two texts differ. Used for tests/e2e/pwcalc.cases."""
from fractions import Fraction as F
from decimal import Decimal, getcontext
import random, math
getcontext().prec = 60
def rnd(v, bits):
    if v == 0: return v
    s = -1 if v < 0 else 1; a = abs(v)
    e = a.numerator.bit_length() - a.denominator.bit_length()
    if F(2)**e > a: e -= 1
    if F(2)**(e+1) <= a: e += 1
    sc = F(2)**(bits-1-e); q = a*sc
    n = q.numerator // q.denominator; r = q - n
    if r > F(1,2) or (r == F(1,2) and n % 2): n += 1
    return s*F(n)/sc
def read(tok):
    neg = tok.startswith('-'); t = tok.lstrip('+-')
    mant, _, ex = t.partition('e'); ex = int(ex) if ex else 0
    ip, _, fp = mant.partition('.')
    M = int((ip+fp) or '0'); k = ex - len(fp)
    v = rnd(rnd(F(M), 64) * F(10)**k, 64)
    x = rnd(v, 53)
    return -x if neg else x
def y_eval(x, bits):
    r = lambda v: rnd(v, bits)
    if x < -2:
        a = r(F(7,2)*x); b = r(x+F(3,2)); c = r(x+F(5,2)); q = r(b/c); s = r(a+q); y = r(s+F(3,2))
    else:
        a = r(6*x); b = r(F(7,2)*x); c = r(b+1); q = r(b/c); y = r(a+q)
    return rnd(y, 53)
def half_away(v, places):
    sc = F(10)**places; q = abs(v)*sc; n = q.numerator // q.denominator
    if q - n >= F(1,2): n += 1
    return (n, places)
def fmt4(y):
    a = abs(y)
    if a < 16:
        n, p = half_away(a, 17); d = F(n, 10**17)
    else:
        e = len(str(int(a))) ; sig = 18
        p = sig - e
        if p >= 0: n,_ = half_away(a, p); d = F(n, 10**p)
        else: n,_ = half_away(a / F(10)**(-p), 0); d = F(n) * F(10)**(-p)
    n4, _ = half_away(d, 4)
    s = '%d.%04d' % (n4 // 10**4, n4 % 10**4)
    return ('-' if y < 0 else '') + s
def roots(T):
    # formula 1: 21x^2 + (9.5-3.5T)x - T = 0 ; formula 2: (3.5x+1.5)(x+2.5) + x + 1.5 - T(x+2.5)=0
    out = []
    T = Decimal(T.numerator)/Decimal(T.denominator)
    for (A,B,C,cond) in [(Decimal(21), Decimal('9.5')-Decimal('3.5')*T, -T, lambda x: x >= -2),
                         (Decimal('3.5'), Decimal('3.5')*Decimal('2.5')+Decimal('1.5')+1-T, Decimal('1.5')*Decimal('2.5')+Decimal('1.5')-Decimal('2.5')*T, lambda x: x < -2)]:
        disc = B*B - 4*A*C
        if disc < 0: continue
        for sgn in (1,-1):
            x = (-B + sgn*disc.sqrt())/(2*A)
            if cond(x): out.append(x)
    return out
random.seed(7)
found = []
for it in range(4000):
    k = random.randint(-5000000, 5000000)
    T = F(2*k+1, 2*10**4)
    for xr in roots(T):
        for delta in range(-3, 4):
            xs = '%.17g' % (float(xr))
            xd = float(xs)
            xd = math.ulp(xd)*delta + xd
            tok = repr(xd)
            x = read(tok)
            if x != F(xd): continue
            ye = y_eval(x, 64); yd = y_eval(x, 53)
            pe, pd = fmt4(ye), fmt4(yd)
            if pe != pd:
                found.append((tok, pe, pd))
    if len(found) >= 12: break
for f in found: print(*f)

#!/usr/bin/env python3
"""Writes standin/runtime/unicode_case_table.inc: the one-unit-to-one-unit case
mappings the ActionScript 1/2 String methods use, as runs.

The player's table is an older one than today's Unicode: it knows only the
characters of Unicode 3.2, maps each to one unit (a character whose full
mapping is longer keeps its simple mapping, e.g. its title case), and keeps a
few pairings of its own (Georgian capitals to the everyday letters, the final
sigma paired with the unassigned unit below capital sigma, lunate sigma to
sigma, Cyrillic Ghe with descender).

usage: tools/unicode/case_table.py > standin/runtime/unicode_case_table.inc
"""
import unicodedata as u

OLD = u.ucd_3_2_0


def assigned(c):
    return OLD.category(c) != "Cn"


def simple(c, fn):
    full = getattr(c, fn)()
    if len(full) == 1:
        return full
    if fn == "upper" and len(c.title()) == 1:
        return c.title()
    if fn == "lower" and c == "\u0130":
        return "i"
    return c


def table(fn):
    m = {}
    for cp in range(0x10000):
        if 0xD800 <= cp < 0xE000:
            continue
        c = chr(cp)
        if not assigned(c):
            continue
        s = simple(c, fn)
        if s != c and assigned(s):
            m[cp] = ord(s)
    # The player's own pairings.
    if fn == "lower":
        for cp in range(0x10A0, 0x10C6):
            m[cp] = cp + 0x30
        m[0x3A2] = 0x3C2
        m[0x4F6] = 0x4F7
    else:
        m[0x3C2] = 0x3A2
        m[0x3F2] = 0x3A3
        m[0x4F7] = 0x4F6
    return m


def runs(m):
    """(first, last, delta, step): every step-th unit from first to last maps to itself plus delta."""
    out = []
    keys = sorted(m)
    i = 0
    while i < len(keys):
        first = keys[i]
        delta = m[first] - first
        best = (first, 1)
        for step in (1, 2):
            last, j = first, i
            while j + 1 < len(keys) and keys[j + 1] == last + step and m[keys[j + 1]] - keys[j + 1] == delta:
                j += 1
                last = keys[j]
            if last > best[0] or step == 1:
                if last > best[0]:
                    best = (last, step)
        last, step = best
        out.append((first, last, delta, step))
        i = keys.index(last) + 1
    return out


def main():
    print("// Written by tools/unicode/case_table.py; do not edit.")
    for name, fn in (("kUpperRuns", "upper"), ("kLowerRuns", "lower")):
        print(f"constexpr CaseRun {name}[] = {{")
        rs = runs(table(fn))
        line = "   "
        for first, last, delta, step in rs:
            item = f" {{0x{first:04X}, 0x{last:04X}, {delta}, {step}}},"
            if len(line) + len(item) > 118:
                print(line)
                line = "   "
            line += item
        print(line)
        print("};")


if __name__ == "__main__":
    main()

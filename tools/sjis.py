#!/usr/bin/env python3
"""Print a UTF-8 text as a C++ string literal of its Shift-JIS (CP932) bytes.

Usage: tools/sjis.py "テキスト" ...  -> "\x83\x65..." // テキスト
"""
import sys

for text in sys.argv[1:]:
    data = text.encode("cp932")
    lit = "".join(chr(b) if 0x20 <= b < 0x7F and chr(b) not in '"\\' else "\\x%02X" % b for b in data)
    # A hex escape swallows following hex digits: split the literal there.
    out, prev_hex = "", False
    i = 0
    for b in data:
        ch = chr(b)
        if 0x20 <= b < 0x7F and ch not in '"\\':
            if prev_hex and ch in "0123456789abcdefABCDEF":
                out += '" "'
            out += ch
            prev_hex = False
        else:
            out += "\\x%02X" % b
            prev_hex = True
    print('"%s"  // %s' % (out, text))

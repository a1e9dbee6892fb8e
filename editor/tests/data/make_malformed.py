#!/usr/bin/env python3
"""Writes the hand-made bad RTF files of malformed/: each must give text or the reader's error."""
import os

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "malformed")

FILES = {
    "unbalanced_groups.rtf": b"{\\rtf1 {\\b bold {\\i both } still bold }}}}} after",
    "groups_never_closed.rtf": b"{\\rtf1" + b"{\\b x" * 100000,
    "binary_run_past_the_end.rtf": b"{\\rtf1 before \\bin999999999 xyz}",
    "escape_cut_at_the_end.rtf": b"{\\rtf1 caf\\'e",
    "unicode_past_the_range.rtf": b"{\\rtf1 \\u99999999999? \\u-99999999999? \\uc99999999 end}",
    "font_table_without_end.rtf": b"{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f99999999999 Times" + b";" * 1000,
    "colour_table_overflow.rtf": b"{\\rtf1{\\colortbl" + b"\\red300\\green-5\\blue99999999999;" * 5000 + b"}\\cf4999 x}",
    "control_word_without_end.rtf": b"{\\rtf1 \\" + b"a" * 100000,
}

if __name__ == "__main__":
    os.makedirs(HERE, exist_ok=True)
    for name, data in FILES.items():
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(data)

"""A program's --help (on stdin) against its manual page and the README.

    manual_check.py NAME PAGE README

Every command and option that --help lists is named in the page, and the exit codes of
--help are those of the page's EXIT STATUS and of the README's table after
"Exit status of `NAME`".
"""
import re
import sys

name, page, readme = sys.argv[1:]
help_text = sys.stdin.read()
text = open(page, encoding="utf-8").read().replace("\\-", "-").replace("\\(ti", "~")
bad = []

# The first words of the indented lines of --help: commands and options.
words = set()
for line in help_text.splitlines():
    m = re.match(r"  (\S.*?)(?:  |$)", line)
    if m and not m.group(1)[0].isdigit():
        for w in m.group(1).split(", "):
            words.add(w.split(" ")[0])
for w in sorted(words):
    if not re.search(r'(^|[\s"])' + re.escape(w) + r'(?=[\s",]|$)', text, re.M):
        bad.append(f"{name}.1 does not name {w}")


def leading_codes(lines):
    return {int(m.group(1)) for m in (re.match(r"\s*(\d+)\b", l) for l in lines) if m}


want = set()
if "Exit status:" in help_text:
    want = leading_codes(help_text.split("Exit status:", 1)[1].splitlines())
if not want:
    bad.append(f"{name} --help lists no exit status")

section = ""
if ".SH EXIT STATUS" in text:
    section = text.split(".SH EXIT STATUS", 1)[1].split(".SH", 1)[0]
got = {int(c) for c in re.findall(r"^\.B (\d+)$", section, re.M)}
if got != want:
    bad.append(f"{name}.1 EXIT STATUS lists {sorted(got)}, --help {sorted(want)}")

rows, inside = set(), False
for line in open(readme, encoding="utf-8"):
    if f"Exit status of `{name}`" in line:
        inside = True
    elif inside and line.startswith("|"):
        m = re.match(r"\|\s*(\d+)\s*\|", line)
        if m:
            rows.add(int(m.group(1)))
    elif inside and rows:
        break
if rows != want:
    bad.append(f"README lists {sorted(rows)} for {name}, --help {sorted(want)}")

for b in bad:
    print(b, file=sys.stderr)
sys.exit(1 if bad else 0)

#!/usr/bin/env python3
"""Compares what the Linux build and the Windows build (under Wine) report on the same
sample system. Every difference must be one of the allowed kinds below, each of which
has a name; the check prints the kinds and the instances it allowed.

  windows-diff.py entries LINUX.json WINDOWS.json PREFIX   (preview or clean output)
  windows-diff.py tree LINUX_PREFIX WINDOWS_PREFIX          (what is left on disk)
"""
import json
import os
import stat
import sys

# Each allowed difference: a name and why it is not a fault of either backend.
ALLOWED = {
    "link-to-file-size":
        "a symbolic link to a file: the Linux backend reports the link's own size, "
        "Wine (and so the Windows build) the size of the file it leads to",
    "name-outside-ansi":
        "a name the ANSI code page (1252) cannot hold: the Windows build does not list "
        "it, since the 8-bit name could not reach the object again; the Linux backend "
        "speaks UTF-8 and lists it",
    "link-to-file-kept":
        "a symbolic link to a file: the Linux backend removes the link itself; under "
        "Wine a link cannot be opened as itself, so the Windows build refuses to touch it "
        "(Wine would delete or overwrite the file it leads to)",
    "link-to-folder-not-listed":
        "a symbolic link to a folder inside a collected folder: the Linux backend lists it "
        "as the link it is, so that it is removed as a link; the Windows backend reports no "
        "reparse tag yet, cannot tell such a link from a mount point and leaves both out "
        "(and under Wine a link cannot be opened as itself), so it is neither listed nor "
        "removed",
    "recycle-bin-under-wine":
        "the Recycle Bin method: the Linux backend moves the entry to the desktop's trash; "
        "the Windows build refuses it under Wine, whose shell deletes for good whenever "
        "its move to the trash fails (it did so in this check for a trash folder that "
        "did not exist yet), so the entry stays where it was",
}


def load_entries(path, windows):
    entries, summary = [], None
    with open(path, "rb") as f:
        for raw in f:
            if windows:
                # Bytes in the ANSI code page: a run of them may look like UTF-8, so every
                # byte above 0x7F is taken as the byte it is.
                raw = b"".join(b"\\u%04x" % c if c > 0x7F else bytes([c]) for c in raw)
            line = raw.decode("utf-8", "strict").strip()
            if not line:
                continue
            obj = json.loads(line)
            if obj.get("summary"):
                summary = obj
                continue
            p = obj["path"]
            if windows:
                # The Windows build's bytes are in the ANSI code page; JSON carried each
                # byte that is not UTF-8 as \u00XX.
                p = p.encode("latin-1").decode("cp1252")
            obj["path"] = p
            entries.append(obj)
    return entries, summary


def unix_path(prefix, win_path):
    drive, rest = win_path[0].lower(), win_path[3:]
    return os.path.join(prefix, "dosdevices", drive + ":", *[c for c in rest.split("\\") if c])


def is_link(prefix, win_path):
    try:
        return stat.S_ISLNK(os.lstat(unix_path(prefix, win_path)).st_mode)
    except OSError:
        return False


def outside_ansi(text):
    try:
        text.encode("cp1252")
        return False
    except UnicodeEncodeError:
        return True


def compare_entries(lin_file, win_file, prefix):
    lin, lin_sum = load_entries(lin_file, False)
    win, win_sum = load_entries(win_file, True)
    key = lambda e: (e["path"], e["kind"], e["group_id"])
    lmap, wmap = {}, {}
    for e in lin:
        lmap.setdefault(key(e), []).append(e)
    for e in win:
        wmap.setdefault(key(e), []).append(e)
    allowed, faults = [], []
    for k in sorted(set(lmap) | set(wmap)):
        a, b = lmap.get(k, []), wmap.get(k, [])
        if len(a) != len(b):
            if not b and outside_ansi(k[0]):
                allowed.append(("name-outside-ansi", k[0]))
            elif not b and k[1] == "File" and (is_link(prefix, k[0]) or is_link_before(k[0])) \
                    and os.path.isdir(unix_path(prefix, k[0])):
                allowed.append(("link-to-folder-not-listed", k[0]))
            else:
                faults.append("%s: %d entries (Linux) against %d (Windows)" % (k, len(a), len(b)))
            continue
        for x, y in zip(a, b):
            for side, e in (("Linux", x), ("Windows", y)):
                if e.get("deleted") is False and not e.get("reason"):
                    faults.append("%s: not deleted on %s, without a reason" % (k, side))
            if x["size"] != y["size"]:
                if is_link(prefix, k[0]):
                    allowed.append(("link-to-file-size", k[0]))
                else:
                    faults.append("%s: size %d (Linux) against %d (Windows)" % (k, x["size"], y["size"]))
            if x.get("deleted") != y.get("deleted"):
                if x.get("deleted") and is_link_before(k[0]):
                    allowed.append(("link-to-file-kept", k[0]))
                elif x.get("deleted") and RECYCLE:
                    allowed.append(("recycle-bin-under-wine", k[0]))
                else:
                    faults.append("%s: deleted %s (Linux) against %s (Windows)" % (k, x.get("deleted"), y.get("deleted")))
    for s, n in ((lin_sum, len(lin)), (win_sum, len(win))):
        if not s or s["entries"] != n or s["cancelled"]:
            faults.append("summary does not match its entries: %s" % s)
    return allowed, faults


LINKS_BEFORE = set()
RECYCLE = os.environ.get("TW_DIFF_RECYCLE") == "1"


def is_link_before(win_path):
    return win_path in LINKS_BEFORE


def tree(prefix):
    """What is on disk below the drive, the home and the outside folder, and in the trash."""
    out = {}
    roots = ["drive_c", "home", "outside"]
    for r in roots:
        base = os.path.join(prefix, r)
        for dirpath, dirnames, filenames in os.walk(base):
            for n in dirnames + filenames:
                full = os.path.join(dirpath, n)
                rel = os.path.relpath(full, prefix)
                st = os.lstat(full)
                if stat.S_ISLNK(st.st_mode):
                    target = os.readlink(full)
                    if target == prefix or target.startswith(prefix + os.sep):
                        target = "PREFIX" + target[len(prefix):]
                    out[rel] = ("link", target)
                elif stat.S_ISDIR(st.st_mode):
                    out[rel] = ("dir",)
                elif rel.startswith(os.path.join("home", ".local", "share", "Trash", "info")):
                    out[rel] = ("trashinfo",)  # holds the time of the deletion
                else:
                    with open(full, "rb") as f:
                        out[rel] = ("file", st.st_size, hash(f.read()))
    return out


def compare_trees(lin_prefix, win_prefix, links_file):
    with open(links_file, encoding="utf-8") as f:
        link_paths = [l.rstrip("\n").split("\t")[1] for l in f if l.strip()]
    a, b = tree(lin_prefix), tree(win_prefix)
    allowed, faults = [], []
    for rel in sorted(set(a) | set(b)):
        x, y = a.get(rel), b.get(rel)
        if x == y:
            continue
        if rel in link_paths and x is None and y and y[0] == "link":
            allowed.append(("link-to-file-kept", rel))
            continue
        if rel.endswith(".trashinfo") and x and y:
            continue
        # The trash and the folders above it, made by the Linux build.
        if RECYCLE and y is None and (rel + os.sep).startswith(os.path.join("home", ".local") + os.sep):
            allowed.append(("recycle-bin-under-wine", rel))  # moved there by the Linux build
            continue
        if RECYCLE and x is None and y and rel in SAMPLE_FILES | SAMPLE_DIRS:
            allowed.append(("recycle-bin-under-wine", rel))  # left in place by the Windows build
            continue
        if x is None and y and outside_ansi(rel):
            allowed.append(("name-outside-ansi", rel))  # not listed, so not deleted
            continue
        faults.append("%s: %s (Linux) against %s (Windows)" % (rel, x, y))
    return allowed, faults


SAMPLE_FILES = set()
SAMPLE_DIRS = set()


def is_sample(rel):
    return rel in SAMPLE_FILES


def report(allowed, faults, what):
    kinds = sorted(set(k for k, _ in allowed))
    print("%s: %d allowed differences" % (what, len(allowed)))
    for k in kinds:
        items = [p for n, p in allowed if n == k]
        print("  allowed [%s] %s" % (k, ALLOWED[k]))
        for p in items[:20]:
            print("      %s" % p)
        if len(items) > 20:
            print("      ... and %d more" % (len(items) - 20))
    for f in faults:
        print("  DIFFERENCE %s" % f)
    return 1 if faults else 0


def main():
    mode = sys.argv[1]
    if mode == "entries":
        lin, win, prefix = sys.argv[2:5]
        if len(sys.argv) > 5:
            with open(sys.argv[5], encoding="utf-8") as f:
                LINKS_BEFORE.update(l.rstrip("\n").split("\t")[0] for l in f if l.strip())
        return report(*compare_entries(lin, win, prefix), os.path.basename(win))
    if mode == "tree":
        lin, win, links, sample = sys.argv[2:6]
        with open(sample, encoding="utf-8") as f:
            SAMPLE_FILES.update(l.rstrip("\n") for l in f if l.strip())
        for p in SAMPLE_FILES:
            d = os.path.dirname(p)
            while d:
                SAMPLE_DIRS.add(d)
                d = os.path.dirname(d)
        return report(*compare_trees(lin, win, links), "on disk")
    if mode == "links":
        # The Windows paths of the entries that are symbolic links (before a clean).
        entries, _ = load_entries(sys.argv[2], False)
        prefix = sys.argv[3]
        seen = set()
        for e in entries:
            if e["path"] not in seen and is_link(prefix, e["path"]):
                seen.add(e["path"])
                rel = os.path.relpath(os.path.realpath(os.path.dirname(unix_path(prefix, e["path"]))), prefix)
                print("%s\t%s" % (e["path"], os.path.join(rel, os.path.basename(unix_path(prefix, e["path"])))))
        return 0
    if mode == "paths":
        # Relative Unix paths of every entry of the outputs given (for copying).
        prefix = sys.argv[2]
        out = set()
        for name in sys.argv[3:]:
            entries, _ = load_entries(name, name.endswith(".win.json"))
            for e in entries:
                up = unix_path(prefix, e["path"])
                rel = os.path.relpath(os.path.realpath(os.path.dirname(up)), prefix)
                out.add(os.path.join(rel, os.path.basename(up)))
        for p in sorted(out):
            print(p)
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main())

"""The rows of a walk benchmark from hyperfine's JSON exports: median, spread, CPU time and
the ratio to the names-only floor. Used by scripts/bench.sh."""
import json
import statistics


def load_rounds(paths):
    """The results of several hyperfine runs of the same commands, merged per command.

    bench.sh runs the commands in rounds, each round a few runs of every command, so that
    a machine whose speed drifts over a minute weighs on every command alike."""
    if isinstance(paths, str):
        paths = [paths]
    res = {}
    for path in paths:
        for r in json.load(open(path))["results"]:
            n = len(r["times"])
            m = res.setdefault(r["command"], {"times": [], "user": 0.0, "system": 0.0})
            m["times"] += r["times"]
            m["user"] += r["user"] * n
            m["system"] += r["system"] * n
    for m in res.values():
        n = len(m["times"])
        m["user"] /= n
        m["system"] /= n
        m["mean"] = statistics.mean(m["times"])
        m["min"] = min(m["times"])
        m["max"] = max(m["times"])
    return res


def walk_table(paths, title):
    """Prints one row per command and returns (results by command, medians in ms)."""
    res = load_rounds(paths)
    med = {k: statistics.median(r["times"]) * 1000 for k, r in res.items()}
    print("%-21s %9s %9s %9s %8s %8s %8s %8s" % (title, "median ms", "min", "max", "user s",
                                                "sys s", "cpu/wall", "x floor"))
    for k, r in res.items():
        print("%-21s %9.1f %9.1f %9.1f %8.3f %8.3f %8.2f %8.2f" % (
            k, med[k], r["min"] * 1000, r["max"] * 1000, r["user"], r["system"],
            (r["user"] + r["system"]) / r["mean"], med[k] / med["floor"]))
    return res, med

"""Reading the results file of bench/run.sh, for bench/report.py.

Lines: "record key=value ..." from vorn-bench, curl_floor.py,
cpu_phases.py and sim_capacity.py; run.sh's own "machine.NAME text",
"setting key=value ...", "dll size=N", "lib size=N" and
"import LIBRARY name,name,...". run.sh ends every line of a step with
build=wine or build=native; a line without one (a file from before the
native build was measured) is the Wine build's.
"""

import statistics

KIND_NAMES = {"web": "web form", "realm0": "card, realm 0", "realm1": "card, realm 1",
              "realm2": "card, realm 2", "realm3": "card, realm 3",
              "card": "card, realms 0-3 in turn"}
CARD_KINDS = ("realm0", "realm1", "realm2", "realm3")
BUILDS = ("wine", "native")
BUILD_NAMES = {"wine": "Wine", "native": "native"}
# The namespace's hashed certificate folder: the native module's trust
# store; the whole CA bundle inside it: Wine's.
FOLDER = "certs"
BUNDLE = "ca-certificates.crt"
TEST_CA = "ca.crt"


def take_build(words):
    """The build named by a last word build=NAME (removed), or wine."""
    if words and words[-1].startswith("build="):
        return words.pop()[len("build="):]
    return "wine"


class Results:
    def __init__(self, path):
        self.records, self.machine, self.imports = [], {}, {}
        with open(path, encoding="utf-8") as f:
            for line in f:
                self._read(line.rstrip("\n"))

    def _read(self, line):
        name, _, rest = line.partition(" ")
        if name.startswith("machine."):
            self.machine[name[len("machine."):]] = rest
        elif name == "import":
            words = rest.split()
            build = take_build(words)
            if words:
                functions = words[1].split(",") if len(words) > 1 else []
                self.imports.setdefault(build, []).append((words[0], [f for f in functions if f]))
        elif "=" in rest:
            fields = dict(word.split("=", 1) for word in rest.split() if "=" in word)
            fields.setdefault("build", "wine")
            fields["record"] = name
            self.records.append(fields)

    def select(self, record, **match):
        """The records of a name whose fields match; of the Wine build
        unless another build is named."""
        match.setdefault("build", "wine")
        return [r for r in self.records
                if r["record"] == record and all(r.get(k) == v for k, v in match.items())]

    def setting(self, key, default=""):
        found = self.select("setting")
        return found[0].get(key, default) if found else default


def number(record, key):
    return float(record[key])


def median_of(records, key="ms"):
    values = [number(r, key) for r in records]
    return statistics.median(values) if values else None


def typical(records, key):
    """The median of an integer field, as a text."""
    values = sorted(int(r[key]) for r in records)
    return str(values[len(values) // 2]) if values else "?"


def ms(value):
    return "n/a" if value is None else "%.1f ms" % value


def ratio(a, b):
    return "n/a" if a is None or not b else "%.2f" % (a / b)


def rate(record):
    return int(record["checks"]) / number(record, "seconds")


def rates(res, kind, build):
    """Checks per second by thread count (as text)."""
    return {r["threads"]: rate(r) for r in res.select("throughput", kind=kind, build=build)}


def mean_check_ms(res, kind, build):
    """The mean ms of one check by thread count (as text)."""
    return {r["threads"]: number(r, "mean_check_ms")
            for r in res.select("throughput", kind=kind, build=build)}


def sim_caps(res):
    """The simulator's own capacity, requests/s by (service, connections:
    "new" or "kept"), from sim_capacity.py."""
    return {(r["service"], r.get("connections", "kept")): number(r, "rate")
            for r in res.select("simcap")}


def latency(res, kind, build="wine", ca=TEST_CA):
    """One kind's latency records: the module pooled and fresh, curl per
    phase and on the same connections, curl verifying against `ca`."""
    def module(mode):
        return res.select("latency", kind=kind, mode=mode, check="later", build=build)

    def curl(shape):
        return res.select("curl", kind=kind, shape=shape, ca=ca, build=build)
    return {"pooled": module("pooled"), "fresh": module("fresh"),
            "perphase": curl("perphase"), "shared": curl("shared")}


def cpu_per_check(record):
    """User + system ms per check of a cpu or throughput record."""
    return (number(record, "user_s") + number(record, "system_s")) * 1e3 / int(record["checks"])


def cpu_of(res, phase, proc, checks, build="wine"):
    """ms per check that a process of the namespace used during a phase."""
    found = res.select("cpu_phase", phase=phase, proc=proc, build=build)
    return number(found[0], "cpu_s") * 1e3 / checks if found else None


def phase_share(res, phase, proc, build):
    """The share of one core that a process used during a phase, or None."""
    found = res.select("cpu_phase", phase=phase, proc=proc, build=build)
    return number(found[0], "cpu_s") / number(found[0], "wall_s") if found else None

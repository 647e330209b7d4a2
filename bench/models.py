#!/usr/bin/env python3
"""Model families for bench/run and scripts/compare-results, one size at a time.

    bench/models.py FAMILY N OUTDIR   writes the model of size N into OUTDIR and prints
                                      its path
    bench/models.py FAMILY N OUTDIR --query K
                                      the same as FAMILY_N_qK with the family's query K
                                      (1-based, see --queries) in a .pro beside it, which
                                      the model compiler reads with the model
    bench/models.py --list            prints the families, one a line: NAME KIND
    bench/models.py --queries FAMILY  prints the family's queries (deadlock and liveness
                                      forms, for the zone engine), one a line

Families of kind "tck" are TChecker text sources that the model compiler (modc.tab.exe)
turns into compiled models; families of kind "obj" are written as compiled models
directly, so they need no compiler:

    fischer    Fischer's mutual exclusion for N processes, shared "id", constants 10/10
    critical   the critical-region family: a counter, N arbiters, N production cells
    dining     N dining philosophers with N forks (acquire 3, eat 10, release 0)
    cycles     N independent clock cycles: process i waits exactly i + 1 units, resets
    counter    N processes sharing one counter bounded by N/2 (at least 1)
    wide       N processes whose jumps never fire: a large echo and a single node
"""

import os
import sys

# --------------------------------------------------------------------------- tck text


def fischer(n):
    out = [
        "# Fischer's mutual exclusion protocol, %d processes, constants 10/10" % n,
        "system:fischer_%d_10_10" % n,
        "",
        "event:tau",
        "",
        "int:1:0:%d:0:id" % n,
    ]
    for i in range(1, n + 1):
        out += [
            "",
            "# Process %d" % i,
            "process:P%d" % i,
            "clock:1:x%d" % i,
            "location:P%d:A{initial:}" % i,
            "location:P%d:req{invariant:x%d<=10}" % (i, i),
            "location:P%d:wait{}" % i,
            "location:P%d:cs{labels:cs%d}" % (i, i),
            "edge:P%d:A:req:tau{provided:id==0 : do:x%d=0}" % (i, i),
            "edge:P%d:req:wait:tau{provided:x%d<=10 : do:x%d=0;id=%d}" % (i, i, i, i),
            "edge:P%d:wait:req:tau{provided:id==0 : do:x%d=0}" % (i, i),
            "edge:P%d:wait:cs:tau{provided:x%d>10&&id==%d}" % (i, i, i),
            "edge:P%d:cs:A:tau{do:id=0}" % i,
        ]
    return "\n".join(out) + "\n"


def critical(n):
    out = ["#labels=" + ":".join("error%d" % i for i in range(1, n + 1))]
    out += ["system:critical_region_%d_10" % n, "", "# Events", "event:tau"]
    for i in range(1, n + 1):
        out += ["event:enter%d" % i, "event:exit%d" % i]
    out += [
        "",
        "# Global variables",
        "int:1:0:%d:0:id" % n,
        "",
        "# Counter",
        "process:counter",
        "location:counter:I{initial:}",
        "location:counter:C{}",
        "edge:counter:I:C:tau{provided: id==0 : do: id=1}",
        "edge:counter:C:C:tau{provided: id<%d : do: id=id+1}" % n,
        "edge:counter:C:C:tau{provided: id==%d : do: id=1}" % n,
    ]
    for i in range(1, n + 1):
        out += [
            "",
            "# Arbiter %d" % i,
            "process:arbiter%d" % i,
            "location:arbiter%d:req{initial:}" % i,
            "location:arbiter%d:ack{}" % i,
            "edge:arbiter%d:req:ack:enter%d{provided: id==%d : do: id=0}" % (i, i, i),
            "edge:arbiter%d:ack:req:exit%d{do: id=%d}" % (i, i, i),
        ]
    for i in range(1, n + 1):
        p, x = "prodcell%d" % i, "x%d" % i
        out += [
            "",
            "# Prod cell %d" % i,
            "process:" + p,
            "clock:1:" + x,
            "location:%s:not_ready{initial:}" % p,
            "location:%s:testing{invariant: %s<=10}" % (p, x),
            "location:%s:requesting{}" % p,
            "location:%s:critical{invariant: %s<=20}" % (p, x),
            "location:%s:testing2{invariant: %s<=10}" % (p, x),
            "location:%s:safe{labels: safe%d}" % (p, i),
            "location:%s:error{labels: error%d}" % (p, i),
            "edge:%s:not_ready:testing:tau{provided: %s<=20 : do: %s=0}" % (p, x, x),
            "edge:%s:testing:not_ready:tau{provided: %s>=10 : do: %s=0}" % (p, x, x),
            "edge:%s:testing:requesting:tau{provided: %s<=9}" % (p, x),
            "edge:%s:requesting:critical:enter%d{do: %s=0}" % (p, i, x),
            "edge:%s:critical:error:tau{provided: %s>=20}" % (p, x),
            "edge:%s:critical:testing2:exit%d{provided: %s<=9 : do: %s=0}" % (p, i, x, x),
            "edge:%s:testing2:error:tau{provided: %s>=10}" % (p, x),
            "edge:%s:testing2:safe:tau{provided: %s<=9}" % (p, x),
        ]
    out += ["", "# Synchronizations"]
    for i in range(1, n + 1):
        out += [
            "sync:arbiter%d@enter%d:prodcell%d@enter%d" % (i, i, i, i),
            "sync:arbiter%d@exit%d:prodcell%d@exit%d" % (i, i, i, i),
        ]
    return "\n".join(out) + "\n"


def dining(n):
    out = ["#labels=" + ":".join("eating%d" % i for i in range(1, n + 1))]
    out += ["system:dining_philosophers_%d_3_10_0" % n, "", "# events", "event:tau"]
    for i in range(1, n + 1):
        out += ["event:take%d" % i, "event:release%d" % i]
    for i in range(1, n + 1):
        left = n if i == 1 else i - 1  # the fork shared with the previous philosopher
        x = "x%d" % i
        out += [
            "",
            "# Philosopher %d" % i,
            "process:P%d" % i,
            "clock:1:" + x,
            "location:P%d:idle{initial:}" % i,
            "location:P%d:acq{invariant: %s<=3}" % (i, x),
            "location:P%d:eat{invariant: %s<=10 : labels: eating%d}" % (i, x, i),
            "location:P%d:rel{invariant: %s<=0}" % (i, x),
            "edge:P%d:idle:acq:take%d{do: %s=0}" % (i, left, x),
            "edge:P%d:acq:idle:release%d{provided: %s>=3}" % (i, left, x),
            "edge:P%d:acq:eat:take%d{provided: %s<=3 : do: %s=0}" % (i, i, x, x),
            "edge:P%d:eat:rel:release%d{provided: %s>=10 : do: %s=0}" % (i, i, x, x),
            "edge:P%d:rel:idle:release%d" % (i, left),
        ]
    for i in range(1, n + 1):
        out += [
            "",
            "# Fork %d" % i,
            "process:F%d" % i,
            "location:F%d:free{initial:}" % i,
            "location:F%d:taken" % i,
            "edge:F%d:free:taken:take%d" % (i, i),
            "edge:F%d:taken:free:release%d" % (i, i),
        ]
    out += ["", "# Synchronizations"]
    for i in range(1, n + 1):
        left = n if i == 1 else i - 1
        out += [
            "sync:P%d@take%d:F%d@take%d" % (i, left, left, left),
            "sync:P%d@take%d:F%d@take%d" % (i, i, i, i),
            "sync:P%d@release%d:F%d@release%d" % (i, left, left, left),
            "sync:P%d@release%d:F%d@release%d" % (i, i, i, i),
        ]
    return "\n".join(out) + "\n"


# ------------------------------------------------------------------- compiled models

LE, GE, EQ, LT = 3, 5, 1, 2  # relation codes of compiled constraints


class ObjWriter:
    """Builds a compiled model file: variables, processes, constraint sections."""

    def __init__(self, name):
        self.name = name
        self.variables = []  # (name, init, max, min, type)
        self.processes = []  # (name, init, locations, jumps)
        self.constraints = []  # list of [(relation, bound, [(coef, var)])]
        self.properties = []  # (type, [[(not, var, bound, rel)]])

    def variable(self, name, init, vmax, vmin, vtype):
        self.variables.append((name, init, vmax, vmin, vtype))
        return len(self.variables)

    def constraint(self, terms):
        """terms: [(relation, bound, [(coef, var)])]; returns its section number."""
        self.constraints.append(terms)
        return len(self.constraints)

    def text(self):
        out = ["[General]", "ProcessNumber=%d" % len(self.processes), "SystemName=" + self.name]
        out.append("[Variable]")
        for i, (name, init, vmax, vmin, vtype) in enumerate(self.variables, 1):
            out += ["Name%d=%s" % (i, name), "InitValue%d=%d" % (i, init), "Max%d=%d" % (i, vmax),
                    "Min%d=%d" % (i, vmin), "Type%d=%d" % (i, vtype)]
        for p, (name, init, locations, jumps) in enumerate(self.processes, 1):
            out += ["[Process%d]" % p, "ProcessName=" + name, "InitLocation=%d" % init]
            out.append("[Location%d]" % p)
            for l, (lname, clocks, invariant) in enumerate(locations, 1):
                out.append("Name%d=%s" % (l, lname))
                for k, c in enumerate(clocks, 1):
                    out.append("ActiveClock%d-%d=%d" % (l, k, c))
                out.append("Invariable%d=%d" % (l, invariant))
            out.append("[Jump%d]" % p)
            for j, (src, dst, guard, assigns) in enumerate(jumps, 1):
                out += ["From%d=%d" % (j, src), "To%d=%d" % (j, dst), "Guard%d=%d" % (j, guard),
                        "Syn%d=-1" % j, "SynType%d=-1" % j, "Broadcast%d=0" % j]
                for k, (target, reset, const, terms) in enumerate(assigns, 1):
                    out.append("Assign%d-%d=%d" % (j, k, target))
                    if reset:
                        out.append("Reset%d-%d=%d" % (j, k, target))
                    out.append("C%d-%d=%d" % (j, k, const))
                    for m, (coef, var) in enumerate(terms, 1):
                        out += ["K%d-%d-%d=%d" % (j, k, m, coef), "V%d-%d-%d=%d" % (j, k, m, var)]
        for n, terms in enumerate(self.constraints, 1):
            out.append("[Constraint%d]" % n)
            for k, (rel, bound, sums) in enumerate(terms, 1):
                out += ["R1-%d=%d" % (k, rel), "B1-%d=%d" % (k, bound)]
                for m, (coef, var) in enumerate(sums, 1):
                    out += ["K1-%d-%d=%d" % (k, m, coef), "V1-%d-%d=%d" % (k, m, var)]
        out += ["[Property]", "PropertyNum=%d" % len(self.properties)]
        for i, (ptype, disjuncts) in enumerate(self.properties, 1):
            out += ["[Property%d]" % i, "Type%d=%d" % (i, ptype)]
            for d, atoms in enumerate(disjuncts, 1):
                for c, (neg, var, bound, rel) in enumerate(atoms, 1):
                    out += ["K%d-%d-%d=1" % (i, d, c), "N%d-%d-%d=%d" % (i, d, c, neg),
                            "V%d-%d-%d=%d" % (i, d, c, var), "B%d-%d-%d=%d" % (i, d, c, bound)]
                    if var > 0:
                        out.append("R%d-%d-%d=%d" % (i, d, c, rel))
        return "\n".join(out) + "\n"


def cycles(n):
    """Process i has one location and one clock: it waits exactly i + 1 time units, resets."""
    w = ObjWriter("cycles_%d" % n)
    clocks = [w.variable("x%d" % i, 0, i + 1, 0, 1) for i in range(1, n + 1)]
    for i, x in enumerate(clocks, 1):
        inv = w.constraint([(LE, i + 1, [(1, x)])])
        guard = w.constraint([(GE, i + 1, [(1, x)])])
        w.processes.append(("C%d" % i, 1, [("run", [x], inv)],
                            [(1, 1, guard, [(x, True, 0, [])])]))
    # Every state keeps the last clock within its bound; some state has clock 1 at 2.
    w.properties.append((1, [[(0, clocks[-1], n + 1, 5)]]))
    w.properties.append((0, [[(0, clocks[0], 2, 1)]]))
    return w.text()


def counter(n):
    """N processes enter (v < bound: v := v + 1) and leave (v := v - 1) within 1..2 units."""
    bound = max(1, n // 2)
    w = ObjWriter("counter_%d" % n)
    v = w.variable("v", 0, bound, 0, 0)
    clocks = [w.variable("y%d" % i, 0, 2, 0, 1) for i in range(1, n + 1)]
    for i, y in enumerate(clocks, 1):
        enter = w.constraint([(LT, bound, [(1, v)])])
        busy = w.constraint([(LE, 2, [(1, y)])])
        leave = w.constraint([(GE, 1, [(1, y)])])
        w.processes.append((
            "P%d" % i, 1,
            [("idle", [y], 0), ("busy", [y], busy)],
            [(1, 2, enter, [(y, True, 0, []), (v, False, 1, [(1, v)])]),
             (2, 1, leave, [(v, False, -1, [(1, v)])])]))
    # The counter never passes its bound; it reaches it.
    w.properties.append((1, [[(0, v, bound, 5)]]))
    w.properties.append((0, [[(0, v, bound, 1)]]))
    return w.text()


def wide(n):
    """N processes of one location with 8 jumps whose guard (v == 1) never holds."""
    w = ObjWriter("wide_%d" % n)
    v = w.variable("v", 0, 1, 0, 0)
    never = w.constraint([(EQ, 1, [(1, v)])])
    for i in range(1, n + 1):
        jumps = [(1, 1, never, [(v, False, k, [])]) for k in range(8)]
        w.processes.append(("W%d" % i, 1, [("l", [], 0)], jumps))
    w.properties.append((1, [[(0, v, 0, 1)]]))
    return w.text()


FAMILIES = {
    "fischer": ("tck", fischer),
    "critical": ("tck", critical),
    "dining": ("tck", dining),
    "cycles": ("obj", cycles),
    "counter": ("obj", counter),
    "wide": ("obj", wide),
}


# The zone engine's queries per tck family: A[] not deadlock, a leads-to, A<>, E[] (the
# first process of each kind; the names are those of every size).
QUERIES = {
    "fischer": [
        "A[] !deadlock",
        "P1.req --> P1.wait",
        "A<> P1.cs",
        "E[] !P1.cs",
        "A<> x1 > 10",
    ],
    "critical": [
        "A[] !deadlock",
        "prodcell1.requesting --> prodcell1.critical",
        "A<> prodcell1.safe || prodcell1.error",
        "E[] !prodcell1.error",
    ],
}


def main(argv):
    if len(argv) == 2 and argv[1] == "--list":
        for name, (kind, _) in FAMILIES.items():
            print(name, kind)
        return 0
    if len(argv) == 3 and argv[1] == "--queries":
        for q in QUERIES.get(argv[2], []):
            print(q)
        return 0
    query = None
    if len(argv) == 6 and argv[4] == "--query" and argv[1] in QUERIES:
        k = int(argv[5])
        if not 1 <= k <= len(QUERIES[argv[1]]):
            sys.stderr.write(__doc__)
            return 2
        query = k
    elif len(argv) != 4 or argv[1] not in FAMILIES:
        sys.stderr.write(__doc__)
        return 2
    family, n, outdir = argv[1], int(argv[2]), argv[3]
    kind, make = FAMILIES[family]
    os.makedirs(outdir, exist_ok=True)
    name = "%s_%d" % (family, n) + ("_q%d" % query if query else "")
    path = os.path.join(outdir, "%s.%s" % (name, kind))
    with open(path, "w", encoding="ascii", newline="\n") as f:
        f.write(make(n))
    if query:
        with open(os.path.join(outdir, name + ".pro"), "w", encoding="ascii",
                  newline="\n") as f:
            f.write(QUERIES[family][query - 1] + "\n")
    print(path)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

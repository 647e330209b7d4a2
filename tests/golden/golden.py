#!/usr/bin/env python3
"""Golden result files: runs tempa-check on a fixed set of models and compares what it
writes with the files kept in tests/golden/, timers masked.

    tests/golden/golden.py --bin DIR            compare (exit 0 identical, 1 differs)
    tests/golden/golden.py --bin DIR --save     rewrite tests/golden/ from this build
    tests/golden/golden.py --bin DIR NAME...    only these models
    tests/golden/golden.py --set                every model has golden files, and no
                                                golden files are left of a model that
                                                is gone (runs nothing)

DIR holds tempa-check and modc.tab.exe. The models are those of scripts/compare-results:
the bench families at its small sizes (bench/models.py; LEFT_OUT names the one size
left out for time) and every compiled model in
examples/ and tests/fixtures/ (generation stopped after its fixture limit). Each model
runs in a fresh folder twice, as compare-results runs it: first with
--whole-state-space, then statistics only over the files the first run left. Every run
keeps M--out.txt, M--state.txt and M--check.txt, masked exactly as compare-results masks
them, and a file with its exit status and stdout, in tests/golden/MODEL/ as
whole--out.txt ... stats--run.txt.
"""

import argparse
import difflib
import os
import shutil
import subprocess
import sys
import tempfile
import types
from concurrent.futures import ThreadPoolExecutor

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
GOLDEN = os.path.join(ROOT, "tests", "golden")
MODEL_DIRS = ["examples", "tests/fixtures"]
RUNS = (("whole", True), ("stats", False))
# Sizes of compare-results that the golden set leaves out: counter 6 (17316 nodes) alone
# would be 5.6 MB of result files and take 40 s in the sanitizer build.
LEFT_OUT = {("counter", 6)}


sys.dont_write_bytecode = True


def load_compare_results():
    """scripts/compare-results as a module: its sizes, limits and timer masking."""
    path = os.path.join(ROOT, "scripts", "compare-results")
    module = types.ModuleType("compare_results")
    module.__file__ = path
    sys.modules["compare_results"] = module
    with open(path, encoding="utf-8") as f:
        code = compile(f.read(), path, "exec")
    exec(code, module.__dict__)
    return module


cr = load_compare_results()


def models():
    """(name, source, kind, limit): kind "family" (source: FAMILY N) or "obj" (a path)."""
    out = []
    for family, sizes in cr.SIZES.items():
        for n in sizes:
            if (family, n) in LEFT_OUT:
                continue
            out.append(("%s_%d" % (family, n), (family, n), "family", cr.FAMILY_LIMIT))
    for d in MODEL_DIRS:
        for folder, dirs, files in os.walk(os.path.join(ROOT, d)):
            dirs.sort()
            for name in sorted(files):
                if name.endswith(".obj"):
                    rel = os.path.relpath(os.path.join(folder, name), ROOT)
                    out.append((rel[:-4].replace("/", "_"), os.path.join(ROOT, rel), "obj",
                                cr.FIXTURE_LIMIT))
    return out


def prepare(model, work, modc):
    """Writes the model's .obj into work; returns its path."""
    name, source, kind, _ = model
    if kind == "obj":
        target = os.path.join(work, name + ".obj")
        shutil.copyfile(source, target)
        return target
    family, n = source
    path = subprocess.run([sys.executable, cr.MODELS, family, str(n), work], check=True,
                          capture_output=True, text=True).stdout.strip()
    if path.endswith(".tck"):
        subprocess.run([modc, os.path.basename(path)], cwd=work, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        path = path[:-4] + ".obj"
    return path


def outputs(model, check, modc):
    """{golden file name: masked bytes} of the model's two runs."""
    with tempfile.TemporaryDirectory(prefix="golden-") as work:
        obj = prepare(model, work, modc)
        files = {}
        for label, whole in RUNS:
            out = cr.run(check, obj, whole, model[3])
            files[label + "--run.txt"] = b"exit status %s\n%s" % (out["exit status"], out["stdout"])
            for suffix in cr.RESULT_SUFFIXES:
                files[label + suffix] = out[os.path.basename(obj + suffix)]
        return files


def compare(name, files):
    """Prints the differences of files from the kept ones; returns True when identical."""
    folder = os.path.join(GOLDEN, name)
    if not os.path.isdir(folder):
        print("MISSING %s: no golden files (make save-golden writes them)" % name)
        return False
    same = True
    kept = {f for f in os.listdir(folder)}
    for f, data in sorted(files.items()):
        path = os.path.join(folder, f)
        want = open(path, "rb").read() if os.path.exists(path) else b"(no golden file)"
        if want != data:
            if same:
                print("DIFFERS %s" % name)
            same = False
            diff = list(difflib.unified_diff(want.decode("latin-1").split("\n"),
                                             data.decode("latin-1").split("\n"),
                                             "golden/%s/%s" % (name, f), "run/%s/%s" % (name, f),
                                             lineterm="", n=1))
            print("\n".join(diff[:40]))
            if len(diff) > 40:
                print("... (%d more diff lines)" % (len(diff) - 40))
    for f in sorted(kept - set(files)):
        print("DIFFERS %s: golden file %s is not written any more" % (name, f))
        same = False
    return same


def kept_models():
    return {e for e in os.listdir(GOLDEN) if os.path.isdir(os.path.join(GOLDEN, e))}


def same_set():
    """Prints the models without golden files and the golden files without a model."""
    wanted = {m[0] for m in models()}
    kept = kept_models()
    for name in sorted(wanted - kept):
        print("MISSING %s: no golden files (make save-golden writes them)" % name)
    for name in sorted(kept - wanted):
        print("STALE   %s: golden files of a model that is gone" % name)
    return wanted == kept


def save(name, files):
    folder = os.path.join(GOLDEN, name)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    for f, data in files.items():
        with open(os.path.join(folder, f), "wb") as out:
            out.write(data)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--bin", help="folder of tempa-check and modc.tab.exe")
    ap.add_argument("--set", action="store_true", help="only compare the set of models")
    ap.add_argument("--save", action="store_true", help="rewrite the golden files")
    ap.add_argument("-j", type=int, default=4, help="models run at once")
    ap.add_argument("names", nargs="*", help="only these models")
    args = ap.parse_args()
    if args.set:
        return 0 if same_set() else 1
    if not args.bin:
        ap.error("--bin is required")
    check = cr.binary(args.bin)
    modc = os.path.join(os.path.dirname(check), "modc.tab.exe")
    chosen = [m for m in models() if not args.names or m[0] in args.names]
    if args.names and len(chosen) != len(args.names):
        known = {m[0] for m in chosen}
        sys.exit("golden: no model " + ", ".join(n for n in args.names if n not in known))

    with ThreadPoolExecutor(max_workers=max(1, args.j)) as pool:
        results = list(pool.map(lambda m: (m[0], outputs(m, check, modc)), chosen))
    if args.save:
        for name, files in results:
            save(name, files)
        if not args.names:
            for entry in kept_models() - {m[0] for m in chosen}:
                shutil.rmtree(os.path.join(GOLDEN, entry))
        print("golden: %d models written to %s" % (len(results), GOLDEN))
        return 0
    differing = [name for name, files in results if not compare(name, files)]
    if not args.names and not same_set():
        differing.append("(set of models)")
    print("golden: %d models, %s" % (len(results), "all identical" if not differing else
                                     "%d differ: %s" % (len(differing), " ".join(differing))))
    return 0 if not differing else 1


if __name__ == "__main__":
    sys.exit(main())

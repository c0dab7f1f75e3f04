#!/usr/bin/env python3
"""Sums up the test binaries that scripts/windows ran under Wine: a line per
binary (pass, FAIL or skip, with its counts), its failed and skipped cases
under it, and last "Wine: N passed, N failed, N skipped". Exits 1 when a
binary failed, also one that exited non-zero with no failed case reported.

usage: wine-results.py RESULTS_DIR NAME...   (reads NAME.xml and NAME.rc there)
"""
import os
import sys
import xml.etree.ElementTree as ET

KINDS = ("passed", "failed", "skipped")


def skip_reason(case):
    skipped = case.find("skipped")
    if skipped is None or not skipped.get("message"):
        return ""
    return ": " + skipped.get("message", "").strip().splitlines()[-1]


def read_report(path):
    """The counts of one gtest XML report and a line for each case that did not pass."""
    counts = dict.fromkeys(KINDS, 0)
    lines = []
    try:
        for case in ET.parse(path).iter("testcase"):
            full = case.get("classname") + "." + case.get("name")
            if case.find("failure") is not None:
                counts["failed"] += 1
                lines.append("FAILED  " + full)
            elif case.get("result") == "skipped" or case.find("skipped") is not None:
                counts["skipped"] += 1
                lines.append("skipped " + full + skip_reason(case))
            elif case.get("status") == "run":
                counts["passed"] += 1
    except (OSError, ET.ParseError):
        lines.append("no test report")
    return counts, lines


def main(results, names):
    total = dict.fromkeys(KINDS, 0)
    bad = False
    for name in names:
        counts, lines = read_report(os.path.join(results, name + ".xml"))
        rc = open(os.path.join(results, name + ".rc")).read().strip()
        if rc != "0" and counts["failed"] == 0:
            counts["failed"] += 1
            lines.append("exit status " + rc)
        verdict = "FAIL" if counts["failed"] else ("pass" if counts["passed"] else "skip")
        print(f"{verdict:4}  {name}: {counts['passed']} passed, {counts['failed']} failed, {counts['skipped']} skipped")
        for line in lines:
            print("      " + line)
        if counts["failed"]:
            bad = True
            print("      log: " + os.path.join(results, name + ".log"))
        for kind in KINDS:
            total[kind] += counts[kind]
    print(f"Wine: {total['passed']} passed, {total['failed']} failed, {total['skipped']} skipped")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2:]))

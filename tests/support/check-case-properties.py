#!/usr/bin/python3
"""Fails when a test case of a test program lacks its label or its environment.
Usage: check-case-properties.py CTEST BUILD_DIR"""
import json, os, shutil, subprocess, sys, tempfile

ctest, build = sys.argv[1], sys.argv[2]
# Listed from a copy of the test files: ctest run in the build folder itself
# would replace the log of the run this check is part of.
with tempfile.TemporaryDirectory() as copy:
    for folder, _, files in os.walk(build):
        if "CTestTestfile.cmake" in files:
            target = os.path.join(copy, os.path.relpath(folder, build))
            os.makedirs(target, exist_ok=True)
            shutil.copy(os.path.join(folder, "CTestTestfile.cmake"), target)
    listing = json.loads(subprocess.run([ctest, "--show-only=json-v1"], cwd=copy, check=True,
                                        capture_output=True, text=True).stdout)
faults = []
count = 0
for test in listing["tests"]:
    name = test["name"]
    if not name.startswith("test_"):
        continue
    count += 1
    props = {p["name"]: p["value"] for p in test.get("properties", [])}
    env = props.get("ENVIRONMENT", [])
    if not props.get("LABELS"):
        faults.append(f"{name}: no label")
    if "QT_QPA_PLATFORM=offscreen" not in env:
        faults.append(f"{name}: no offscreen platform in its environment {env}")
    if props.get("FIXTURES_REQUIRED") and not any(e.startswith("VELMORA_POSTGRES_DIR=") for e in env):
        faults.append(f"{name}: needs the server fixture but not given its folder")
    if any("=" not in e for e in env):
        faults.append(f"{name}: broken environment entry in {env}")
if count == 0:
    faults.append("no test program cases listed")
for fault in faults:
    print(fault)
sys.exit(1 if faults else 0)

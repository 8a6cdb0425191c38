"""The project's simulated unit, for the scripts that run the programs as a person would:
started on one of the private network's unit hosts, and what it must have stored.

A script that imports this module runs the programs against the test LAN: on import, it
ends (status 3) unless this is a private network of scripts/netns-run, before it starts
anything."""

import hashlib
import os
import re
import subprocess
import sys
import time
from pathlib import Path

PAYLOAD_SIZE = 655360


def require_private_network():
    check = Path(__file__).resolve().parent.parent.parent / "scripts" / "in-private-network"
    if subprocess.run([str(check)]).returncode != 0:
        print("REFUSED: %s runs only inside scripts/netns-run (ctest starts it there)"
              % Path(sys.argv[0]).name, file=sys.stderr)
        sys.exit(3)


require_private_network()


def start_unit(work: Path, host: str, *options: str):
    """zel-unit-sim on unit host `host` (A or B) with `options`, once it is ready; returns
    the process and its log."""
    log = work / ("unit-%s.log" % host)
    with open(log, "wb") as out:
        process = subprocess.Popen(
            ["nsenter", "-t", os.environ["ZEL_UNIT_HOST_" + host], "-n", "--",
             os.environ["ZEL_UNIT_SIM"], *options], stdout=out, stderr=subprocess.STDOUT)
    deadline = time.monotonic() + 10
    while "ready" not in log.read_text():
        if time.monotonic() > deadline or process.poll() is not None:
            raise AssertionError("the unit on host %s did not start:\n%s" % (host, log.read_text()))
        time.sleep(0.02)
    return process, log


def built_in_payload_sha256() -> str:
    image = Path(os.environ["ZEL_SOURCE_DIR"], "res/image/zel-k720t-1.30.bin").read_bytes()
    return hashlib.sha256(image[-PAYLOAD_SIZE:]).hexdigest()


def stored_payloads(log: Path) -> list:
    """The SHA-256 of each whole payload the unit stored, in order."""
    return re.findall(r"http-payload blocks=32 sha256=(\w+)", log.read_text())

#!/usr/bin/python3
"""CHIRP's own CSV code as a peer for the channel plan tests.

  chirp_peer.py check            exits 0 when CHIRP's CSV module can be loaded
  chirp_peer.py write PLAN.csv   writes the memories given as JSON on standard input
  chirp_peer.py read PLAN.csv    prints as JSON the memories CHIRP's reader takes from PLAN.csv

A memory is an object with CHIRP's names: number, name, freq and offset (Hz), duplex, tmode,
rtone and ctone (Hz), cross_mode, dtcs, mode.
"""

import json
import sys

from chirp import chirp_common
from chirp.drivers import generic_csv

FIELDS = ["number", "name", "freq", "duplex", "offset", "tmode", "rtone", "ctone",
          "cross_mode", "dtcs", "mode"]


def empty_radio():
    radio = generic_csv.CSVRadio(None)
    radio._blank()
    return radio


def write(path):
    radio = empty_radio()
    for given in json.load(sys.stdin):
        memory = chirp_common.Memory()
        for field, value in given.items():
            setattr(memory, field, value)
        radio.set_memory(memory)
    radio.save(path)


def read(path):
    radio = empty_radio()
    # CHIRP's load() opens in a mode newer Pythons dropped; its reader proper is _load().
    with open(path, newline="") as plan:
        radio._load(plan)
    memories = [{field: getattr(memory, field) for field in FIELDS}
                for memory in radio.get_memories() if not memory.empty]
    json.dump({"memories": memories, "errors": radio.errors}, sys.stdout)


if __name__ == "__main__":
    if sys.argv[1] == "write":
        write(sys.argv[2])
    elif sys.argv[1] == "read":
        read(sys.argv[2])

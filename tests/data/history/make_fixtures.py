#!/usr/bin/env python3
"""Writes the expected export files of the two test records that
tests/history/HistoryLogs.h builds, straight from the file format: one byte
per character (Windows-1252), CR LF line ends, line 1 the period, then the
121 table rows with every cell followed by a TAB, samples newest first."""
from datetime import datetime, timedelta
from pathlib import Path

HERE = Path(__file__).resolve().parent


def stamp(t):
    return t.strftime("%d/%m/%y %H:%M:%S")


def export(period, samples):
    """samples: (temperature, setpoint, time) in slot order, None for an empty slot."""
    filled = [s for s in samples if s is not None]
    rows = [["", "Temperature \u00b0C", "Setpoint \u00b0C", "Date", "Time"]]
    for temp, setpoint, t in reversed(filled):
        rows.append(["", temp, setpoint, t.strftime("%d/%m/%y"), t.strftime("%H:%M:%S")])
    while len(rows) < 121:
        rows.append([""] * 5)
    lines = ["Incubator Log " + period] + ["".join(c + "\t" for c in r) for r in rows]
    return "".join(l + "\r\n" for l in lines).encode("cp1252")


def partial():
    first = datetime(2024, 3, 5, 7, 20, 0)
    samples = []
    for i in range(120):
        if i < 20:
            samples.append(None)
            continue
        temp = "%d.%02d" % (30 + i // 25, (i * 7) % 100)
        setpoint = "" if i == 60 else "37.00"
        samples.append((temp, setpoint, first + timedelta(minutes=i)))
    period = stamp(first) + "   to   " + stamp(first + timedelta(minutes=119))
    return export(period, samples)


def comma():
    first = datetime(2024, 12, 31, 22, 30, 0)
    samples = []
    for i in range(120):
        temp = "-1000,00" if i == 7 else "36,%02d" % (i % 60)
        samples.append((temp, "37,50", first + timedelta(minutes=i)))
    period = stamp(first) + "   to   " + stamp(first + timedelta(minutes=119))
    return export(period, samples)


if __name__ == "__main__":
    (HERE / "export-partial.txt").write_bytes(partial())
    (HERE / "export-comma.txt").write_bytes(comma())

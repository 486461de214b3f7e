#!/usr/bin/env python3
"""Builds the long-history test logs and what "hvx csv" and "hvx verify" must
print for them, from the log format alone.

Each log is made the way the program makes one: a stream of minute samples
(true instants, turned into the wall-clock times of a zone with zoneinfo)
goes through the sliding window of 120 slots; a logging session copies the
whole window into the current record every minute and starts a new record
after 120 logged minutes. The records' bytes are packed with struct.

The expected CSV is worked out from the sample stream, not from the bytes:
every sample that some record holds, once, in the order taken, with the
newest record that holds it, the time its computer's clock showed in the zone
with its offset, and how often that clock had been set back before. Damaged logs are healthy logs with faults put in on purpose; their
expected verify lines are written next to each fault.

Usage: make_fixtures.py OUTDIR   (writes OUTDIR/cases.json and the files it names)
"""
import json
import math
import struct
import sys
from datetime import datetime, timedelta, timezone
from pathlib import Path
from zoneinfo import ZoneInfo

RECORD = 3648
SLOTS = 120
TEMPS, SETPOINTS, TIMES = 0, 1320, 2640
MAXTEMP, MAXTEMPTIME, MINTEMP, MINTEMPTIME, BLOCKSTART, BLOCKEND = 3600, 3608, 3616, 3624, 3632, 3640
EPOCH = datetime(1899, 12, 30)
BERLIN = ZoneInfo("Europe/Berlin")
FAILED = -1000.0


def tdatetime(local_naive):
    return (local_naive - EPOCH) / timedelta(days=1)


class Sample:
    """One minute sample: its true instant, the instant the computer's clock
    showed (wrong by `clock_error`), its texts as the writer stored them."""

    def __init__(self, instant, temp, setpoint, zone, clock_error=timedelta(0)):
        self.instant = instant
        self.clock = instant + clock_error
        self.local = self.clock.astimezone(zone).replace(tzinfo=None)
        self.temp = temp
        self.setpoint = setpoint

    def value(self):
        text = self.temp.replace(",", ".")
        return None if float(text) == FAILED else float(text)


class Record:
    def __init__(self):
        self.bytes = bytearray(RECORD)
        self.window = [None] * SLOTS  # the Sample in each slot at the last write

    def text(self, offset, text):
        raw = text.encode("cp1252")[:10]
        self.bytes[offset] = len(raw)
        self.bytes[offset + 1:offset + 1 + len(raw)] = raw  # older bytes behind it stay

    def double(self, offset, value):
        struct.pack_into("<d", self.bytes, offset, value)

    def clear(self):
        for i in range(SLOTS):
            self.bytes[TEMPS + 11 * i] = 0
            self.bytes[SETPOINTS + 11 * i] = 0
            self.double(TIMES + 8 * i, 0.0)
        for off in (MAXTEMP, MAXTEMPTIME, MINTEMP, MINTEMPTIME, BLOCKSTART, BLOCKEND):
            self.double(off, 0.0)
        self.window = [None] * SLOTS


def simulate(samples, create_before, stop_after=None, count_at_create=0):
    """Runs the program's window and logging session over `samples`.

    The log is created just before sample `create_before`; logging stops after
    sample `stop_after` (the last one when None). Returns the records as they
    are on disk."""
    window = [None] * SLOTS
    records = []
    current = Record()
    count = count_at_create
    high, high_at, low, low_at = -1000.0, 0.0, 1000.0, 0.0
    stop_after = len(samples) - 1 if stop_after is None else stop_after
    logging = False
    for n, s in enumerate(samples):
        # The reading of this minute arrives first and moves the extremes.
        v = s.value()
        if v is not None:
            if v > high:
                high, high_at = v, tdatetime(s.local)
            if v < low:
                low, low_at = v, tdatetime(s.local)
        if n == create_before:
            current.clear()
            current.double(BLOCKSTART, tdatetime(s.local - timedelta(seconds=20)))
            records.append(current)
            logging = True
        window = window[1:] + [s]
        if not logging or n > stop_after:
            continue
        count += 1
        now = tdatetime(s.local + timedelta(milliseconds=30))
        if count == 120:
            current = Record()
            current.clear()
            records.append(current)
            count = 0
            high, low = -1000.0, 1000.0
        for i, w in enumerate(window):
            current.text(TEMPS + 11 * i, w.temp if w else "0.00")
            current.text(SETPOINTS + 11 * i, w.setpoint if w else "0.00")
            current.double(TIMES + 8 * i, tdatetime(w.local) if w else 0.0)
        current.window = list(window)
        current.double(MAXTEMP, high)
        current.double(MAXTEMPTIME, high_at)
        current.double(MINTEMP, low)
        current.double(MINTEMPTIME, low_at)
        if count == 0:
            current.double(BLOCKSTART, now)
        current.double(BLOCKEND, now)
    return records


def stream(first_utc, minutes, zone, temp_of=None, setpoint_of=None, clock_error_of=None):
    """A sample every minute from `first_utc` (a few hundred ms past the minute)."""
    temp_of = temp_of or (lambda k: "%.2f" % (37 + 0.4 * math.sin(k / 9.0)))
    setpoint_of = setpoint_of or (lambda k: "37.00")
    clock_error_of = clock_error_of or (lambda k: timedelta(0))
    out = []
    for k in range(minutes):
        instant = first_utc + timedelta(minutes=k, milliseconds=150)
        out.append(Sample(instant, temp_of(k), setpoint_of(k), zone, clock_error_of(k)))
    return out


def minute_of(instant):
    return math.floor(instant.timestamp() // 60)


HEADER = "time,temperature_c,setpoint_c,block,clock_pass"


def csv_field(text):
    number = float(text.replace(",", "."))
    return "" if number == FAILED else text.replace(",", ".")


def expected_csv(records, zone, since=None, until=None):
    """Every sample some record holds, once, with the newest record holding it."""
    newest = {}
    for index, r in enumerate(records):
        for s in r.window:
            if s is not None:
                newest[id(s)] = (s, index)
    rows = [HEADER]
    clock_pass, previous = 0, None
    for s, index in sorted(newest.values(), key=lambda p: p[0].instant):
        # A minute at or before the one logged before it: the clock was set back.
        if previous is not None and minute_of(s.clock) <= minute_of(previous):
            clock_pass += 1
        previous = s.clock
        shown = s.clock.replace(microsecond=0)
        if (since and shown < since) or (until and shown > until):
            continue
        rows.append("%s,%s,%s,%d,%d" % (shown.astimezone(zone).isoformat(timespec="seconds"),
                                        csv_field(s.temp), csv_field(s.setpoint), index, clock_pass))
    return "".join(row + "\r\n" for row in rows)


def shown_iso(sample, zone):
    """The time a sample's clock showed, as hvx writes it."""
    return sample.clock.replace(microsecond=0).astimezone(zone).isoformat()


def write_log(path, records, tail=b""):
    path.write_bytes(b"".join(bytes(r.bytes) for r in records) + tail)


def utc(*args):
    return datetime(*args, tzinfo=timezone.utc)


def wall(zone, *args, fold=0):
    """A wall-clock time in `zone` as a UTC instant; fold=1 is the second pass."""
    return datetime(*args, fold=fold, tzinfo=zone).astimezone(timezone.utc)


class Cases:
    def __init__(self, out):
        self.out = out
        self.cases = []

    def add(self, name, records, zone_name, csv_runs, verify_lines, tail=b"", raw=None):
        folder = self.out / name
        folder.mkdir(parents=True, exist_ok=True)
        log = folder / "log.hvx"
        if raw is not None:
            log.write_bytes(raw)
        else:
            write_log(log, records, tail)
        runs = []
        for i, (args, text) in enumerate(csv_runs):
            expected = folder / ("expected-%d.csv" % i)
            expected.write_bytes(text.encode("ascii"))
            runs.append({"args": args, "expected": str(expected)})
        verify = folder / "expected-verify.txt"
        verify.write_text("".join(line + "\n" for line in verify_lines))
        self.cases.append({"name": name, "log": str(log), "tz": zone_name, "csv": runs,
                           "verify": str(verify), "verify_status": 1 if any(not line.startswith("note: ") for line in verify_lines) else 0})

    def save(self):
        (self.out / "cases.json").write_text(json.dumps(self.cases, indent=1))


def overlapping(cases):
    # Program started at 05:50; the log created at 07:00 (70 samples already
    # in the window); stopped 45 minutes into the third block, whose record
    # still holds 75 minutes of the second.
    samples = stream(wall(BERLIN, 2026, 12, 16, 5, 50), 70 + 119 + 120 + 45, BERLIN)
    records = simulate(samples, create_before=70)
    assert len(records) == 3
    text = expected_csv(records, BERLIN)
    since = wall(BERLIN, 2026, 12, 16, 9, 58)
    until = wall(BERLIN, 2026, 12, 16, 10, 5)
    cases.add("overlapping-records", records, "Europe/Berlin", [
        (["--tz", "Europe/Berlin"], text),
        (["--tz", "Europe/Berlin", "--from", "2026-12-16T09:58", "--to", "2026-12-16T10:05"],
         expected_csv(records, BERLIN, since, until)),
        (["--tz", "Europe/Berlin", "--from", "2026-12-16T09:58:00+01:00", "--to", "2026-12-16T09:05:00Z"],
         expected_csv(records, BERLIN, since, until)),
        (["--tz", "Europe/Berlin", "--utc"], expected_csv(records, timezone.utc)),
    ], [])


def autumn(cases):
    # Berlin, 25 October 2026: at 03:00 summer time the clock goes back to
    # 02:00. Blocks rotate inside the repeated hour, and the last record,
    # stopped after 50 minutes, repeats minutes from both passes.
    samples = stream(wall(BERLIN, 2026, 10, 24, 23, 41), 10 + 119 + 120 + 50, BERLIN)
    records = simulate(samples, create_before=10)
    assert len(records) == 3
    since = wall(BERLIN, 2026, 10, 25, 2, 30, fold=0)
    until = wall(BERLIN, 2026, 10, 25, 2, 40, fold=1)
    cases.add("autumn-clock-change", records, "Europe/Berlin", [
        (["--tz", "Europe/Berlin"], expected_csv(records, BERLIN)),
        (["--tz", "Europe/Berlin", "--from", "2026-10-25T02:30", "--to", "2026-10-25T02:40"],
         expected_csv(records, BERLIN, since, until)),
        (["--tz", "Europe/Berlin", "--utc"], expected_csv(records, timezone.utc)),
    ], [])


def spring(cases):
    # Berlin, 29 March 2026: at 02:00 the clock jumps to 03:00.
    samples = stream(wall(BERLIN, 2026, 3, 29, 0, 15), 200, BERLIN)
    records = simulate(samples, create_before=0, count_at_create=40)
    until = wall(BERLIN, 2026, 3, 29, 23, 59, 59)
    cases.add("spring-clock-change", records, "Europe/Berlin", [
        (["--tz", "Europe/Berlin", "--from", "2026-03-29", "--to", "2026-03-29"],
         expected_csv(records, BERLIN, wall(BERLIN, 2026, 3, 29), until)),
    ], [])


def failed_samples(cases):
    # Written under a region with a decimal comma; a few failed samples of
    # either kind, as the sampler stores them.
    def temp(k):
        if k in (20, 21, 22):
            return "-1000,00"
        if k == 60:
            return "-1000.00"
        return ("%.2f" % (36.5 + 0.01 * k)).replace(".", ",")

    def setpoint(k):
        return "-1000,00" if k == 90 else "37,00"

    samples = stream(wall(BERLIN, 2026, 1, 5, 9, 0), 130, BERLIN, temp, setpoint)
    records = simulate(samples, create_before=0)
    cases.add("failed-samples", records, "Europe/Berlin",
              [(["--tz", "Europe/Berlin"], expected_csv(records, BERLIN))], [])


def damaged_values(cases):
    samples = stream(wall(BERLIN, 2026, 6, 1, 8, 0), 239, BERLIN)
    records = simulate(samples, create_before=0)
    assert len(records) == 2
    r = records[1]
    lines = []
    # A length byte past the slot: read as its first 10 characters, which
    # hold stale bytes, so the text is not a number either.
    r.bytes[TEMPS + 11 * 3] = 12
    r.bytes[TEMPS + 11 * 3 + 6:TEMPS + 11 * 3 + 11] = b" degC"
    lines.append('record 1, temperature slot 3: length byte 12 is above 10')
    lines.append('record 1, temperature slot 3: "%s degC" is not a number' % r.window[3].temp)
    # A text that is not a number.
    r.text(SETPOINTS + 11 * 7, "3x.50")
    lines.append('record 1, setpoint slot 7: "3x.50" is not a number')
    # A sample time that is NaN: the slot is left out, so its neighbours
    # are two minutes apart.
    r.double(TIMES + 8 * 50, float("nan"))
    lines.append("record 1, sample 50: time is NaN")
    # A time in the year 2300, and an infinite extreme time.
    year2300 = tdatetime(datetime(2300, 1, 1))
    r.double(TIMES + 8 * 80, year2300)
    lines.append("record 1, sample 80: time %s is outside the years 1900 to 2200" % ("%.17g" % year2300))
    # The steps are checked after the slots.
    lines.append("note: record 1, samples 49 and 51: 2 minutes apart, from %s to %s"
                 % (shown_iso(r.window[49], BERLIN), shown_iso(r.window[51], BERLIN)))
    lines.append("note: record 1, samples 79 and 81: 2 minutes apart, from %s to %s"
                 % (shown_iso(r.window[79], BERLIN), shown_iso(r.window[81], BERLIN)))
    r.double(MAXTEMPTIME, float("inf"))
    lines.append("record 1, MaxTempTime: time is infinite")
    # A sample above the block's highest reading.
    struct.pack_into("<d", r.bytes, MAXTEMP, 37.2)
    # Slot 0 is the block's first minute, read before the extremes were reset.
    # Only samples from after the extremes' last reset count, which lies at or
    # before the earlier extreme's time (MaxTempTime is infinite here).
    reset_by = struct.unpack_from("<d", r.bytes, MINTEMPTIME)[0]
    candidates = [i for i in range(1, SLOTS)
                  if i not in (3, 50, 80) and tdatetime(r.window[i].local) >= reset_by]
    highest = min(candidates, key=lambda i: (-r.window[i].value(), i))
    lines.append("record 1: sample %d at %.2f is above MaxTemp 37.20" % (highest, r.window[highest].value()))

    # What csv makes of it: the damaged texts are empty fields, the samples
    # with impossible times are left out.
    newest = {}
    for index, rec in enumerate(records):
        for i, s in enumerate(rec.window):
            if s is None or (index == 1 and i in (50, 80)):
                continue
            newest[id(s)] = (s, index, i)
    rows = [HEADER]
    for s, index, i in sorted(newest.values(), key=lambda p: p[0].instant):
        temp = "" if (index, i) == (1, 3) else csv_field(s.temp)
        setpoint = "" if (index, i) == (1, 7) else csv_field(s.setpoint)
        rows.append("%s,%s,%s,%d,0" % (s.instant.replace(microsecond=0).astimezone(BERLIN).isoformat(),
                                       temp, setpoint, index))
    cases.add("damaged-values", records, "Europe/Berlin",
              [(["--tz", "Europe/Berlin"], "".join(row + "\r\n" for row in rows))], lines)


def damaged_order(cases):
    samples = stream(wall(BERLIN, 2026, 6, 2, 8, 0), 359, BERLIN)
    records = simulate(samples, create_before=0)
    assert len(records) == 3
    lines = ["file: %d bytes is not a whole number of 3648-byte records (3 records and 100 bytes over)"
             % (RECORD * 3 + 100)]
    # The same minute twice in record 0 (slot 0 was never sampled).
    r0 = records[0]
    struct.pack_into("<d", r0.bytes, TIMES + 8 * 31, struct.unpack_from("<d", r0.bytes, TIMES + 8 * 30)[0])
    lines.append("record 0, samples 30 and 31: in the same minute")
    lines.append("note: record 0, samples 31 and 32: 2 minutes apart, from %s to %s"
                 % (shown_iso(r0.window[30], BERLIN), shown_iso(r0.window[32], BERLIN)))
    # Record 1 starts an hour after its end: no sample lies after its start,
    # so its extremes are not compared.
    r1 = records[1]
    end1 = struct.unpack_from("<d", r1.bytes, BLOCKEND)[0]
    r1.double(BLOCKSTART, end1 + 1 / 24)
    lines.append("record 1: period ends before it starts")
    # Record 2 starts an hour before record 1 ended. Its first minute, read
    # before the extremes were reset, now counts as after its start: it must
    # lie within them for no other finding to follow.
    r2 = records[2]
    r2.double(BLOCKSTART, end1 - 1 / 24)
    first = r2.window[0].value()
    assert struct.unpack_from("<d", r2.bytes, MINTEMP)[0] <= first <= struct.unpack_from("<d", r2.bytes, MAXTEMP)[0]
    lines.append("record 2: period starts before the period of record 1 ends")
    cases.add("damaged-order", records, "Europe/Berlin", [], lines, tail=bytes(100))


def empty(cases):
    cases.add("empty-file", [], "UTC", [(["--tz", "UTC"], HEADER + "\r\n")],
              ["file: empty, holds no record"], raw=b"")


def fresh_record(cases):
    # A log created and stopped before its first minute: one fresh record.
    r = Record()
    r.clear()
    r.double(BLOCKSTART, tdatetime(datetime(2026, 5, 4, 12, 0, 5)))
    cases.add("fresh-record", [r], "UTC", [(["--tz", "UTC"], HEADER + "\r\n")], [])


def clock_set_back(cases, out):
    """Berlin in November: the computer's clock is set back an hour inside
    record 1, after an hour at 45.00 \u00b0C, and half an hour more between
    records 1 and 2. Every minute is kept in the order taken. Also writes
    clock-set-back/report.json: what "hvx report" must state for the day."""
    start = wall(BERLIN, 2026, 11, 10, 7, 0)

    def error(k):
        return timedelta(minutes=0 if k < 200 else -60 if k < 239 else -90)

    def temp(k):
        return "45.00" if 140 <= k < 200 else "%.2f" % (37 + 0.49 * math.sin(k / 9.0))

    samples = stream(start, 405, BERLIN, temp, clock_error_of=error)
    records = simulate(samples, create_before=0)
    assert len(records) == 4
    r1, r2 = records[1], records[2]
    back = r1.window.index(samples[200])
    assert r1.window[back - 1] is samples[199]
    assert r1.window[119] is samples[238] and r2.window[0] is samples[239]
    lines = [
        "record 1, samples %d and %d: clock set back 60 minutes, from %s to %s"
        % (back - 1, back, shown_iso(samples[199], BERLIN), shown_iso(samples[200], BERLIN)),
        "records 1 and 2, samples 119 and 0: clock set back 30 minutes, from %s to %s"
        % (shown_iso(samples[238], BERLIN), shown_iso(samples[239], BERLIN)),
        "record 2: period starts before the period of record 1 ends",
    ]
    since = wall(BERLIN, 2026, 11, 10, 9, 50)
    until = wall(BERLIN, 2026, 11, 10, 10, 0)
    cases.add("clock-set-back", records, "Europe/Berlin", [
        (["--tz", "Europe/Berlin"], expected_csv(records, BERLIN)),
        (["--tz", "Europe/Berlin", "--from", "2026-11-10T09:50", "--to", "2026-11-10T10:00"],
         expected_csv(records, BERLIN, since, until)),
        (["--tz", "Europe/Berlin", "--utc"], expected_csv(records, timezone.utc)),
    ], lines)

    def shown(s):
        return s.clock.astimezone(BERLIN).strftime("%Y-%m-%d %H:%M +01:00")

    values = [(float(s.temp), s) for s in samples]
    high = max(values, key=lambda p: p[0])
    low = min(values, key=lambda p: p[0])
    expected = {
        "log": str(out / "clock-set-back" / "log.hvx"),
        "from": "2026-11-10", "to": "2026-11-10",
        "logged": "%d of 1440 in the period (%.1f %%)" % (len(samples), 100 * len(samples) / 1440),
        "maximum": "45.00 \u00b0C at %s" % shown(high[1]),
        "minimum": "%.2f \u00b0C at %s" % (low[0], shown(low[1])),
        "mean": "%.2f \u00b0C" % (sum(v for v, _ in values) / len(values)),
        "changes": [
            "Clock set back 1 h 0 min: %s, then %s" % (shown(samples[199]), shown(samples[200])),
            "Clock set back 30 min: %s, then %s" % (shown(samples[238]), shown(samples[239])),
        ],
    }
    (out / "clock-set-back" / "report.json").write_text(json.dumps(expected, indent=1, ensure_ascii=False),
                                                        encoding="utf-8")


def clock_in_2150(cases):
    """The clock set far ahead, to 2150, inside record 0; a whole block logged
    in 2150; the clock put right inside record 2, which still repeats the end
    of that block."""
    start = utc(2026, 5, 4, 8, 0)
    ahead = utc(2150, 1, 1) - (start + timedelta(minutes=100))

    def error(k):
        return ahead if 100 <= k < 239 else timedelta(0)

    # Every ten minutes the same values: each block's extremes hold them all.
    samples = stream(start, 300, timezone.utc, lambda k: "%.2f" % (37 + 0.01 * (k % 10)), clock_error_of=error)
    records = simulate(samples, create_before=0)
    assert len(records) == 3
    r0, r2 = records[0], records[2]
    assert r0.window[101] is samples[100] and r2.window[59] is samples[239]
    forward = minute_of(samples[100].clock) - minute_of(samples[99].clock)
    back = round((samples[238].clock + timedelta(minutes=1) - samples[239].clock) / timedelta(minutes=1))
    lines = [
        "note: record 0, samples 100 and 101: %d minutes apart, from %s to %s"
        % (forward, shown_iso(samples[99], timezone.utc), shown_iso(samples[100], timezone.utc)),
        "record 2, samples 58 and 59: clock set back %d minutes, from %s to %s"
        % (back, shown_iso(samples[238], timezone.utc), shown_iso(samples[239], timezone.utc)),
        "record 2: period starts before the period of record 1 ends",
    ]
    cases.add("clock-in-2150", records, "UTC", [(["--tz", "UTC"], expected_csv(records, timezone.utc))], lines)


def report(out):
    """Two days for "hvx report": an excursion above the tolerance, a stretch
    of failed samples, and a journal with alarms in and out of the period.
    Writes report/report.hvx, report/events.log and report/expected.json with
    the figures the page must state."""
    folder = out / "report"
    folder.mkdir(parents=True, exist_ok=True)
    minutes = 2 * 1440

    def temp(k):
        if 600 <= k < 661:
            return "38.60" if k < 640 else "38.10"
        if 1500 <= k < 1540:
            return "-1000.00"
        return "%.2f" % (37 + 0.3 * math.sin(k / 40.0))

    samples = stream(wall(BERLIN, 2026, 12, 16), minutes, BERLIN, temp)
    records = simulate(samples, create_before=0)
    write_log(folder / "report.hvx", records)

    values = [(s.value(), s) for s in samples if s.value() is not None]
    low = min(values, key=lambda p: p[0])
    high = max(values, key=lambda p: p[0])
    total = 0.0
    for v, _ in values:
        total += v
    outside = sum(1 for v, s in values if abs(round(v * 100) - 3700) > 100)

    def shown(s):
        return s.instant.astimezone(BERLIN).strftime("%Y-%m-%d %H:%M +01:00")

    def at(k):
        return (wall(BERLIN, 2026, 12, 16) + timedelta(minutes=k, seconds=5)).astimezone(BERLIN)

    journal = [
        (at(-300), "alarm-raised", "deviation: 35.10 \u00b0C, setpoint 37.00 \u00b0C, for 10 min"),
        (at(10), "port-opened", "ttyUSB0"),
        (at(610), "alarm-raised", "deviation: 38.60 \u00b0C, setpoint 37.00 \u00b0C, for 10 min"),
        (at(615), "alarm-acknowledged", "deviation: by the user"),
        (at(661), "alarm-cleared", "deviation: 37.05 \u00b0C"),
        (at(1500), "link-lost", "no reading for 30 s"),
        (at(1502), "alarm-raised", "communication: no reading for 2 min"),
        (at(1540), "alarm-cleared", "communication: readings again"),
    ]
    lines = ["%s\t%s\t%s" % (t.isoformat(), word, text) for t, word, text in journal]
    lines.insert(3, "this line is not an event")
    (folder / "events.log").write_text("\n".join(lines) + "\n", encoding="utf-8")
    listed = [(t.strftime("%Y-%m-%d %H:%M:%S +01:00"), word[len("alarm-"):], text)
              for t, word, text in journal[2:] if word.startswith("alarm-")]
    expected = {
        "log": str(folder / "report.hvx"),
        "events": str(folder / "events.log"),
        "from": "2026-12-16", "to": "2026-12-17",
        "period": "2026-12-16 00:00 +01:00 to 2026-12-17 23:59:59 +01:00",
        "logged": "%d of %d in the period (100.0 %%)" % (minutes, minutes),
        "minimum": "%.2f \u00b0C at %s" % (low[0], shown(low[1])),
        "maximum": "%.2f \u00b0C at %s" % (high[0], shown(high[1])),
        "mean": "%.2f \u00b0C" % (total / len(values)),
        "outside": "%d h %d min" % (outside // 60, outside % 60),
        "failed": "%d (temperature %d, setpoint 0)" % (minutes - len(values), minutes - len(values)),
        "alarms": listed,
        "unreadable": 1,
        # Where the failed samples lie, as parts of the period, for the picture.
        "gap": [1500 / minutes, 1540 / minutes],
    }
    (folder / "expected.json").write_text(json.dumps(expected, indent=1, ensure_ascii=False), encoding="utf-8")


def main():
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    cases = Cases(out)
    for make in (overlapping, autumn, spring, failed_samples, damaged_values, damaged_order, empty, fresh_record):
        make(cases)
    clock_set_back(cases, out)
    clock_in_2150(cases)
    cases.save()
    report(out)


if __name__ == "__main__":
    main()

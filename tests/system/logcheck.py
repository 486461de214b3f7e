#!/usr/bin/env python3
"""Checks a log file written during the system test against what the
simulated incubator sent.

The simulator's --record file says which lines went out and when, on the same
(accelerated) clock as the program. From it this script works out, for every
minute that the program sampled, which grid texts the sampler could have seen,
and compares them with the log file as `hvx dump` reads it. It also checks the
records' periods, how many minute writes each block received, the block
rotations, that no minute went missing except where the watchdog's reopening
of the port explains it, and the temperature extremes of each record.

Times are seconds on the shared clock, which runs SPEED times faster than
the real one; a process that waits STALL real seconds for the CPU loses SPEED
times as much of its own time, so the tolerances below follow from both. A
line stamped at t by the simulator reaches the program's grid at most LATENCY
seconds later (a receiver tick plus a stall); the simulator stamps a line just
after writing it, so the program may see it up to STAMP_LAG seconds before its
stamp. A sample taken at ts therefore shows the last line stamped before
ts - LATENCY, or one stamped in (ts - LATENCY, ts + STAMP_LAG]. A sample comes
at most SAMPLE_SLACK after its minute begins (a sampler tick plus a stall).
A sample taken when no complete line has been received for 30 s is a failed
sample (-1000.00) whatever the last line said.

While the test works the program's windows (the markers: a dialog open, keys
typed, menus), the program may wait for the display or the CPU, and on a fast
clock that wait is long: around those steps a wider BUSY_LATENCY applies, a
sample may come late, a minute may be missed, and the watchdog may have
reopened the port (which resets the extremes).
"""

import argparse
import datetime
import decimal
import json
import math
import re
import shutil
import subprocess
import sys

EPOCH = datetime.datetime(1899, 12, 30)
MS_PER_DAY = 86400000
FAILED_SAMPLE = -1000.0
KEPT_LIMIT = 200  # characters of a line the receiver keeps besides the line feed
WATCHDOG = 30.0
SLOTS = 120
RECEIVER_TICK = 0.6
SAMPLER_TICK = 0.2


class Tolerances:
    """Seconds of the shared clock, from its speed and the longest stall (real seconds) allowed."""

    def __init__(self, speed, stall):
        self.stall = speed * stall
        self.latency = RECEIVER_TICK + SAMPLER_TICK + self.stall
        self.stamp_lag = speed * 0.02
        self.sample_slack = SAMPLER_TICK + self.stall
        self.write_slack = self.stall
        self.busy_latency = RECEIVER_TICK + speed * 0.6

    def reopen_slack(self, n):
        """How late the n-th reopening in a row may come: a tick each, and one stall."""
        return n * (RECEIVER_TICK + SAMPLER_TICK) + self.stall


# ---------------------------------------------------------------- numbers

DOT_NUMBER = re.compile(r"^ *[+-]?(?:[0-9]+(?:\.[0-9]*)?|\.[0-9]+)(?:[eE][+-]?[0-9]+)?$")


def parse_dot(text):
    """The sampler's reading of a grid text: a float, or None if it fails."""
    if not DOT_NUMBER.match(text):
        return None
    value = float(text.strip())
    return value if math.isfinite(value) else None


def format00(value):
    """"0.00" as the program writes it: the shortest exact digits, rounded half up."""
    if math.isnan(value):
        return "NAN"
    if math.isinf(value):
        return "-INF" if value < 0 else "INF"
    fixed = format(decimal.Decimal(repr(abs(value))), "f")
    whole, _, frac = fixed.partition(".")
    frac = frac.ljust(3, "0")
    digits = list(whole + frac[:2])
    if frac[2] >= "5":
        i = len(digits) - 1
        while i >= 0 and digits[i] == "9":
            digits[i] = "0"
            i -= 1
        if i < 0:
            digits.insert(0, "1")
        else:
            digits[i] = chr(ord(digits[i]) + 1)
    text = "".join(digits)
    out = text[:-2] + "." + text[-2:]
    if value < 0 and text.strip("0"):
        out = "-" + out
    return out


def stored_text(grid_text):
    """What the log holds for a sampled grid text: its value in "0.00", cut to 10."""
    value = parse_dot(grid_text)
    return format00(FAILED_SAMPLE if value is None else value)[:10]


# ---------------------------------------------------------------- times

def seconds_of_stamp(text):
    return (datetime.datetime.strptime(text, "%Y-%m-%dT%H:%M:%S.%f") - EPOCH).total_seconds()


def seconds_of_tdatetime(value):
    # The program's times are whole milliseconds; a double of days holds them
    # a hair off, which must not move a sample into the minute before.
    return round(value * MS_PER_DAY) / 1000.0


def tdatetime_parts(value):
    whole = math.trunc(value)
    ms = math.floor(abs(value - whole) * MS_PER_DAY + 0.5)
    if ms >= MS_PER_DAY:
        ms -= MS_PER_DAY
        whole += -1 if value < 0 else 1
    day = EPOCH + datetime.timedelta(days=whole)
    return day, ms // 3600000, ms // 60000 % 60, ms // 1000 % 60


def period_part(value):
    day, hour, minute, second = tdatetime_parts(value)
    return "%02d/%02d/%02d %02d:%02d:%02d" % (day.day, day.month, day.year % 100, hour, minute, second)


def show(seconds):
    moment = EPOCH + datetime.timedelta(seconds=seconds)
    return moment.strftime("%H:%M:%S.") + "%03d" % (moment.microsecond // 1000)


# ---------------------------------------------------------------- what was sent

class Line:
    """One complete line as the program's receiver makes it out."""

    def __init__(self, stamp, source, grid):
        self.stamp = stamp
        self.source = source  # the record's text, for messages
        self.grid = grid  # (temperature text, setpoint text), or None when the line is dropped

    @property
    def stored(self):
        return (stored_text(self.grid[0]), stored_text(self.grid[1]))

    @property
    def temperature(self):
        """The receiver's parse of the temperature (for the extremes), or None."""
        return parse_dot(self.grid[0]) if self.grid else None


class Receiver:
    """The receiver's assembly of lines: spaces and CRs dropped, lines of more
    than KEPT_LIMIT kept characters dropped whole, a line ending at its first
    0 character, split at the first capital S after the skipped first character."""

    def __init__(self):
        self.buffer = bytearray()
        self.discarding = False

    def feed(self, data):
        """Yields (grid or None) for each line feed in data."""
        for byte in data:
            if byte in (0x20, 0x0D):
                continue
            if self.discarding:
                if byte == 0x0A:
                    self.discarding = False
                    yield None
                continue
            if len(self.buffer) >= KEPT_LIMIT and byte != 0x0A:
                self.buffer.clear()
                self.discarding = True
                continue
            if byte != 0x0A:
                self.buffer.append(byte)
                continue
            raw = bytes(self.buffer).split(b"\0", 1)[0]
            self.buffer.clear()
            text = raw.decode("cp1252", errors="replace")
            p = text.find("S") + 1
            yield (text[1:p - 1] if p >= 3 else "", text[p:])


def overlong_bytes(length):
    line = "T" if length > 0 else ""
    while len(line) < length:
        line += chr(ord("0") + (len(line) - 1) % 10)
    return (line + "\r\n").encode()


class Sent:
    def __init__(self, path):
        self.lines = []  # every complete line, dropped ones too (they feed the watchdog)
        self.faults = []  # (stamp, text)
        self.flushes = []
        receiver = Receiver()
        with open(path, encoding="latin-1") as record:
            for raw in record:
                stamp_text, _, text = raw.rstrip("\n").partition("\t")
                stamp = seconds_of_stamp(stamp_text)
                kind, _, argument = text.partition(" ")
                if not text.startswith("#"):
                    data = (text + "\r\n").encode("latin-1")
                elif kind == "#garbage":
                    data = bytes.fromhex(argument)
                    self.faults.append((stamp, text))
                elif kind == "#overlong":
                    data = overlong_bytes(int(argument))
                    self.faults.append((stamp, text))
                elif kind == "#silence":
                    self.faults.append((stamp, text))
                    continue
                elif kind == "#flushed":
                    self.flushes.append(stamp)
                    continue
                elif kind == "#dropped":
                    continue
                else:
                    raise SystemExit("logcheck: the record has an event this check does not model: " + text)
                for grid in receiver.feed(data):
                    self.lines.append(Line(stamp, text, grid))
        self.grid_lines = [line for line in self.lines if line.grid is not None]


# ---------------------------------------------------------------- the log

class Record:
    def __init__(self, index, dump):
        self.index = index
        self.period = dump["period"]
        self.block_start = dump["block_start"]
        self.block_end = dump["block_end"]
        self.max_temp = dump["max_temp"]
        self.max_temp_time = dump["max_temp_time"]
        self.min_temp = dump["min_temp"]
        self.min_temp_time = dump["min_temp_time"]
        self.temperatures = dump["temperatures"]
        self.setpoints = dump["setpoints"]
        self.times = dump["sample_times"]

    def filled_slots(self):
        return [i for i in range(SLOTS) if self.times[i] != 0]


def hvx_output(hvx, *args):
    done = subprocess.run([hvx, *args], capture_output=True, text=True, encoding="latin-1")
    if done.returncode != 0:
        raise SystemExit("logcheck: hvx %s failed: %s" % (" ".join(args), done.stderr.strip()))
    return done.stdout


def read_log(hvx, path):
    listing = hvx_output(hvx, "list", path).splitlines()
    records = [Record(k, json.loads(hvx_output(hvx, "dump", path, str(k)))) for k in range(len(listing))]
    return listing, records


# ---------------------------------------------------------------- the check

class Check:
    def __init__(self, args, sent, listing, records, markers):
        self.args = args
        self.tol = Tolerances(args.speed, args.stall)
        self.sent = sent
        self.listing = listing
        self.records = records
        self.markers = markers
        self.failures = []
        self.notes = []
        margin = self.tol.busy_latency
        self.busy = [(low - margin, high + margin) for low, high in markers.values()]

    def in_busy(self, ts):
        return any(low <= ts <= high for low, high in self.busy)

    def fail(self, text):
        self.failures.append(text)

    def run(self):
        self.check_records()
        samples = self.collect_samples()
        if not samples:
            self.fail("the log holds no sample at all")
            return
        self.check_sample_times(samples)
        self.check_values(samples)
        self.check_faults_covered(samples)
        self.check_blocks(samples)
        self.check_extremes()

    # --- each record on its own

    def check_records(self):
        if len(self.records) < self.args.min_records:
            self.fail("the log has %d records, expected at least %d" % (len(self.records), self.args.min_records))
        for record, listed in zip(self.records, self.listing):
            k = record.index
            period = period_part(record.block_start) + "   to   " + period_part(record.block_end)
            if record.period != period or listed != period:
                self.fail("record %d: period %r (list %r), its times give %r" % (k, record.period, listed, period))
            texts = record.temperatures + record.setpoints
            if not all(texts):
                self.fail("record %d was never written (%d of 240 texts empty)" % (k, texts.count("")))
                continue
            filled = record.filled_slots()
            if filled and filled != list(range(SLOTS - len(filled), SLOTS)):
                self.fail("record %d: slots never sampled are not all before the sampled ones" % k)
            for i in range(SLOTS):
                if record.times[i] == 0 and (record.temperatures[i], record.setpoints[i]) != ("0.00", "0.00"):
                    self.fail("record %d slot %d: never sampled, but holds %r / %r"
                              % (k, i, record.temperatures[i], record.setpoints[i]))
            times = [record.times[i] for i in filled]
            if any(b <= a for a, b in zip(times, times[1:])):
                self.fail("record %d: sample times do not increase" % k)

    def collect_samples(self):
        """Every sampled minute found in any record: seconds -> (temperature, setpoint, where)."""
        samples = {}
        for record in self.records:
            for i in record.filled_slots():
                key = record.times[i]
                texts = (record.temperatures[i], record.setpoints[i])
                if key in samples and samples[key][:2] != texts:
                    self.fail("the minute sampled at %s reads %r in record %d but %r in %s"
                              % (show(seconds_of_tdatetime(key)), texts, record.index, samples[key][:2], samples[key][2]))
                samples.setdefault(key, texts + ("record %d slot %d" % (record.index, i),))
        return dict(sorted(samples.items()))

    # --- the minutes

    def reopenings(self, with_certainty=False):
        """When the watchdog is due to reopen the port: 30 s after the last complete
        line, then every 30 s after each reopening until a line comes again. Each
        with its tolerance, which grows with the chain of timer ticks before it;
        one due about when the next line arrives may not happen."""
        due = []
        lines = self.sent.lines
        for before, after in zip(lines, lines[1:]):
            at, n = before.stamp + WATCHDOG, 1
            while at < after.stamp + self.tol.latency:
                slack = self.tol.reopen_slack(n)
                certain = at + slack < after.stamp - self.tol.stamp_lag
                due.append((at, slack, certain) if with_certainty else (at, slack))
                at, n = at + WATCHDOG, n + 1
        return due

    def check_sample_times(self, samples):
        keys = [seconds_of_tdatetime(key) for key in samples]
        late = max(ts - math.floor(ts / 60) * 60 for ts in keys)
        self.notes.append("%d minutes sampled, from %s to %s; the latest sample came %.2f s after its minute began"
                          % (len(keys), show(keys[0]), show(keys[-1]), late))
        for ts in keys:
            into = ts - math.floor(ts / 60) * 60
            if into > self.tol.sample_slack and not self.in_busy(ts):
                self.fail("the sample at %s was taken %.2f s after its minute began" % (show(ts), into))
        reopenings = self.reopenings()
        for a, b in zip(keys, keys[1:]):
            first, last = math.floor(a / 60) + 1, math.floor(b / 60)
            for minute in range(first, last):
                boundary = minute * 60.0
                if any(abs(at - boundary) <= slack for at, slack in reopenings):
                    self.notes.append("the minute that began at %s was skipped by a reopening" % show(boundary))
                elif self.in_busy(boundary):
                    self.notes.append("the minute that began at %s was missed while the test worked the windows"
                                      % show(boundary))
                else:
                    self.fail("no sample for the minute that began at %s (samples at %s and %s)"
                              % (show(boundary), show(a), show(b)))

    def candidates(self, ts):
        lines = self.sent.grid_lines
        latency = self.tol.busy_latency if self.in_busy(ts) else self.tol.latency
        settled = [line for line in lines if line.stamp <= ts - latency]
        recent = [line for line in lines if ts - latency < line.stamp <= ts + self.tol.stamp_lag]
        return settled[-1:] + recent

    def silence(self, ts):
        """Whether the line was silent for the watchdog's 30 s when the sample at
        ts was taken (no complete line received since): "silent", "fresh", or
        "either" where the tolerances leave it open. A silent line's sample is a
        failed sample, whatever the last line said."""
        lines = [line for line in self.sent.grid_lines if line.stamp <= ts + self.tol.stamp_lag]
        if not lines:
            return "silent"
        latency = self.tol.busy_latency if self.in_busy(ts) else self.tol.latency
        last = lines[-1].stamp
        if ts - (last + latency) > WATCHDOG:
            return "silent"
        if ts - (last - self.tol.stamp_lag) <= WATCHDOG:
            return "fresh"
        return "either"

    def check_values(self, samples):
        unique = 0
        failed = (format00(FAILED_SAMPLE), format00(FAILED_SAMPLE))
        for key, (temperature, setpoint, where) in samples.items():
            ts = seconds_of_tdatetime(key)
            silence = self.silence(ts)
            candidates = self.candidates(ts)
            if not candidates and silence == "fresh":
                self.fail("%s (sampled %s): no line had been sent before it" % (where, show(ts)))
                continue
            expected = {line.stored for line in candidates}
            if silence == "silent":
                expected = {failed}
            elif silence == "either":
                expected.add(failed)
            unique += len(expected) == 1
            if (temperature, setpoint) not in expected:
                self.fail("%s (sampled %s) holds %s / %s; the simulator's lines then were: %s"
                          % (where, show(ts), temperature, setpoint,
                             "; ".join("%s at %s -> %s / %s" % ((line.source[:40], show(line.stamp)) + line.stored)
                                       for line in candidates)))
        self.notes.append("%d of %d minutes had a single possible reading" % (unique, len(samples)))

    def check_faults_covered(self, samples):
        keys = [seconds_of_tdatetime(key) for key in samples]
        for stamp, text in self.sent.faults:
            if not keys[0] < stamp < keys[-1]:
                self.fail("the fault %s at %s lies outside the sampled minutes" % (text[:20], show(stamp)))

    # --- blocks, rotations and the number of records

    def writes(self, record, keys):
        """The sampled minutes written into a record: those after its creation
        (record 0) or from the minute of its rotation on."""
        newest = seconds_of_tdatetime(record.times[SLOTS - 1])
        start = seconds_of_tdatetime(record.block_start)
        if record.index == 0:
            return [ts for ts in keys if start < ts <= newest]
        return [ts for ts in keys if start - self.tol.write_slack <= ts <= newest]

    def check_blocks(self, samples):
        keys = [seconds_of_tdatetime(key) for key in samples]
        previous_end = None
        logged = 0
        for record in self.records:
            k = record.index
            newest = seconds_of_tdatetime(record.times[SLOTS - 1])
            start = seconds_of_tdatetime(record.block_start)
            end = seconds_of_tdatetime(record.block_end)
            if not 0 <= end - newest <= self.tol.write_slack:
                self.fail("record %d: BlockEnd %s is not the time of its newest sample %s" % (k, show(end), show(newest)))
            in_window = [ts for ts in keys if ts <= newest][-SLOTS:]
            held = [seconds_of_tdatetime(record.times[i]) for i in record.filled_slots()]
            if held != in_window:
                self.fail("record %d does not hold the %d minutes sampled up to its last write" % (k, len(in_window)))
            written = self.writes(record, keys)
            logged += len(written)
            if k > 0:
                if not written or not 0 <= start - written[0] <= self.tol.write_slack:
                    self.fail("record %d: BlockStart %s is not the time of its first write" % (k, show(start)))
                if previous_end is not None and written and keys.index(written[0]) != keys.index(previous_end) + 1:
                    self.fail("record %d: its first minute does not follow record %d's last" % (k, k - 1))
            elif "create" in self.markers:
                low, high = self.markers["create"]
                if not low - self.tol.latency <= start <= high + self.tol.latency:
                    self.fail("record 0: BlockStart %s is not when the log was created (%s to %s)"
                              % (show(start), show(low), show(high)))
            last = k == len(self.records) - 1
            full = 119 if k == 0 else 120
            if (not last and len(written) != full) or (last and not 1 <= len(written) <= full):
                self.fail("record %d received %d minute writes, expected %s"
                          % (k, len(written), "1 to %d" % full if last else full))
            previous_end = written[-1] if written else previous_end
        expected = 1 + logged // 120
        if len(self.records) != expected:
            self.fail("%d minutes were logged, which make %d records, but the log has %d"
                      % (logged, expected, len(self.records)))
        self.notes.append("%d minutes logged into %d records" % (logged, len(self.records)))
        if "stop" in self.markers and previous_end is not None:
            low, high = self.markers["stop"]
            if not low - 60 - self.tol.sample_slack <= previous_end <= high + self.tol.latency:
                self.fail("the last minute written, %s, is not the last one before \"Stop Logging\" (%s to %s)"
                          % (show(previous_end), show(low), show(high)))

    # --- the extremes copied into each record by its last write

    def resets(self):
        """Every moment that may reset the extremes, as (earliest, latest, certain)."""
        found = []
        for at, slack, certain in self.reopenings(with_certainty=True):
            found.append((at - self.tol.stamp_lag, at + slack, certain))
        for name, (low, high) in self.markers.items():
            # Opening the port resets them; the other steps may, through a reopening.
            found.append((low, high + (0 if name == "open" else self.tol.busy_latency), name == "open"))
        for record in self.records[1:]:
            start = seconds_of_tdatetime(record.block_start)
            found.append((start - self.tol.write_slack, start, True))
        return found

    def check_extremes(self):
        resets = self.resets()
        for record in self.records:
            k = record.index
            end = seconds_of_tdatetime(record.block_end)
            before = [r for r in resets if r[0] <= end]
            certain = [r for r in before if r[2]]
            if not certain:
                self.notes.append("record %d: extremes not checked (no known reset before its last write)" % k)
                continue
            # The largest set of readings that may count, and the smallest that must.
            low = max(r[0] for r in certain) - self.tol.latency
            high = max(r[1] for r in before) + self.tol.stamp_lag
            readings = [(line.stamp, line.temperature) for line in self.sent.grid_lines
                        if line.temperature is not None]
            possible = [t for s, t in readings if low <= s <= end + self.tol.stamp_lag]
            sure = [t for s, t in readings if high <= s <= end - self.tol.latency]
            for name, value, pick, unset in (("MaxTemp", record.max_temp, max, -1000.0),
                                             ("MinTemp", record.min_temp, min, 1000.0)):
                if value == unset:
                    if sure:
                        self.fail("record %d: %s is unset, but %d readings came after its last reset"
                                  % (k, name, len(sure)))
                elif value not in possible:
                    self.fail("record %d: %s %r is no temperature sent since its last reset" % (k, name, value))
                elif sure and pick(value, pick(sure)) != value:
                    self.fail("record %d: %s %r, but %r was sent after its last reset" % (k, name, value, pick(sure)))


# ---------------------------------------------------------------- the export

def check_export(path, record, listed, failures):
    with open(path, "rb") as f:
        data = f.read()
    lines = data.split(b"\r\n")
    if lines[-1] != b"" or b"\n" in data.replace(b"\r\n", b""):
        failures.append("export: lines are not all ended by CR LF")
    lines = lines[:-1]
    if len(lines) != 122:
        failures.append("export: %d lines, expected 122" % len(lines))
        return
    if lines[0] != ("Incubator Log " + listed).encode("cp1252"):
        failures.append("export: line 1 reads %r" % lines[0])
    heading = "\tTemperature \u00b0C\tSetpoint \u00b0C\tDate\tTime\t".encode("cp1252")
    if lines[1] != heading:
        failures.append("export: heading line reads %r" % lines[1])
    # Newest first; slots never sampled hold "0.00" at time 0 and are rows too.
    rows = []
    for i in reversed(range(SLOTS)):
        if record.temperatures[i]:
            day, hour, minute, second = tdatetime_parts(record.times[i])
            rows.append("\t%s\t%s\t%02d/%02d/%02d\t%02d:%02d:%02d\t" % (
                record.temperatures[i], record.setpoints[i], day.day, day.month, day.year % 100,
                hour, minute, second))
    rows += ["\t\t\t\t"] * (120 - len(rows))
    for n, (got, want) in enumerate(zip(lines[2:], rows), start=1):
        if got != want.encode("cp1252"):
            failures.append("export: table row %d reads %r, the record gives %r" % (n, got, want))
            break


# ---------------------------------------------------------------- entry points

def read_markers(path):
    """Lines "NAME STAMP STAMP": the simulator's clock just before and just after a step."""
    markers = {}
    if path:
        with open(path) as f:
            for line in f:
                name, low, high = line.split()
                markers[name] = (seconds_of_stamp(low), seconds_of_stamp(high))
    return markers


def tampered_copy(path, out):
    """A copy of the log with one minute's temperature changed by 10 degrees:
    the first digit of record 0's slot 60."""
    shutil.copyfile(path, out)
    with open(out, "r+b") as f:
        offset = 11 * 60 + 1
        f.seek(offset)
        digit = f.read(1)
        changed = b"4" if digit != b"4" else b"5"
        f.seek(offset)
        f.write(changed)
    print("logcheck: testing a copy of the log whose record 0 slot 60 temperature starts with %s instead of %s"
          % (changed.decode(), digit.decode()))
    return out


def command_check(args):
    log = args.log
    if args.tamper:
        log = tampered_copy(args.log, args.tamper)
    sent = Sent(args.record)
    listing, records = read_log(args.hvx, log)
    check = Check(args, sent, listing, records, read_markers(args.markers))
    check.run()
    markers = check.markers
    if "open" in markers and "exit" in markers:
        for at in sent.flushes:
            if markers["open"][1] < at < markers["exit"][0]:
                check.fail("the simulator threw away unread lines at %s: the program stopped reading" % show(at))
    if args.export:
        k = args.export_record
        if k < len(records):
            check_export(args.export, records[k], listing[k], check.failures)
        else:
            check.fail("export: record %d does not exist" % k)
    for note in check.notes:
        print("logcheck: " + note)
    for failure in check.failures:
        print("logcheck: FAIL: " + failure)
    print("logcheck: %s" % ("FAILED (%d problems)" % len(check.failures) if check.failures else "all checks passed"))
    return 1 if check.failures else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    sub = parser.add_subparsers(dest="command", required=True)
    check = sub.add_parser("check", help="check the log against the record")
    check.add_argument("--log", required=True)
    check.add_argument("--record", required=True, help="the simulator's --record file")
    check.add_argument("--hvx", required=True)
    check.add_argument("--markers", help="file of step markers written by the test")
    check.add_argument("--export", help="the export file written by \"View in Excel\"")
    check.add_argument("--export-record", type=int, default=0)
    check.add_argument("--min-records", type=int, default=2)
    check.add_argument("--speed", type=float, default=60, help="how much faster the shared clock runs")
    check.add_argument("--stall", type=float, default=0.15,
                       help="real seconds for which a process may wait for the CPU")
    check.add_argument("--tamper", metavar="COPY",
                       help="check a copy of the log, written here, with one minute's value changed")
    return command_check(parser.parse_args())


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Writes the hand-made seeds: log files for fuzz_logfile and
fuzz_history_block, texts for fuzz_parsers, requests for fuzz_request_head.
(The seeds of the formats the program writes itself are made by its own
writers, fuzz_seeds.cpp, at each run.)

Records are laid out byte by byte as the log file holds them: 120 text slots
of temperatures, 120 of setpoints (a length byte and 10 characters each),
120 sample times, the extremes with their times, the block's start and end,
all numbers little-endian doubles counting days from 30 December 1899.
"""
import datetime
import pathlib
import struct

RECORD = 3648
EPOCH = datetime.datetime(1899, 12, 30)


def days(t):
    return (t - EPOCH) / datetime.timedelta(days=1)


def slot(text, behind=b""):
    raw = text.encode("cp1252")[:10]
    rest = (raw + behind)[:10]
    return bytes([len(raw)]) + rest + bytes(10 - len(rest))


def record(temps, setpoints, times, max_t=0.0, max_at=0.0, min_t=0.0, min_at=0.0,
           start=0.0, end=0.0, behind=b""):
    out = b"".join(slot(t, behind) for t in temps)
    out += b"".join(slot(s, behind) for s in setpoints)
    out += b"".join(struct.pack("<d", t) for t in times)
    out += struct.pack("<6d", max_t, max_at, min_t, min_at, start, end)
    assert len(out) == RECORD
    return out


def full_block(start, temp="37.12", setpoint="37.00", empty=0, behind=b""):
    times = [days(start + datetime.timedelta(minutes=i)) if i >= empty else 0.0 for i in range(120)]
    temps = ["" if i < empty else temp for i in range(120)]
    setpoints = ["" if i < empty else setpoint for i in range(120)]
    return record(temps, setpoints, times, 37.5, days(start + datetime.timedelta(minutes=7)),
                  36.75, days(start + datetime.timedelta(minutes=90)), days(start),
                  days(start + datetime.timedelta(minutes=119)), behind)


def regional_byte(decimal=".", date_sep="/", time_sep=":", order=0, twelve=False):
    """The byte from which FuzzRegional.h builds these settings."""
    for b in range(256):
        if (("," if b & 1 else ".") == decimal and "/.- :,"[(b >> 1) % 6] == date_sep
                and ":."[(b >> 4) & 1] == time_sep and (b >> 5) % 3 == order
                and bool(b >> 7) == twelve):
            return b
    raise ValueError("no byte gives these settings")


def parser_seed(text, value, year=2026, wide=False, **regional):
    """fuzz_parsers reads its fixed fields from the end of the input."""
    return (text.encode("utf-8" if wide else "cp1252") + bytes([int(wide)])
            + struct.pack("<d", value) + struct.pack("<H", year)
            + bytes([regional_byte(**regional)]))


def request_seed(request, max_bytes, cut):
    """fuzz_request_head reads the limit and the cut from the end of the input."""
    return request + struct.pack("<H", cut) + struct.pack("<H", max_bytes - 1)


def main():
    here = pathlib.Path(__file__).resolve().parent / "corpus"
    t0 = datetime.datetime(2026, 12, 16, 9, 0, 0)
    fresh = record([""] * 120, [""] * 120, [0.0] * 120, start=days(t0))
    seeds = {
        "fresh-record": fresh,
        "full-block": full_block(t0),
        "twenty-empty-slots-old-characters-behind": full_block(t0, "25.00", "25.5", 20, b"99999999"),
        "failed-samples-and-reset-extremes": record(
            ["-1000.00"] * 120, ["-1000.00"] * 120, [days(t0)] * 120, -1000.0, days(t0), 1000.0,
            days(t0), days(t0), days(t0)),
        "comma-texts": full_block(t0, "37,12", "37,00"),
        "three-records-and-100-bytes": fresh + full_block(t0) + full_block(t0, empty=60) + bytes(100),
        "short-file": fresh[:100],
    }
    for target in ("fuzz_logfile", "fuzz_history_block"):
        folder = here / target
        folder.mkdir(parents=True, exist_ok=True)
        for name, data in seeds.items():
            (folder / name).write_bytes(data)

    noon = days(datetime.datetime(2026, 12, 16, 12, 30, 15))
    parsers = {
        "number": parser_seed("37.12", 37.125),
        "number-blanks-sign-exponent": parser_seed("  -1.5e+2 ", -2.675),
        "number-comma-region": parser_seed("37,12", 1e300, decimal=","),
        "date-time": parser_seed("16/12/26 12:30:15", noon),
        "date-dots-german": parser_seed("16.12.26", noon, decimal=",", date_sep="."),
        "date-month-first-twelve-hour": parser_seed("12/16/26 1:30:15 PM", -1.25, order=1,
                                                    twelve=True),
        "time-with-milliseconds": parser_seed("23:59:59.999", 2958465.9999999),
        "arabic-indic-digits": parser_seed("\u0663\u0667.12", 0.0, wide=True),
    }
    folder = here / "fuzz_parsers"
    folder.mkdir(parents=True, exist_ok=True)
    for name, data in parsers.items():
        (folder / name).write_bytes(data)

    # What a scraper, a browser and a stranger send to the metrics port.
    scrape = (b"GET /metrics HTTP/1.1\r\nHost: 127.0.0.1:9466\r\nUser-Agent: Prometheus/2.45.0\r\n"
              b"Accept: text/plain;version=0.0.4\r\n\r\n")
    requests = {
        "scrape-then-next": request_seed(scrape + scrape[:20], 4096, 30),
        "status-json-lf-only": request_seed(b"GET /status.json HTTP/1.0\nHost: x\n\n", 4096, 37),
        "post-with-body": request_seed(b"POST / HTTP/1.1\r\nContent-Length: 11\r\n\r\nhello world", 4096, 40),
        "body-over-the-limit": request_seed(b"POST / HTTP/1.1\r\ncontent-length:  99999\r\n\r\n", 1024, 10),
        "chunked": request_seed(b"POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n",
                                4096, 12),
        "websocket": request_seed(b"GET / HTTP/1.1\r\nConnection: Upgrade\r\nUpgrade: WebSocket\r\n\r\n", 4096, 0),
        "length-not-a-number": request_seed(b"GET / HTTP/1.1\r\nContent-Length: -1\r\n\r\n", 4096, 60),
        "head-over-the-limit": request_seed(b"GET / HTTP/1.1\r\nX: " + b"a" * 300 + b"\r\n\r\n", 256, 100),
    }
    folder = here / "fuzz_request_head"
    folder.mkdir(parents=True, exist_ok=True)
    for name, data in requests.items():
        (folder / name).write_bytes(data)


if __name__ == "__main__":
    main()

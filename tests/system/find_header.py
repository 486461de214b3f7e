#!/usr/bin/env python3
"""Prints "X Y", the top left corner of the data window in front, found on a
screenshot (binary PPM on standard input) as the first run of at least 300
pixels of the header's dark blue. Both data windows have such a header across
their top, and nothing else on the screen has a run that long (the window
manager's title bar is a gradient). Exits 1 when there is none."""

import sys

HEADER_BLUE = bytes((2, 53, 115))
RUN = 300


def read_ppm(data):
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos)
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    if fields[0] != b"P6" or fields[3] != b"255":
        raise SystemExit("find_header: not an 8-bit binary PPM")
    return int(fields[1]), data[pos + 1:]


def main():
    width, pixels = read_ppm(sys.stdin.buffer.read())
    at = 0
    while True:
        at = pixels.find(HEADER_BLUE * RUN, at)
        if at < 0:
            return 1
        if at % 3 == 0:
            pixel = at // 3
            print(pixel % width, pixel // width)
            return 0
        at += 1


if __name__ == "__main__":
    sys.exit(main())

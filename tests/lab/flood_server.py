#!/usr/bin/env python3
"""Recorder addresses that try to flood or hold the lab window, on 127.0.0.1.

One port per way; the ports are printed as "WAY PORT" lines, then "ready".
  chunked  a 200 answer whose chunked body never ends
  body     a 200 answer without a length whose body never ends
  headers  a status line, then header lines that never end
  drip     the first request answered at once with --document, every later
           one with the same answer, a byte every --drip-every seconds
"""
import argparse
import socket
import sys
import threading
import time


def read_request(conn):
    data = b""
    while b"\r\n\r\n" not in data:
        more = conn.recv(4096)
        if not more:
            return False
        data += more
    return True


def answer(document):
    return (b"HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: %d\r\n"
            b"Connection: close\r\n\r\n" % len(document)) + document


def serve(way, conn, document, drip_every, served):
    block = b"x" * 65536
    try:
        if not read_request(conn):
            return
        if way == "chunked":
            conn.sendall(b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n")
            chunk = b"%x\r\n" % len(block) + block + b"\r\n"
            while True:
                conn.sendall(chunk)
        elif way == "body":
            conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n\r\n")
            while True:
                conn.sendall(block)
        elif way == "headers":
            conn.sendall(b"HTTP/1.1 200 OK\r\n")
            line = b"X-Flood: " + b"h" * 1000 + b"\r\n"
            while True:
                conn.sendall(line * 64)
        elif way == "drip":
            whole = answer(document)
            served[way] = served.get(way, 0) + 1
            if served[way] == 1:
                conn.sendall(whole)
            else:
                for i in range(len(whole)):
                    conn.sendall(whole[i:i + 1])
                    time.sleep(drip_every)
    except OSError:
        pass  # the window hung up: as it should
    finally:
        conn.close()


def listen(way, document, drip_every, served):
    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(("127.0.0.1", 0))
    server.listen(16)

    def loop():
        while True:
            conn, _ = server.accept()
            threading.Thread(target=serve, args=(way, conn, document, drip_every, served), daemon=True).start()

    threading.Thread(target=loop, daemon=True).start()
    return server.getsockname()[1]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--document", required=True)
    parser.add_argument("--drip-every", type=float, default=0.2)
    args = parser.parse_args()
    with open(args.document, "rb") as f:
        document = f.read()
    served = {}
    for way in ("chunked", "body", "headers", "drip"):
        print(way, listen(way, document, args.drip_every, served), flush=True)
    print("ready", flush=True)
    # Until the test ends it (or closes its standard input).
    sys.stdin.read()


if __name__ == "__main__":
    main()

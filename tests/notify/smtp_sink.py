#!/usr/bin/env python3
"""A local SMTP server for tests: every message it receives is written to a
folder as one file (the envelope's recipients on the first line, then the
message as received). It listens on 127.0.0.1 only, prints its port once it
is ready, and runs until it is stopped."""
import argparse
import os
import signal
import sys
import threading

from aiosmtpd.controller import Controller


class Keep:
    def __init__(self, folder):
        self.folder = folder
        self.count = 0
        self.lock = threading.Lock()

    async def handle_DATA(self, server, session, envelope):
        with self.lock:
            self.count += 1
            name = os.path.join(self.folder, "mail-%04d.eml" % self.count)
        content = envelope.original_content or envelope.content
        if isinstance(content, str):
            content = content.encode("utf-8")
        tmp = name + ".part"
        with open(tmp, "wb") as f:
            f.write(("To: " + ",".join(envelope.rcpt_tos) + "\n").encode())
            f.write(content)
        os.rename(tmp, name)
        return "250 OK"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--folder", required=True)
    parser.add_argument("--port", type=int, default=0)
    args = parser.parse_args()
    controller = Controller(Keep(args.folder), hostname="127.0.0.1", port=args.port)
    controller.start()
    print(controller.server.sockets[0].getsockname()[1], flush=True)
    stop = threading.Event()
    signal.signal(signal.SIGTERM, lambda *_: stop.set())
    signal.signal(signal.SIGINT, lambda *_: stop.set())
    stop.wait()
    controller.stop()


if __name__ == "__main__":
    sys.exit(main())

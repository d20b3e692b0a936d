#!/usr/bin/env python3
"""A small theme server for the download tests.

Serves a directory over HTTP on 127.0.0.1 with the standard library's
file handler (Last-Modified from the file's time, 404 for missing files).
The first path segment may pick a behaviour; the rest of the path is then
served from the directory as usual:

  /plain/...   the file as it is
  /nolm/...    the file without a Last-Modified header
  /slow/...    .hdx files: headers and a few bytes, then one byte every 200 ms
  /silent/...  .hdx files: the connection is accepted and nothing is sent
  /held/...    .hdx files: headers and a few bytes, then a few more every
               50 ms but never the last ones, then the rest once a file
               named "release" appears in the served directory

and for every path, the manifest too:

  /nolength/...  the file without Content-Length, ended by closing
  /endless/...   a body without Content-Length that never ends
  /huge/...      Content-Length of a terabyte, then a body that never ends
  /mute/...      the request is read and never answered
  /drip/...      the file with its Content-Length, 16 bytes every 50 ms
  /paced/...     the file with its Content-Length, 64 KiB every 20 ms
  /short/...     200 without Content-Length, the first half of the file
  /cut/...       200 with the whole Content-Length, the first half of the file
  /moved/...     302 to the plain path, with the file as its body
  /errorpage/... 200 with an HTML error page as the body
  /empty/...     204 without a body
  /failing/...   500 with the file as its body

Any other path is served as it is. Each request path is appended to the
log file given with --log. The port (bound as 0, so the system picks a free
one) is printed on the first line of standard output. The server ends by
itself after --lifetime seconds so that a lost test never leaves it behind.
"""

import argparse
import functools
import http.server
import os
import select
import sys
import threading
import time

FIRST_BYTES = 16
TRICKLE_INTERVAL = 0.2
DRIP_BYTES = 16
DRIP_INTERVAL = 0.05
PACED_BYTES = 65536
PACED_INTERVAL = 0.02
ERROR_PAGE = b"<html><body><h1>Not here</h1><p>Try again later.</p></body></html>\n"
ENDLESS_CHUNK = b" " * 65536
HUGE_LENGTH = 1 << 40
THEME_MODES = ("slow", "silent", "held")
RELEASE_FILE = "release"
RELEASE_POLL = 0.05
# What a held theme sends per poll: 1280 bytes a second keep the transfer
# above any client's stall limit, however long the release takes, and a
# theme of two tables lasts minutes.
HELD_PACE_BYTES = 64
HELD_LAST_BYTES = 16
EVERY_PATH_MODES = ("nolength", "endless", "huge", "mute", "drip", "paced")
# Answers of other statuses, or cut short: every path, the manifest too.
ANSWER_MODES = ("short", "cut", "moved", "errorpage", "empty", "failing")


class ThemeHandler(http.server.SimpleHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    log_path = None
    log_lock = threading.Lock()
    mode = "plain"

    def log_message(self, format, *args):
        pass

    def _record(self):
        if self.log_path:
            with self.log_lock, open(self.log_path, "a") as log:
                log.write(self.path + "\n")

    def _split_mode(self):
        parts = self.path.split("/", 2)
        if len(parts) == 3 and parts[1] in ("plain", "nolm") + THEME_MODES + EVERY_PATH_MODES + ANSWER_MODES:
            return parts[1], "/" + parts[2]
        return "plain", self.path

    def send_header(self, keyword, value):
        if self.mode == "nolm" and keyword.lower() == "last-modified":
            return
        super().send_header(keyword, value)

    def do_HEAD(self):
        self.mode, self.path = self._split_mode()
        super().do_HEAD()

    def do_GET(self):
        self._record()
        self.mode, rest = self._split_mode()
        if self.mode in EVERY_PATH_MODES:
            self._misbehave(rest)
            self.close_connection = True
            return
        if self.mode in ANSWER_MODES:
            self._answer(rest)
            self.close_connection = True
            return
        if self.mode in THEME_MODES and rest.endswith(".hdx"):
            local = self.translate_path(rest)
            if not os.path.isfile(local):
                self.send_error(404)
                return
            if self.mode == "silent":
                self._wait_for_close(None)
            elif self.mode == "held":
                self._hold(local)
            else:
                self._trickle(local)
            self.close_connection = True
            return
        self.path = rest
        super().do_GET()

    def _misbehave(self, rest):
        if self.mode == "mute":
            self._wait_for_close(None)
            return
        if self.mode in ("endless", "huge"):
            self.send_response(200)
            self.send_header("Content-Type", "application/octet-stream")
            if self.mode == "huge":
                self.send_header("Content-Length", str(HUGE_LENGTH))
            self.send_header("Connection", "close")
            self.end_headers()
            try:
                while True:
                    self.wfile.write(ENDLESS_CHUNK)
            except OSError:
                pass
            return
        data = self._served_bytes(rest)
        if data is None:
            return
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        if self.mode in ("drip", "paced"):
            self.send_header("Content-Length", str(len(data)))
        self.send_header("Connection", "close")
        self.end_headers()
        try:
            if self.mode == "nolength":
                self.wfile.write(data)
                return
            step, interval = (PACED_BYTES, PACED_INTERVAL) if self.mode == "paced" else (DRIP_BYTES, DRIP_INTERVAL)
            for i in range(0, len(data), step):
                self.wfile.write(data[i:i + step])
                self.wfile.flush()
                if self._wait_for_close(time.monotonic() + interval):
                    return
        except OSError:
            pass

    def _served_bytes(self, rest):
        """The bytes of the served file at rest; None, after a 404, when
        there is none."""
        local = self.translate_path(rest)
        if not os.path.isfile(local):
            self.send_error(404)
            return None
        with open(local, "rb") as f:
            return f.read()

    def _answer(self, rest):
        data = self._served_bytes(rest)
        if data is None:
            return
        status, body, length = 200, data, len(data)
        if self.mode == "short":
            body, length = data[:len(data) // 2], None
        elif self.mode == "cut":
            body = data[:len(data) // 2]
        elif self.mode == "moved":
            status = 302
        elif self.mode == "errorpage":
            body, length = ERROR_PAGE, len(ERROR_PAGE)
        elif self.mode == "empty":
            status, body, length = 204, b"", None
        elif self.mode == "failing":
            status = 500
        self.send_response(status)
        if self.mode == "moved":
            self.send_header("Location", "/plain" + rest)
        self.send_header("Content-Type", "text/html" if self.mode == "errorpage" else "application/octet-stream")
        if length is not None:
            self.send_header("Content-Length", str(length))
        self.send_header("Connection", "close")
        self.end_headers()
        try:
            self.wfile.write(body)
            self.wfile.flush()
        except OSError:
            pass

    def _wait_for_close(self, deadline):
        # Returns True once the client has gone away.
        while deadline is None or time.monotonic() < deadline:
            timeout = 1.0 if deadline is None else max(0.0, deadline - time.monotonic())
            readable, _, _ = select.select([self.connection], [], [], timeout)
            if readable:
                try:
                    if not self.connection.recv(4096):
                        return True
                except OSError:
                    return True
        return False

    def _start_theme(self, local):
        # Headers and the first bytes of a theme file; returns its bytes.
        with open(local, "rb") as f:
            data = f.read()
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data[:FIRST_BYTES])
        self.wfile.flush()
        return data

    def _hold(self, local):
        release = os.path.join(self.directory, RELEASE_FILE)
        try:
            data = self._start_theme(local)
            sent = FIRST_BYTES
            held_from = max(FIRST_BYTES, len(data) - HELD_LAST_BYTES)
            while not os.path.exists(release):
                if self._wait_for_close(time.monotonic() + RELEASE_POLL):
                    return
                step = min(HELD_PACE_BYTES, held_from - sent)
                if step > 0:
                    self.wfile.write(data[sent:sent + step])
                    self.wfile.flush()
                    sent += step
            self.wfile.write(data[sent:])
            self.wfile.flush()
        except OSError:
            pass

    def _trickle(self, local):
        try:
            data = self._start_theme(local)
            for i in range(FIRST_BYTES, len(data)):
                if self._wait_for_close(time.monotonic() + TRICKLE_INTERVAL):
                    return
                self.wfile.write(data[i:i + 1])
                self.wfile.flush()
        except OSError:
            pass


class QuietServer(http.server.ThreadingHTTPServer):
    # A client that gives up on an answer (a stop, a size limit) is no
    # error of the server; its traceback would only end up in the tests'
    # captured error output.
    def handle_error(self, request, client_address):
        pass


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--dir", required=True)
    parser.add_argument("--log")
    parser.add_argument("--lifetime", type=float, default=120.0)
    args = parser.parse_args()

    ThemeHandler.log_path = args.log
    handler = functools.partial(ThemeHandler, directory=args.dir)
    server = QuietServer(("127.0.0.1", 0), handler)
    server.daemon_threads = True

    timer = threading.Timer(args.lifetime, lambda: os._exit(0))
    timer.daemon = True
    timer.start()

    print(server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    sys.exit(0)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""The loopback web server of the tests: serves a folder of files, answers a table of scripted
paths (the hostile answers among them), and logs every request, one line each, flushed at once.

    serve.py --root DIR --log FILE [--port-file FILE] [--routes FILE]

It binds 127.0.0.1 on a free port and writes "http://127.0.0.1:PORT" to --port-file (whole, via a
rename) and to standard output. --routes names a JSON object of extra fixed answers by path
(with the query), each {"status": 200, "type": "...", "body": "...", "headers": {...}}; another
test suite can so add its service answers without touching this file.

Scripted paths (the query gives the numbers):
    /status/N            status N with a short text body (404, 403, 429, 500...)
    /status/N/ANYTHING   the same for every path under it, so that SOFA_HOSTS can point a whole
                         service at a refusing server
    /empty               200 with an empty body
    /bytes/N             200 with N bytes streamed in 64 KiB pieces, never held whole
    /drip?every=S&bytes=N   200 announcing N bytes, then one byte each S seconds
    /cut?bytes=N&sent=M  200 announcing N bytes, sends M of them, then closes the connection
    /redirect?to=PATH    302 to PATH on this server
    /redirect-file       302 to a file: address
    /wrong-type          200 claiming application/json, with a PNG signature and binary bytes
    /text?body=B&type=T  200 with the body B (URL-decoded) and the content type T
Anything else is a file under --root (a folder or a missing file: 404).
"""
import argparse
import json
import os
import socket
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, unquote, urlsplit

PIECE = 65536


def pattern(n):
    """n bytes of a repeating, position-dependent pattern, so a shifted or cut copy shows."""
    unit = bytes(range(251))  # a prime length: pieces never line up with 64 KiB reads
    whole, rest = divmod(n, len(unit))
    return unit * whole + unit[:rest]


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "SofaTestServer/1"
    sys_version = ""

    def log_message(self, fmt, *args):  # the server's own log below replaces stderr lines
        pass

    def note(self, status, sent):
        with self.server.log_lock:
            self.server.log_file.write("%s %s %d %d\n" % (self.command, self.path, status, sent))
            self.server.log_file.flush()

    def head(self, status, length, ctype="application/octet-stream", extra=None):
        self.send_response(status)
        self.send_header("Content-Type", ctype)
        if length is not None:
            self.send_header("Content-Length", str(length))
        for k, v in (extra or {}).items():
            self.send_header(k, v)
        self.send_header("Connection", "close")
        self.end_headers()
        self.close_connection = True

    def answer(self, status, body, ctype="text/plain", extra=None):
        self.head(status, len(body), ctype, extra)
        if self.command != "HEAD":
            self.wfile.write(body)
        self.note(status, len(body))

    def stream(self, n):
        self.head(200, n)
        sent = 0
        try:
            unit = pattern(251 * (PIECE // 251))  # whole pattern periods, so pieces join seamlessly
            while sent < n:
                piece = unit[: min(len(unit), n - sent)]
                self.wfile.write(piece)
                sent += len(piece)
        except OSError:
            pass
        self.note(200, sent)

    def do_HEAD(self):
        self.do_GET()

    def do_GET(self):
        url = urlsplit(self.path)
        q = {k: v[0] for k, v in parse_qs(url.query, keep_blank_values=True).items()}
        path = unquote(url.path)
        routes = self.server.routes
        try:
            if self.path in routes or path in routes:
                r = routes.get(self.path) or routes[path]
                body = r.get("body", "")
                body = body.encode("utf-8") if isinstance(body, str) else bytes(body)
                return self.answer(int(r.get("status", 200)), body, r.get("type", "application/json"),
                                   r.get("headers"))
            if path.startswith("/status/"):
                status = int(path[len("/status/"):].split("/")[0])
                return self.answer(status, b"scripted status %d\n" % status)
            if path == "/empty":
                return self.answer(200, b"")
            if path.startswith("/bytes/"):
                return self.stream(int(path[len("/bytes/"):]))
            if path == "/drip":
                every, n = float(q.get("every", "20")), int(q.get("bytes", "100"))
                self.head(200, n)
                sent = 0
                try:
                    while sent < n:
                        self.wfile.write(b"x")
                        self.wfile.flush()
                        sent += 1
                        if sent < n:
                            time.sleep(every)
                except OSError:
                    pass
                return self.note(200, sent)
            if path == "/cut":
                n, m = int(q.get("bytes", "100000")), int(q.get("sent", "50000"))
                self.head(200, n)
                self.wfile.write(pattern(m))
                self.wfile.flush()
                self.connection.shutdown(socket.SHUT_RDWR)
                return self.note(200, m)
            if path == "/redirect":
                return self.answer(302, b"moved\n", extra={"Location": q.get("to", "/")})
            if path == "/redirect-file":
                return self.answer(302, b"moved\n", extra={"Location": "file:///C:/windows/win.ini"})
            if path == "/wrong-type":
                return self.answer(200, b"\x89PNG\r\n\x1a\n" + pattern(300), "application/json")
            if path == "/text":
                return self.answer(200, q.get("body", "").encode("utf-8"), q.get("type", "text/plain"))
            return self.serve_file(path)
        except (BrokenPipeError, ConnectionResetError):
            self.note(0, 0)

    def serve_file(self, path):
        root = self.server.root
        full = os.path.realpath(os.path.join(root, path.lstrip("/")))
        if not (full == root or full.startswith(root + os.sep)) or not os.path.isfile(full):
            return self.answer(404, b"not found\n")
        size = os.path.getsize(full)
        ctype = "application/json" if full.endswith(".json") else "application/octet-stream"
        self.head(200, size, ctype)
        sent = 0
        try:
            with open(full, "rb") as f:
                while True:
                    piece = f.read(PIECE)
                    if not piece:
                        break
                    self.wfile.write(piece)
                    sent += len(piece)
        except OSError:
            pass
        self.note(200, sent)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--root", required=True)
    ap.add_argument("--log", required=True)
    ap.add_argument("--port-file")
    ap.add_argument("--routes")
    a = ap.parse_args()
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    server.root = os.path.realpath(a.root)
    server.routes = {}
    if a.routes:
        with open(a.routes, encoding="utf-8") as f:
            server.routes = json.load(f)
    server.log_file = open(a.log, "a", buffering=1, encoding="utf-8")
    server.log_lock = threading.Lock()
    base = "http://127.0.0.1:%d" % server.server_address[1]
    if a.port_file:
        with open(a.port_file + ".part", "w") as f:
            f.write(base + "\n")
        os.replace(a.port_file + ".part", a.port_file)
    print(base, flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""A web server on 127.0.0.1 for the network load tests.

usage: loopback_server.py ROOT LOG PORTFILE

Serves the files of ROOT on a free port, whose number it writes to PORTFILE once it
listens. Every request is appended to LOG: a line "METHOD PATH", a line "H name: value"
per header, a line "B " and the body, then an empty line. Special paths:

  /slow/NAME?chunk=N&delay=MS  the file in pieces of N bytes, MS milliseconds apart
  /early/NAME                  the full length announced, half the file sent, then closed
  /redirect/CODE/NAME          status CODE (301, 302, 303, 307, 308) pointing at /NAME
  /loop                        a redirect to itself, for ever
  /silent                      never answers
  /endless                     bytes without end and without a length
  /echo                        "method=...&query=...&body=...&type=...&extra=..." of the request
"""
import os
import socketserver
import sys
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

ROOT, LOG, PORT_FILE = sys.argv[1], sys.argv[2], sys.argv[3]
log_lock = threading.Lock()


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def record(self, body):
        with log_lock, open(LOG, "a", encoding="latin-1") as log:
            log.write(f"{self.command} {self.path}\n")
            for name, value in self.headers.items():
                log.write(f"H {name}: {value}\n")
            log.write("B " + body.decode("latin-1") + "\n\n")

    def body(self):
        length = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(length) if length > 0 else b""

    def reply(self, status, data, headers=()):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def file(self, name):
        path = os.path.join(ROOT, name.lstrip("/"))
        if ".." in name.split("/") or not os.path.isfile(path):
            return None
        with open(path, "rb") as f:
            return f.read()

    def do_GET(self):
        self.handle_request(b"")

    def do_POST(self):
        self.handle_request(self.body())

    def handle_request(self, body):
        self.record(body)
        url = urllib.parse.urlsplit(self.path)
        path, query = url.path, urllib.parse.parse_qs(url.query)
        if path == "/silent":
            time.sleep(120)
            return
        if path == "/loop":
            self.reply(302, b"", [("Location", "/loop")])
            return
        if path.startswith("/redirect/"):
            _, _, code, name = path.split("/", 3)
            self.reply(int(code), b"", [("Location", "/" + name)])
            return
        if path == "/echo":
            fields = [("method", self.command), ("query", url.query), ("body", body.decode("latin-1")),
                      ("type", self.headers.get("Content-Type", "")), ("extra", self.headers.get("X-Extra", ""))]
            self.reply(200, urllib.parse.urlencode(fields).encode("latin-1"))
            return
        if path == "/endless":
            self.send_response(200)
            self.send_header("Connection", "close")
            self.end_headers()
            block = b"a=" + b"x" * 65534
            try:
                while True:
                    self.wfile.write(block)
            except OSError:
                pass
            self.close_connection = True
            return
        if path.startswith("/slow/"):
            data = self.file(path[len("/slow"):])
            if data is None:
                self.reply(404, b"missing")
                return
            chunk = int(query.get("chunk", ["100"])[0])
            delay = int(query.get("delay", ["50"])[0]) / 1000
            self.send_response(200)
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            for start in range(0, len(data), chunk):
                self.wfile.write(data[start:start + chunk])
                self.wfile.flush()
                time.sleep(delay)
            return
        if path.startswith("/early/"):
            data = self.file(path[len("/early"):])
            if data is None:
                self.reply(404, b"missing")
                return
            self.send_response(200)
            self.send_header("Content-Length", str(len(data)))
            self.send_header("Connection", "close")
            self.end_headers()
            self.wfile.write(data[: len(data) // 2])
            self.wfile.flush()
            self.close_connection = True
            return
        data = self.file(path)
        if data is None:
            self.reply(404, b"missing")
            return
        self.reply(200, data)


class Server(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True


server = Server(("127.0.0.1", 0), Handler)
with open(PORT_FILE + ".part", "w") as f:
    f.write(str(server.server_address[1]))
os.rename(PORT_FILE + ".part", PORT_FILE)
server.serve_forever()

#!/usr/bin/env python3
"""A tiny HTTP server for the component library's tests, on 127.0.0.1 only.

Usage: server.py REPLY_FILE LOG_FILE
Prints the port it listens on, then serves until killed. Every request is appended to LOG_FILE
as one JSON line {"method", "path", "query", "headers", "body"}; the answer comes from
REPLY_FILE, read afresh for each request: {"status": int, "body": str}. Ends by itself when
the process that started it is gone.
"""
import json
import os
import sys
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

reply_file, log_file = sys.argv[1], sys.argv[2]


class Handler(BaseHTTPRequestHandler):
    def handle_any(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length).decode("utf-8", "replace") if length else ""
        url = urllib.parse.urlsplit(self.path)
        entry = {
            "method": self.command,
            "path": url.path,
            "query": urllib.parse.parse_qs(url.query, keep_blank_values=True),
            "headers": {k: v for k, v in self.headers.items()},
            "body": body,
        }
        with open(log_file, "a", encoding="utf-8") as log:
            log.write(json.dumps(entry) + "\n")
        with open(reply_file, encoding="utf-8") as f:
            reply = json.load(f)
        data = reply.get("body", "").encode("utf-8")
        self.send_response(reply.get("status", 200))
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    do_GET = handle_any
    do_POST = handle_any

    def log_message(self, *args):
        pass


def watch_parent(parent):
    while os.getppid() == parent:
        time.sleep(0.5)
    os._exit(0)


threading.Thread(target=watch_parent, args=(os.getppid(),), daemon=True).start()
server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
print(server.server_address[1], flush=True)
server.serve_forever()

#!/usr/bin/env python3
"""Serves the web build (build-web/) to the browsers on this network, and prints the addresses.

  tools/web/serve.py [--port 8080] [--bind 0.0.0.0] [DIR]

Only the page's own files are served (abismo.html, .js, .wasm, .data and what the page loads
from the same folder), not the rest of the build tree; `/` is the game's page. A browser asks
again for nothing it has: the files change only when the game is rebuilt.
"""
import argparse
import functools
import http.server
import os
import socket
import sys
import urllib.parse

PAGE = "abismo.html"
TYPES = {".wasm": "application/wasm", ".data": "application/octet-stream",
         ".js": "text/javascript", ".mjs": "text/javascript", ".html": "text/html; charset=utf-8",
         ".css": "text/css", ".png": "image/png", ".svg": "image/svg+xml", ".ico": "image/x-icon",
         ".webmanifest": "application/manifest+json"}


class GameHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, **TYPES}

    def page_file(self):
        """True for the page's own files; `/` becomes the page."""
        # Decoded first: an escaped slash (%2f) must not reach into the build tree's folders.
        path = urllib.parse.unquote(self.path.split("?", 1)[0].split("#", 1)[0])
        if path == "/":
            self.path = "/" + PAGE
            return True
        return "/" not in path[1:] and "\\" not in path and os.path.splitext(path)[1] in TYPES

    def do_GET(self):
        if self.page_file():
            super().do_GET()
        else:
            self.send_error(404)  # only files beside the page

    def do_HEAD(self):
        if self.page_file():
            super().do_HEAD()
        else:
            self.send_error(404)

    def end_headers(self):
        self.send_header("Cache-Control", "no-cache")  # a rebuild is seen on reload
        super().end_headers()

    def log_message(self, fmt, *args):
        pass  # quiet: the terminal shows the addresses, not every request


def addresses(port):
    """The URLs a phone on the same network may use: this machine's non-loopback IPv4 addresses."""
    found = []
    try:
        with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
            s.connect(("192.0.2.1", 9))  # no packet is sent: this only picks the outgoing address
            found.append(s.getsockname()[0])
    except OSError:
        pass
    try:
        for info in socket.getaddrinfo(socket.gethostname(), None, socket.AF_INET):
            if info[4][0] not in found and not info[4][0].startswith("127."):
                found.append(info[4][0])
    except OSError:
        pass
    return [f"http://{a}:{port}/" for a in found]


def main():
    parser = argparse.ArgumentParser(description="Serve the web build on this network.")
    parser.add_argument("dir", nargs="?", default=os.path.join(os.path.dirname(__file__), "..", "..", "build-web"))
    parser.add_argument("--port", type=int, default=8080)
    parser.add_argument("--bind", default="0.0.0.0", help="address to listen on (default: every interface)")
    args = parser.parse_args()
    folder = os.path.abspath(args.dir)
    if not os.path.isfile(os.path.join(folder, PAGE)):
        sys.exit(f"serve: no {PAGE} in {folder} (scripts/web_build.sh builds it)")
    handler = functools.partial(GameHandler, directory=folder)
    server = http.server.ThreadingHTTPServer((args.bind, args.port), handler)
    port = server.server_address[1]
    print(f"abismo: serving {folder}", flush=True)
    print(f"abismo: on this machine  http://localhost:{port}/", flush=True)
    if args.bind in ("0.0.0.0", ""):
        for url in addresses(port):
            print(f"abismo: on this network  {url}", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()

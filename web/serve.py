#!/usr/bin/env python3
"""Serves the web page (build-web/site by default) on 127.0.0.1 for a local look.

Usage: web/serve.py [--port N] [FOLDER]   (port 8080 by default; 0 picks a free one)
Only this machine can reach it. Stop it with Ctrl-C.
"""
import argparse
import functools
import http.server
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

HASHED_NAME = re.compile(r"^/index\.[0-9a-f]{16}\.(js|wasm|data)$")  # as web/stamp-site.py names them


class SiteHandler(http.server.SimpleHTTPRequestHandler):
    # The browser compiles the game while it downloads only when it is served as WebAssembly.
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, ".wasm": "application/wasm",
                      ".webmanifest": "application/manifest+json"}

    def end_headers(self):
        # Every reload gets the page that was just built. The game's files are named after their content,
        # so the browser may keep them for good: the service worker's install then takes them from the
        # browser's cache instead of downloading them a second time.
        hashed = HASHED_NAME.match(self.path.split("?")[0])
        self.send_header("Cache-Control", "public, max-age=31536000, immutable" if hashed else "no-store")
        super().end_headers()

    def log_message(self, *args):
        pass


def make_server(folder, port=0):
    """A threaded server for `folder` on 127.0.0.1; its port is server.server_port."""
    handler = functools.partial(SiteHandler, directory=folder)
    return http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)


def main():
    parser = argparse.ArgumentParser(description="Serves the game's web page on 127.0.0.1.")
    parser.add_argument("--port", type=int, default=8080)
    parser.add_argument("folder", nargs="?", default=os.path.join(ROOT, "build-web", "site"))
    args = parser.parse_args()
    if not os.path.isfile(os.path.join(args.folder, "index.html")):
        sys.exit(f"web/serve.py: no index.html in {args.folder}: run make web-build first")
    server = make_server(args.folder, args.port)
    print(f"the game is at http://127.0.0.1:{server.server_port}/ (Ctrl-C stops)", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()

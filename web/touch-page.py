#!/usr/bin/env python3
"""Plays build-web/page/skyport.html in headless chromium with touches, as a phone would get them.

Each step waits, taps the canvas at a point given as fractions of its size, or saves a picture:
    web/touch-page.py wait:8 shot:menu.png tap:0.5,0.78 wait:5 shot:next.png hold:0.9,0.8,3
The page is served from a local port; the browser is driven over its debugging pipe (no extra modules).
The page's console lines go to standard output.
"""
import base64
import functools
import http.server
import json
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PAGE = os.path.join(ROOT, "build-web", "page")


def fail(message):
    print(f"web/touch-page.py: {message}", file=sys.stderr)
    sys.exit(1)


class Browser:
    def __init__(self, profile):
        to_browser_r, self.to_browser = os.pipe()
        self.from_browser, from_browser_w = os.pipe()
        args = ["chromium", "--headless=new", "--no-sandbox", "--use-angle=swiftshader",
                "--enable-unsafe-swiftshader", "--remote-debugging-pipe", f"--user-data-dir={profile}",
                "--window-size=1320,1000", "about:blank"]
        # The debugging pipe is the browser's file descriptors 3 (commands) and 4 (answers).
        def pipes():
            os.dup2(to_browser_r, 3)
            os.dup2(from_browser_w, 4)
        self.proc = subprocess.Popen(args, pass_fds=(3, 4), preexec_fn=pipes, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)
        os.close(to_browser_r)
        os.close(from_browser_w)
        self.next_id = 0
        self.buffer = b""
        self.console = []

    def _read_message(self):
        while b"\0" not in self.buffer:
            chunk = os.read(self.from_browser, 1 << 16)
            if not chunk:
                fail("the browser closed its debugging pipe")
            self.buffer += chunk
        message, self.buffer = self.buffer.split(b"\0", 1)
        return json.loads(message)

    def call(self, method, session=None, **params):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params}
        if session:
            message["sessionId"] = session
        os.write(self.to_browser, json.dumps(message).encode() + b"\0")
        while True:
            answer = self._read_message()
            if answer.get("method") == "Runtime.consoleAPICalled":
                line = " ".join(str(a.get("value", "")) for a in answer["params"]["args"])
                print(line, flush=True)
            if answer.get("id") == self.next_id:
                if "error" in answer:
                    fail(f"{method}: {answer['error']}")
                return answer.get("result", {})

    def close(self):
        self.proc.kill()
        self.proc.wait()


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def serve(directory):
    handler = functools.partial(QuietHandler, directory=directory)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def main(steps):
    if not os.path.isfile(os.path.join(PAGE, "skyport.html")):
        fail(f"no page in {PAGE}: run web/link-page.sh first")
    if not shutil.which("chromium"):
        fail("needs chromium (apt-get install chromium)")
    server = serve(PAGE)
    profile = tempfile.mkdtemp()
    browser = Browser(profile)
    try:
        target = browser.call("Target.createTarget", url="about:blank")["targetId"]
        session = browser.call("Target.attachToTarget", targetId=target, flatten=True)["sessionId"]
        browser.call("Runtime.enable", session)
        browser.call("Emulation.setTouchEmulationEnabled", session, enabled=True, maxTouchPoints=5)
        browser.call("Page.navigate", session, url=f"http://127.0.0.1:{server.server_port}/skyport.html")

        def canvas_box():
            js = "JSON.stringify(document.getElementById('canvas').getBoundingClientRect())"
            r = browser.call("Runtime.evaluate", session, expression=js, returnByValue=True)
            return json.loads(r["result"]["value"])

        def touch(kind, x, y):
            points = [{"x": x, "y": y, "id": 1}] if kind != "touchEnd" else []
            browser.call("Input.dispatchTouchEvent", session, type=kind, touchPoints=points)

        for step in steps:
            kind, _, arg = step.partition(":")
            if kind == "wait":
                # Answers to a cheap call keep the console lines flowing while the game runs.
                end = time.time() + float(arg)
                while time.time() < end:
                    browser.call("Runtime.evaluate", session, expression="0")
                    time.sleep(0.2)
            elif kind in ("tap", "hold"):
                fx, fy, *held = (float(v) for v in arg.split(","))
                box = canvas_box()
                x, y = box["left"] + fx * box["width"], box["top"] + fy * box["height"]
                touch("touchStart", x, y)
                time.sleep(held[0] if held else 0.3)
                touch("touchEnd", x, y)
            elif kind == "shot":
                data = browser.call("Page.captureScreenshot", session, format="png")["data"]
                with open(arg, "wb") as f:
                    f.write(base64.b64decode(data))
                print(f"picture: {arg}", flush=True)
            else:
                fail(f"unknown step '{step}' (wait:S, tap:FX,FY, hold:FX,FY,S, shot:FILE)")
    finally:
        browser.close()
        server.shutdown()
        shutil.rmtree(profile, ignore_errors=True)


if __name__ == "__main__":
    if len(sys.argv) < 2:
        fail("usage: web/touch-page.py STEP... (wait:S, tap:FX,FY, hold:FX,FY,S, shot:FILE)")
    main(sys.argv[1:])

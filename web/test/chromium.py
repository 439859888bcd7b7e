"""Starts Debian's chromium headless in its own process group with a throw-away profile, and ends it."""
import ctypes
import os
import shutil
import signal
import subprocess
import tempfile
import time

import devtools

INSECURE_HOST = "skyport.test"

# On Debian's chromium 156 the old headless mode is gone: --headless, --headless=new and --headless=old
# behave alike, each giving WebGL 2 on SwiftShader (ANGLE over Vulkan). So the plain flag.
FLAGS = ["--headless", "--no-sandbox", "--disable-gpu", "--enable-unsafe-swiftshader",
         "--disable-background-networking", "--disable-component-update", "--disable-sync", "--no-first-run",
         # A name for this machine that is not loopback to the browser: a page there is not a secure one
         # and gets no service worker, as on a phone reaching a computer on the local network.
         f"--host-resolver-rules=MAP {INSECURE_HOST} 127.0.0.1"]


def _own_group_dying_with_us():
    # Its own process group, so one kill ends the renderers and GPU process too; and the kernel ends the
    # browser should this test die without a word (SIGKILL), so no chromium outlives a CI run.
    os.setsid()
    PR_SET_PDEATHSIG = 1
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGKILL)


class Chromium:
    def __init__(self, timeout=20.0):
        self.profile = tempfile.mkdtemp(prefix="skyport-browser-test-")
        self.log = open(os.path.join(self.profile, "chromium.log"), "w+")
        self.proc = subprocess.Popen(
            ["chromium", *FLAGS, f"--user-data-dir={self.profile}", "--remote-debugging-port=0", "about:blank"],
            stdin=subprocess.DEVNULL, stdout=self.log, stderr=subprocess.STDOUT,
            preexec_fn=_own_group_dying_with_us)
        self.devtools = None
        try:
            port, path = devtools.read_active_port(self.profile, time.monotonic() + timeout)
            self.devtools = devtools.DevTools(port, path, timeout)
        except BaseException:
            self.close()
            raise

    def open_page(self):
        """A new tab, attached with a flat session; returns its target and session ids."""
        target = self.devtools.call("Target.createTarget", url="about:blank")["targetId"]
        session = self.devtools.call("Target.attachToTarget", targetId=target, flatten=True)["sessionId"]
        return target, session

    def log_tail(self, lines=20):
        try:
            self.log.flush()
            self.log.seek(0)
            return self.log.read().splitlines()[-lines:]
        except (OSError, ValueError):
            return []

    def close(self):
        if self.devtools:
            try:
                self.devtools.close()
            except OSError:
                pass
            self.devtools = None
        if self.proc.poll() is None:
            # The whole group: the browser's renderer, GPU and zygote processes too.
            try:
                os.killpg(self.proc.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        try:
            self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            pass
        self.log.close()
        shutil.rmtree(self.profile, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

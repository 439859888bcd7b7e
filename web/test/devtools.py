"""Drives chromium over its remote-debugging port: a small WebSocket client and a DevTools session on it.

Standard library only. Every wait has a deadline, so a silent browser fails a test instead of hanging it.
"""
import base64
import hashlib
import json
import os
import socket
import struct
import time

_GUID = b"258EAFA5-E914-47DA-95CA-C5AB0DC85B11"


class DevToolsError(Exception):
    pass


def _xor(data, mask):
    # By whole integers: byte by byte is slow for the large messages a page sends (screenshots).
    n = len(data)
    repeated = (mask * (n // 4 + 1))[:n]
    return (int.from_bytes(data, "little") ^ int.from_bytes(repeated, "little")).to_bytes(n, "little")


class WebSocket:
    """A client WebSocket (RFC 6455): masked frames out; text, binary, fragments, pings and closes in."""

    def __init__(self, host, port, path, timeout):
        self.sock = socket.create_connection((host, port), timeout=timeout)
        self.buffer = b""
        self.kind, self.parts = None, []
        key = base64.b64encode(os.urandom(16))
        request = (f"GET {path} HTTP/1.1\r\nHost: {host}:{port}\r\nUpgrade: websocket\r\n"
                   f"Connection: Upgrade\r\nSec-WebSocket-Key: {key.decode()}\r\n"
                   "Sec-WebSocket-Version: 13\r\n\r\n")
        self.sock.sendall(request.encode())
        deadline = time.monotonic() + timeout
        while b"\r\n\r\n" not in self.buffer:
            self._fill(deadline)
        head, self.buffer = self.buffer.split(b"\r\n\r\n", 1)
        lines = head.decode("latin-1").split("\r\n")
        if " 101 " not in lines[0] + " ":
            raise DevToolsError(f"WebSocket upgrade refused: {lines[0]}")
        headers = {k.strip().lower(): v.strip() for k, _, v in (l.partition(":") for l in lines[1:])}
        accept = base64.b64encode(hashlib.sha1(key + _GUID).digest()).decode()
        if headers.get("sec-websocket-accept") != accept:
            raise DevToolsError("WebSocket upgrade answered with a wrong accept key")

    def _fill(self, deadline):
        left = deadline - time.monotonic()
        if left <= 0:
            raise TimeoutError("no data from the browser in time")
        self.sock.settimeout(left)
        try:
            chunk = self.sock.recv(1 << 16)
        except socket.timeout:
            raise TimeoutError("no data from the browser in time") from None
        if not chunk:
            raise DevToolsError("the browser closed its debugging connection")
        self.buffer += chunk

    def _frame(self, deadline):
        """One whole frame, taken from the buffer only once all of it is there (a time-out loses nothing)."""
        while True:
            b = self.buffer
            if len(b) >= 2:
                n, at = b[1] & 0x7F, 2
                if n == 126 and len(b) >= 4:
                    n, at = struct.unpack(">H", b[2:4])[0], 4
                elif n == 127 and len(b) >= 10:
                    n, at = struct.unpack(">Q", b[2:10])[0], 10
                if n < 126 or at > 2:
                    masked = b[1] & 0x80
                    end = at + (4 if masked else 0) + n
                    if len(b) >= end:
                        payload = b[end - n:end]
                        if masked:
                            payload = _xor(payload, b[at:at + 4])
                        self.buffer = b[end:]
                        return b[0] & 0x80, b[0] & 0x0F, payload
            self._fill(deadline)

    def _send_frame(self, opcode, payload):
        head = bytes([0x80 | opcode])
        n = len(payload)
        if n < 126:
            head += bytes([0x80 | n])
        elif n < 1 << 16:
            head += bytes([0x80 | 126]) + struct.pack(">H", n)
        else:
            head += bytes([0x80 | 127]) + struct.pack(">Q", n)
        mask = os.urandom(4)
        # XOR by whole integers: byte by byte is slow for the large messages a page can send.
        self.sock.sendall(head + mask + _xor(payload, mask))

    def send_text(self, text):
        self._send_frame(0x1, text.encode())

    def receive(self, deadline):
        """The next whole text or binary message, fragments joined; None once the peer closed."""
        while True:
            fin, opcode, payload = self._frame(deadline)
            if opcode == 0x8:
                return None
            if opcode == 0x9:
                self._send_frame(0xA, payload)
                continue
            if opcode == 0xA:
                continue
            if opcode in (0x1, 0x2):
                self.kind, self.parts = opcode, [payload]
            elif opcode == 0x0:
                self.parts.append(payload)
            else:
                raise DevToolsError(f"unknown WebSocket opcode {opcode}")
            if fin:
                data, self.parts = b"".join(self.parts), []
                return data.decode() if self.kind == 0x1 else data

    def close(self):
        try:
            self._send_frame(0x8, b"")
        except OSError:
            pass
        self.sock.close()


class DevTools:
    """One connection to the browser; page calls go through a flat session id."""

    def __init__(self, port, browser_path, timeout=10.0):
        self.ws = WebSocket("127.0.0.1", port, browser_path, timeout)
        self.next_id = 0
        self.events = []
        self.console = []
        self.loads = 0  # documents that fired their load event

    def _note(self, message):
        method = message.get("method")
        params = message.get("params", {})
        if method == "Runtime.consoleAPICalled":
            text = " ".join(str(a.get("value", a.get("description", ""))) for a in params.get("args", []))
            self.console.append(f"console.{params.get('type')}: {text}")
        elif method == "Log.entryAdded":
            entry = params.get("entry", {})
            self.console.append(f"log.{entry.get('level')}: {entry.get('text')} {entry.get('url', '')}".rstrip())
        elif method == "Page.loadEventFired":
            self.loads += 1
        elif method == "Runtime.exceptionThrown":
            details = params.get("exceptionDetails", {})
            text = details.get("exception", {}).get("description") or details.get("text")
            self.console.append(f"exception: {text}")
        self.events.append(message)
        del self.events[:-200]

    def call(self, method, session=None, timeout=20.0, **params):
        self.next_id += 1
        wanted = self.next_id
        message = {"id": wanted, "method": method, "params": params}
        if session:
            message["sessionId"] = session
        self.ws.send_text(json.dumps(message))
        deadline = time.monotonic() + timeout
        while True:
            raw = self.ws.receive(deadline)
            if raw is None:
                raise DevToolsError(f"{method}: the browser closed the connection")
            answer = json.loads(raw)
            if answer.get("id") == wanted:
                if "error" in answer:
                    raise DevToolsError(f"{method}: {answer['error'].get('message')}")
                return answer.get("result", {})
            if "method" in answer:
                self._note(answer)

    def pump(self, seconds):
        """Takes in events for a while (console lines go on arriving while the game runs)."""
        deadline = time.monotonic() + seconds
        while True:
            try:
                raw = self.ws.receive(deadline)
            except TimeoutError:
                return
            if raw is None:
                raise DevToolsError("the browser closed the connection")
            message = json.loads(raw)
            if "method" in message:
                self._note(message)

    def close(self):
        self.ws.close()


def read_active_port(profile, deadline):
    """The port and browser path chromium wrote into its profile once its debugging port is open."""
    path = os.path.join(profile, "DevToolsActivePort")
    while time.monotonic() < deadline:
        try:
            with open(path) as f:
                lines = f.read().split("\n")
            if len(lines) >= 2 and lines[0].strip().isdigit() and lines[1].startswith("/"):
                return int(lines[0]), lines[1].strip()
        except FileNotFoundError:
            pass
        time.sleep(0.05)
    raise TimeoutError("chromium wrote no DevToolsActivePort in time")

#!/usr/bin/env python3
"""The debugging connection's WebSocket client against a local peer that sends what chromium rarely does:
fragmented messages with a ping between the fragments, 16- and 64-bit lengths, a frame split across
writes; and that unmasks what the client sends."""
import base64
import hashlib
import os
import socket
import struct
import sys
import threading
import time
import unittest

sys.dont_write_bytecode = True  # no __pycache__ beside the sources
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import devtools  # noqa: E402


def frame(opcode, payload, fin=True):
    n = len(payload)
    size = bytes([n]) if n < 126 else bytes([126]) + struct.pack(">H", n) if n < 65536 else bytes(
        [127]) + struct.pack(">Q", n)
    return bytes([(0x80 if fin else 0) | opcode]) + size + payload


def read_client_frame(conn):
    """One masked frame from the client: (opcode, unmasked payload)."""
    def take(n):
        data = b""
        while len(data) < n:
            data += conn.recv(n - len(data))
        return data
    b0, b1 = take(2)
    assert b1 & 0x80, "client frames must be masked"
    n = b1 & 0x7F
    if n == 126:
        n = struct.unpack(">H", take(2))[0]
    elif n == 127:
        n = struct.unpack(">Q", take(8))[0]
    mask = take(4)
    return b0 & 0x0F, bytes(c ^ mask[i % 4] for i, c in enumerate(take(n)))


class Peer:
    def __init__(self, script):
        self.listener = socket.create_server(("127.0.0.1", 0))
        self.port = self.listener.getsockname()[1]
        self.received = []
        self.thread = threading.Thread(target=self._serve, args=(script,), daemon=True)
        self.thread.start()

    def _serve(self, script):
        conn, _ = self.listener.accept()
        request = b""
        while b"\r\n\r\n" not in request:
            request += conn.recv(4096)
        key = [l.split(b":", 1)[1].strip() for l in request.split(b"\r\n") if l.lower().startswith(b"sec-websocket-key")][0]
        accept = base64.b64encode(hashlib.sha1(key + b"258EAFA5-E914-47DA-95CA-C5AB0DC85B11").digest())
        conn.sendall(b"HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                     b"Sec-WebSocket-Accept: " + accept + b"\r\n\r\n")
        script(conn, self.received)
        conn.close()


class WebSocketTest(unittest.TestCase):
    def test_messages_arrive_whole_and_client_frames_unmask(self):
        big = os.urandom(70000).hex().encode()  # 140000 bytes: a 64-bit length
        medium = b"m" * 300  # a 16-bit length

        def script(conn, received):
            received.append(read_client_frame(conn))
            received.append(read_client_frame(conn))
            conn.sendall(frame(0x1, b"hel", fin=False) + frame(0x9, b"are you there"))
            time.sleep(0.05)
            conn.sendall(frame(0x0, b"lo ", fin=False) + frame(0x0, b"world"))
            received.append(read_client_frame(conn))  # the pong
            whole = frame(0x1, big)
            conn.sendall(whole[:5])  # a frame split mid-header
            time.sleep(0.05)
            conn.sendall(whole[5:] + frame(0x1, medium) + frame(0x8, b""))

        peer = Peer(script)
        ws = devtools.WebSocket("127.0.0.1", peer.port, "/devtools/browser/x", timeout=5)
        ws.send_text("short")
        ws.send_text("é" * 40000)  # 80000 bytes out: the client's 64-bit length
        deadline = time.monotonic() + 5
        self.assertEqual(ws.receive(deadline), "hello world")
        self.assertEqual(ws.receive(deadline), big.decode())
        self.assertEqual(ws.receive(deadline), medium.decode())
        self.assertIsNone(ws.receive(deadline), "a close frame ends the stream")
        peer.thread.join(5)
        self.assertEqual(peer.received, [(0x1, b"short"), (0x1, ("é" * 40000).encode()), (0xA, b"are you there")])

    def test_a_silent_peer_times_out_and_loses_nothing(self):
        def script(conn, received):
            conn.sendall(frame(0x1, b"late")[:3])
            time.sleep(0.4)
            conn.sendall(frame(0x1, b"late")[3:])
            time.sleep(0.2)

        peer = Peer(script)
        ws = devtools.WebSocket("127.0.0.1", peer.port, "/", timeout=5)
        with self.assertRaises(TimeoutError):
            ws.receive(time.monotonic() + 0.1)
        self.assertEqual(ws.receive(time.monotonic() + 5), "late", "the part read before the time-out is kept")

    def test_a_wrong_accept_key_is_refused(self):
        listener = socket.create_server(("127.0.0.1", 0))

        def serve():
            conn, _ = listener.accept()
            conn.recv(4096)
            conn.sendall(b"HTTP/1.1 101 Switching Protocols\r\nSec-WebSocket-Accept: wrong\r\n\r\n")
            time.sleep(0.2)
            conn.close()

        threading.Thread(target=serve, daemon=True).start()
        with self.assertRaises(devtools.DevToolsError):
            devtools.WebSocket("127.0.0.1", listener.getsockname()[1], "/", timeout=5)


if __name__ == "__main__":
    unittest.main()

#!/usr/bin/env python3
"""What each page of a running program holds, as its engine counts it: the
JavaScript heap in use, the DOM's nodes, documents and listeners, the layout
objects. Reads it through the DevTools protocol of a program started with
QTWEBENGINE_REMOTE_DEBUGGING=127.0.0.1:PORT (a loopback address only).

Usage: bench/page_memory.py PORT [--gc] [--snapshot DIR]
  --gc        collects the garbage of each page before reading it, so that
              what is still held is told from what is waiting to be freed
  --snapshot  writes each page's heap snapshot to DIR (open two in a
              browser's DevTools, Memory tab, and compare them)
Prints one line a page. Needs nothing beyond Python's own library."""
import base64
import json
import os
import socket
import struct
import sys
import time
import urllib.request


class Socket:
    """The smallest WebSocket client the protocol needs: text frames out,
    whole messages in."""

    def __init__(self, url):
        host_port, path = url[len("ws://"):].split("/", 1)
        host, port = host_port.rsplit(":", 1)
        self.sock = socket.create_connection((host, int(port)), timeout=120)
        key = base64.b64encode(os.urandom(16)).decode()
        self.sock.sendall((f"GET /{path} HTTP/1.1\r\nHost: {host_port}\r\nUpgrade: websocket\r\n"
                           f"Connection: Upgrade\r\nSec-WebSocket-Key: {key}\r\n"
                           "Sec-WebSocket-Version: 13\r\n\r\n").encode())
        head = b""
        while b"\r\n\r\n" not in head:
            chunk = self.sock.recv(1)
            if not chunk:
                raise OSError("the page closed the connection")
            head += chunk
        if b" 101 " not in head.split(b"\r\n", 1)[0]:
            raise OSError(head.decode(errors="replace"))
        self.serial = 0

    def _read(self, n):
        data = b""
        while len(data) < n:
            chunk = self.sock.recv(n - len(data))
            if not chunk:
                raise OSError("the page closed the connection")
            data += chunk
        return data

    def send(self, text):
        payload = text.encode()
        mask = os.urandom(4)
        n = len(payload)
        if n < 126:
            head = struct.pack("!BB", 0x81, 0x80 | n)
        elif n < 1 << 16:
            head = struct.pack("!BBH", 0x81, 0x80 | 126, n)
        else:
            head = struct.pack("!BBQ", 0x81, 0x80 | 127, n)
        self.sock.sendall(head + mask + bytes(b ^ mask[i % 4] for i, b in enumerate(payload)))

    def receive(self):
        message = b""
        while True:
            first, second = self._read(2)
            n = second & 0x7F
            if n == 126:
                n = struct.unpack("!H", self._read(2))[0]
            elif n == 127:
                n = struct.unpack("!Q", self._read(8))[0]
            payload = self._read(n)
            if first & 0x0F in (0x9, 0xA):  # ping, pong
                continue
            message += payload
            if first & 0x80:
                return json.loads(message)

    def call(self, method, params=None, on_event=None):
        self.serial += 1
        self.send(json.dumps({"id": self.serial, "method": method, "params": params or {}}))
        while True:
            message = self.receive()
            if message.get("id") == self.serial:
                return message.get("result", {})
            if on_event:
                on_event(message)


def main():
    args = sys.argv[1:]
    if not args:
        raise SystemExit(__doc__)
    port = int(args[0])
    collect = "--gc" in args
    snapshots = args[args.index("--snapshot") + 1] if "--snapshot" in args else None
    with urllib.request.urlopen(f"http://127.0.0.1:{port}/json/list", timeout=30) as reply:
        targets = [t for t in json.load(reply) if t.get("type") == "page"]
    stamp = time.strftime("%H%M%S")
    for n, target in enumerate(targets):
        try:
            page = Socket(target["webSocketDebuggerUrl"])
        except (OSError, KeyError) as error:
            print(f"{target.get('url', '?')[:60]}: {error}")
            continue
        if collect:
            page.call("HeapProfiler.collectGarbage")
        page.call("Performance.enable")
        metrics = {m["name"]: m["value"] for m in page.call("Performance.getMetrics")["metrics"]}
        heap = page.call("Runtime.getHeapUsage")
        dom = page.call("Memory.getDOMCounters")
        print(f"page {n} {target.get('url', '')[:48]:48}  JS used {heap.get('usedSize', 0) / 2**20:6.1f} MiB "
              f"of {heap.get('totalSize', 0) / 2**20:6.1f}  nodes {dom.get('nodes', 0):6}  "
              f"documents {dom.get('documents', 0):3}  listeners {dom.get('jsEventListeners', 0):5}  "
              f"layout objects {int(metrics.get('LayoutObjects', 0)):6}  "
              f"frames {int(metrics.get('Frames', 0))}", flush=True)
        if snapshots:
            os.makedirs(snapshots, exist_ok=True)
            path = os.path.join(snapshots, f"{stamp}-page{n}.heapsnapshot")
            with open(path, "w") as out:
                def keep(message):
                    if message.get("method") == "HeapProfiler.addHeapSnapshotChunk":
                        out.write(message["params"]["chunk"])
                page.call("HeapProfiler.enable")
                page.call("HeapProfiler.takeHeapSnapshot", {"reportProgress": False}, keep)
            print(f"  heap snapshot: {path}")
        page.sock.close()


if __name__ == "__main__":
    main()

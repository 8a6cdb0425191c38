#!/usr/bin/python3
"""Writes the seed corpora of the fuzz targets from the built-in image: replies as the
finder reads them, requests as the simulated unit reads them, and answers as the HTTP
client reads their heads. The seeds are kept in
the repository; run this again only to change them.

usage: tests/fuzz/make-seeds.py
"""
import pathlib
import struct

here = pathlib.Path(__file__).resolve().parent
image = (here.parent.parent / "res/image/zel-k720t-1.30.bin").read_bytes()
PAYLOAD = 20480


def write(target, name, data):
    folder = here / "corpus" / target
    folder.mkdir(parents=True, exist_ok=True)
    (folder / name).write_bytes(data)


# Discovery: flags (4 bytes), version bound (2 bytes), the reply's source address and one
# interface's address and mask (4 bytes each), then the datagram.
def reply(tag=b"REPLY", revision=0x0100, unit=0x80, version=0x0130, tail=b"\0" * 6):
    return tag + struct.pack(">HBH", revision, unit, version) + tail


def search(flags, bound=0, source=0x0A4D0002, address=0x0A4D0001, mask=0xFFFFFF00):
    return struct.pack(">IHIII", flags, bound, source, address, mask)


write("discovery_reply", "base-unit", search(1) + reply())
write("discovery_reply", "child-unit", search(2) + reply(unit=0x81))
write("discovery_reply", "either-at-most", search(3 | 4, 0x0120) + reply(version=0x0110))
write("discovery_reply", "either-at-least", search(3 | 8, 0x0120) + reply(version=0x0110))
write("discovery_reply", "newer-revision", search(1) + reply(revision=0x0101))
write("discovery_reply", "wrong-type", search(1) + reply(unit=0x82))
write("discovery_reply", "wrong-tag", search(1) + reply(tag=b"REPLZ"))
write("discovery_reply", "short", search(1) + reply()[:15])
write("discovery_reply", "long", search(1) + reply() + b"\0")
write("discovery_reply", "off-subnet", search(1, source=0xC0A80002) + reply())
write("discovery_reply", "host-mask", search(1, source=0x0A4D0001, mask=0xFFFFFFFF) + reply())


# The unit: requests as one connection brings them.
def frame(block):
    payload = image[512 + block * PAYLOAD: 512 + (block + 1) * PAYLOAD]
    total = block
    for i in range(0, PAYLOAD, 2):
        total = (total + (payload[i] << 8 | payload[i + 1])) & 0xFFFF
    return bytes([0xAA, 0x99]) + struct.pack(">HH", block, total) + payload


def request(body, line=b"POST /update HTTP/1.0", headers=None):
    if headers is None:
        headers = [b"Host: 10.77.0.2", b"User-Agent: ZELUpdater",
                   b"Content-Type: application/octet-stream",
                   b"Content-Length: " + str(len(body)).encode()]
    return line + b"\r\n" + b"".join(h + b"\r\n" for h in headers) + b"\r\n" + body


write("unit_request", "block-0", request(frame(0)))
write("unit_request", "blocks-0-1-1", request(frame(0)) + request(frame(1)) + request(frame(1)))
write("unit_request", "block-2-out-of-order", request(frame(2)))
bad = bytearray(frame(0))
bad[5] ^= 1
write("unit_request", "bad-checksum", request(bytes(bad)))
write("unit_request", "mode-0", request(b"", headers=[
    b"Host: 10.77.0.2", b"User-Agent: ZELUpdater", b"Content-Type: application/octet-stream"]))
write("unit_request", "http-1.1", request(frame(0), line=b"POST /update HTTP/1.1"))
write("unit_request", "malformed-head", b"POST /update\r\nHost 10.77.0.2\r\n\r\n")
write("unit_request", "wild-length", request(b"", headers=[b"Content-Length: 99999999999"]))


# The client: a unit's answer, its head whole, cut or garbled.
write("answer_head", "whole", b"HTTP/1.0 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n")
write("answer_head", "no-reason", b"HTTP/1.0 404\r\n\r\n")
write("answer_head", "bare-line-feeds", b"HTTP/1.0 500 Internal Server Error\n\n")
write("answer_head", "interim-then-final",
      b"HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 204 No Content\r\n\r\n")
write("answer_head", "status-line-only", b"HTTP/1.0 200 OK\r\n")
write("answer_head", "cut-in-a-header", b"HTTP/1.0 200 OK\r\nContent-Le")
write("answer_head", "garbled", b"HTTP/x.x 200 OK\r\nContent-Length: 0\r\n\r\n")
write("answer_head", "no-http", b"ZEL UNIT READY\r\n\r\n")

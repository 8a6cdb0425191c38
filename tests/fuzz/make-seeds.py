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


# The update history: the size of the pieces it is read in and the longest line read (in
# 16 bytes), then the file's text, as the programs write it and as it may be damaged.
def history(text, piece=255, longest=255):
    return bytes([piece - 1, longest]) + text


START = (b'{"id":"6f1c2d3e-0000-4000-8000-000000000001","address":"10.77.0.2",'
         b'"front_end":"terminal","image_version":"Ver.1.30","process":{"boot":'
         b'"0b5e0c1d-1111-4222-8333-444455556666","pid":4242,"start":123456},'
         b'"started":"2025-05-01T10:00:03.250Z","unit_type":128,"version_before":"Ver.1.20"}\n')
END = (b'{"id":"6f1c2d3e-0000-4000-8000-000000000001","blocks_accepted":32,'
       b'"duration_ms":412,"ended":"2025-05-01T10:00:03.662Z","outcome":"done","status":200}\n')
CHECK = (b'{"id":"6f1c2d3e-0000-4000-8000-000000000001","verify":"not_verified",'
         b'"verify_note":"\xe4\xb8\x80\xe5\xba\xa6","verify_version":"Ver.1.20"}\n')
FAILED = (b'{"id":"b2","ended":"2025-05-02T10:00:04Z","outcome":"failed","blocks_accepted":7,'
          b'"status":0,"error":"Connection refused"}\n')

write("history_lines", "whole-attempt", history(START + END + CHECK))
write("history_lines", "cut", history(START))
write("history_lines", "end-cut-short", history(START + END[:60]))
write("history_lines", "end-cut-in-its-id", history(START + END[:20] + b"\n" + FAILED))
write("history_lines", "rewritten", history(
    START[:-2] + b',"blocks_accepted":5,"outcome":"refused","status":404,"part_lost":true}\n'))
write("history_lines", "damaged-lines", history(
    b"not json\n[1,2]\n{}\n" + b'{"id":"x","outcome":"exploded"}\n' +
    b'{"id":"x","process":{"pid":1e300,"start":1e300,"boot":"b"}}\n' +
    b'{"id":"y","duration_ms":-1,"unit_type":256}\n\n   \n' + FAILED))
write("history_lines", "long-line", history(START + b"x" * 600 + b"\n" + END, piece=7, longest=8))
write("history_lines", "in-small-pieces", history(START + END, piece=1))
# A local time late on 9999-12-31 is in the year 10000 in UTC, which cannot be written back.
write("history_lines", "times-at-the-edges", history(
    b'{"id":"a","started":"2025-05-01T10:00:03.250+14:00"}\n'
    b'{"id":"b","started":"9999-12-31T23:59:59.999-10:00"}\n'
    b'{"id":"c","ended":"0001-01-01T00:00:00Z"}\n'
    b'{"id":"d","verify_note":"\\ud800","address":"\\udc00x"}\n'))


# The neighbour table: 0 and the text of /proc/net/arp, or 1, the dump's sequence number and
# a buffer of its answer (little-endian, as this machine's kernel writes it).
ARP = (b"IP address       HW type     Flags       HW address            Mask     Device\n"
       b"10.77.0.2        0x1         0x2         02:00:00:00:00:02     *        ztbr0\n"
       b"10.77.0.9        0x1         0x0         00:00:00:00:00:00     *        ztbr0\n"
       b"10.77.0.3        0x1         0x6         02:00:00:00:00:03     *        ztbr0\n")


def netlink(kind, seq, body):
    return struct.pack("<IHHII", 16 + len(body), kind, 2, seq, 0) + body + b"\0" * (-len(body) % 4)


def attribute(kind, data):
    return struct.pack("<HH", 4 + len(data), kind) + data + b"\0" * (-len(data) % 4)


def neighbour(seq, address, state=0x02, family=2, updated=100):
    body = struct.pack("<BBHiHBB", family, 0, 0, 3, state, 0, 1)
    body += attribute(1, bytes(address)) + attribute(3, struct.pack("<IIII", 0, 0, updated, 1))
    return netlink(28, seq, body)


def dump(seq, *messages):
    return bytes([1]) + struct.pack("<I", seq) + b"".join(messages)


write("neighbour_table", "arp", b"\0" + ARP)
write("neighbour_table", "arp-heading-only", b"\0" + ARP.split(b"\n")[0])
write("neighbour_table", "dump-done", dump(1, neighbour(1, [10, 77, 0, 2]),
                                           neighbour(1, [10, 77, 0, 3], updated=5),
                                           neighbour(1, [10, 77, 0, 9], state=0x20),
                                           netlink(3, 1, struct.pack("<i", 0))))
write("neighbour_table", "dump-more", dump(1, neighbour(1, [10, 77, 0, 2]),
                                           neighbour(2, [10, 77, 0, 4])))
write("neighbour_table", "dump-error", dump(1, netlink(2, 1, struct.pack("<i", -1) + b"\0" * 16)))
write("neighbour_table", "dump-ipv6", dump(1, neighbour(1, [0xfe, 0x80] + [0] * 14, family=10)))


# /proc/net/udp: the port looked for (big-endian), then the table's text.
UDP = (b"   sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid"
       b"  timeout inode ref pointer drops\n"
       b"  123: 00000000:2F48 00000000:0000 07 00000000:00000000 00:00000000 00000000  1000"
       b"        0 45678 2 0000000000000000 0\n"
       b"  124: 0100007F:0035 00000000:0000 07 00000000:00000000 00:00000000 00000000   101"
       b"        0 1234 2 0000000000000000 0\n")
UDP6 = (b"  sl  local_address                         remote_address                        st"
        b" tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode ref pointer drops\n"
        b"  200: 00000000000000000000000000000000:2F48 00000000000000000000000000000000:0000 07"
        b" 00000000:00000000 00:00000000 00000000     0        0 98765 2 0000000000000000 0\n")
write("udp_table", "udp", struct.pack(">H", 12104) + UDP)
write("udp_table", "udp6", struct.pack(">H", 12104) + UDP6)
write("udp_table", "other-port", struct.pack(">H", 53) + UDP)
write("udp_table", "short-lines", struct.pack(">H", 12104) + UDP.split(b"\n")[0] + b"\n 1: 2F48\n")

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

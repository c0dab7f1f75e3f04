#!/usr/bin/env python3
"""Reference outputs from Python's own codecs for the corpus in the folder given.

For each in_<k>.bin it writes the Base64 (76-column CR LF lines), hex, URL and
quoted-printable encodings, and decodes the files ours_<codec>_<k>.txt."""
import base64
import binascii
import os
import quopri
import sys
import urllib.parse

folder = sys.argv[1]


def read(name):
    with open(os.path.join(folder, name), "rb") as f:
        return f.read()


def write(name, data):
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


for name in sorted(os.listdir(folder)):
    if not name.startswith("in_"):
        continue
    k = name[3:-4]
    data = read(name)
    flat = base64.b64encode(data)
    write(f"py_b64_{k}.txt", b"\r\n".join(flat[i:i + 76] for i in range(0, len(flat), 76)))
    write(f"py_hex_{k}.txt", binascii.hexlify(data).upper())
    write(f"py_url_{k}.txt", urllib.parse.quote_from_bytes(data, safe="").encode())
    write(f"py_qp_{k}.txt", quopri.encodestring(data))
    write(f"pydec_b64_{k}.bin", base64.b64decode(read(f"ours_b64_{k}.txt").replace(b"\r\n", b""), validate=True))
    write(f"pydec_hex_{k}.bin", binascii.unhexlify(read(f"ours_hex_{k}.txt")))
    write(f"pydec_url_{k}.bin", urllib.parse.unquote_to_bytes(read(f"ours_url_{k}.txt")))
    write(f"pydec_qp_{k}.bin", quopri.decodestring(read(f"ours_qp_{k}.txt")))

#!/usr/bin/env python3
"""The platform API's scrambled payload, written apart from the C++ codec.

usage: platform_codec_vector.py ALPHABET scramble JSON_FILE  -> the scrambled text (before gzip)
       platform_codec_vector.py ALPHABET encode JSON_FILE    -> the gzipped body
       platform_codec_vector.py ALPHABET decode BODY_FILE    -> the JSON text of a body

The JSON text is taken byte for byte; Base64 is cut into 64-character lines
joined by CR LF; each character is added to the alphabet character at its
position (the alphabet repeating); the sums are joined by "_" inside "x...y".
"""

import base64
import gzip
import sys


def scramble(alphabet, json_bytes):
    plain = base64.b64encode(json_bytes).decode("ascii")
    lines = "\r\n".join(plain[i : i + 64] for i in range(0, len(plain), 64))
    sums = [str(ord(c) + ord(alphabet[i % len(alphabet)])) for i, c in enumerate(lines)]
    return "x" + "_".join(sums) + "y"


def unscramble(alphabet, text):
    if not (text.startswith("x") and text.endswith("y")):
        raise ValueError("no frame")
    parts = text[1:-1].split("_")
    lines = "".join(chr(int(p) - ord(alphabet[i % len(alphabet)])) for i, p in enumerate(parts))
    return base64.b64decode(lines.replace("\r\n", ""), validate=True)


def main():
    alphabet, mode, path = sys.argv[1], sys.argv[2], sys.argv[3]
    with open(path, "rb") as source:
        data = source.read()
    out = sys.stdout.buffer
    if mode == "scramble":
        out.write(scramble(alphabet, data).encode("ascii"))
    elif mode == "encode":
        out.write(gzip.compress(scramble(alphabet, data).encode("ascii"), mtime=0))
    elif mode == "decode":
        out.write(unscramble(alphabet, gzip.decompress(data).decode("ascii")))
    else:
        sys.exit("unknown mode " + mode)


if __name__ == "__main__":
    main()

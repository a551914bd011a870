#!/usr/bin/env python3
# Reads the version resource of a PE file the way Explorer's Details tab does: the fixed file
# version numbers and the StringFileInfo values. Prints "key=value" lines; exit 1 when none.
import struct
import sys


def rva_to_offset(sections, rva):
    for va, size, raw in sections:
        if va <= rva < va + size:
            return rva - va + raw
    raise ValueError("address outside the sections")


def find_version_data(data):
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        raise ValueError("not a PE file")
    nsec = struct.unpack_from("<H", data, pe + 6)[0]
    opt_size = struct.unpack_from("<H", data, pe + 20)[0]
    opt = pe + 24
    magic = struct.unpack_from("<H", data, opt)[0]
    dirs = opt + (112 if magic == 0x20B else 96)
    rsrc_rva = struct.unpack_from("<I", data, dirs + 2 * 8)[0]
    sec = opt + opt_size
    sections = []
    for i in range(nsec):
        vsize, va, rawsize, raw = struct.unpack_from("<IIII", data, sec + i * 40 + 8)
        sections.append((va, max(vsize, rawsize), raw))
    base = rva_to_offset(sections, rsrc_rva)

    def entries(off):
        named, ids = struct.unpack_from("<HH", data, base + off + 12)
        for i in range(named + ids):
            name, target = struct.unpack_from("<II", data, base + off + 16 + i * 8)
            yield name, target

    for type_id, t in entries(0):
        if type_id != 16 or not t & 0x80000000:  # RT_VERSION
            continue
        for _, n in entries(t & 0x7FFFFFFF):
            for _, leaf in entries(n & 0x7FFFFFFF):
                rva, size = struct.unpack_from("<II", data, base + leaf)
                off = rva_to_offset(sections, rva)
                return data[off:off + size]
    raise ValueError("no version resource")


def parse(block, out):
    length, value_len, kind = struct.unpack_from("<HHH", block, 0)
    end = block.find(b"\0\0", 6)
    while (end - 6) % 2:
        end = block.find(b"\0\0", end + 1)
    key = block[6:end].decode("utf-16-le")
    pos = (end + 2 + 3) & ~3
    if key == "VS_VERSION_INFO" and value_len >= 52:
        sig, _, ms, ls, pms, pls = struct.unpack_from("<IIIIII", block, pos)
        if sig == 0xFEEF04BD:
            out.append(("fixed.FileVersion", "%d.%d.%d.%d" % (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)))
            out.append(("fixed.ProductVersion", "%d.%d.%d.%d" % (pms >> 16, pms & 0xFFFF, pls >> 16, pls & 0xFFFF)))
    if kind == 1 and value_len and key not in ("VS_VERSION_INFO",):
        out.append((key, block[pos:pos + value_len * 2].decode("utf-16-le").rstrip("\0")))
        return
    if kind == 0 and key not in ("VS_VERSION_INFO",) and value_len:
        return
    pos = (pos + (value_len if kind == 0 else value_len * 2) + 3) & ~3
    while pos < length:
        child_len = struct.unpack_from("<H", block, pos)[0]
        if child_len == 0:
            break
        parse(block[pos:pos + child_len], out)
        pos = (pos + child_len + 3) & ~3


def main():
    data = open(sys.argv[1], "rb").read()
    out = []
    parse(find_version_data(data), out)
    for k, v in out:
        print("%s=%s" % (k, v))
    return 0 if out else 1


if __name__ == "__main__":
    sys.exit(main())

"""Generates the firmware images (Motorola S2 records) of both products for
the three hardware generations, the flash zone lists, the encoded copies the
program can embed as fall-back resources, and, for tests, images of an older,
an equal (other build date) and a newer version.

An image is small: a code area at the start of each zone, the 38-byte
identification at 00FFE000 and a reset vector at the end of the last zone;
everything else stays erased (0xFF), which the update skips.
"""

import hashlib
import os

from kvrdata import (PRODUCTS, GENERATIONS, CURRENT_VERSION, ROOT, ident, write_lines)

ID_ADDRESS = 0xFFE000
ZONES = {
    0: [(0xFC0000, 0xFFFFFF)],                        # Flash.ini: MKA
    1: [(0xF80000, 0xF9FFFF), (0xFC0000, 0xFFFFFF)],  # Flash_MKB.ini: MKB and MKC
}
ZONES[2] = ZONES[1]
RESOURCE_IDS = {'obd': (101, 102, 106), 'vrx': (103, 104, 105)}

TEST_VERSIONS = {
    'older': (0x05, 0x60, 0x10, 0x10, 0x14),   # 05.60 of 10/10/2014
    'equal': (0x05, 0x71, 0x04, 0x04, 0x15),   # 05.71 built 04/04/2015
    'newer': (0x05, 0x80, 0x01, 0x06, 0x16),   # 05.80 of 01/06/2016
}


def zone_lines(gen):
    return ['H%08X H%08X' % z for z in ZONES[gen]]


def check_zones():
    for gen, zones in ZONES.items():
        span = zones[-1][1] - zones[0][0] + 1
        assert span % 128 == 0
        assert any(a <= ID_ADDRESS <= b for a, b in zones)


def s_record(kind, address, data, addr_len):
    body = bytes([len(data) + addr_len + 1]) + address.to_bytes(addr_len, 'big') + bytes(data)
    chk = (~sum(body)) & 0xFF
    return kind + body.hex().upper() + '%02X' % chk


def image_bytes(product, gen, version):
    """address -> bytes of the image's non-erased regions."""
    seed = ('%s %d %02X%02X%02X%02X%02X' % ((product, gen) + tuple(version))).encode()
    regions = []
    for k, (start, _end) in enumerate(ZONES[gen]):
        code = b''
        block = seed + bytes([k])
        while len(code) < 1024:
            block = hashlib.sha256(block).digest()
            code += block
        regions.append((start, code[:1024]))
    regions.append((ID_ADDRESS, ident(product, gen, version)))
    last_end = ZONES[gen][-1][1]
    regions.append((last_end - 3, bytes([0x00, ZONES[gen][0][0] >> 16 & 0xFF, 0x00, 0x00])))
    return regions


def frh_lines(product, gen, version):
    lines = [s_record('S0', 0, ('%s %s' % (PRODUCTS[product]['family'], GENERATIONS[gen])).encode(), 2)]
    lines += ['[AdrFrmwarEcu]', '%08X' % ID_ADDRESS]
    count = 0
    for address, data in image_bytes(product, gen, version):
        for off in range(0, len(data), 32):
            lines.append(s_record('S2', address + off, data[off:off + 32], 3))
            count += 1
    lines.append(s_record('S8', ZONES[gen][0][0], b'', 3))
    return lines


def encode_line(text):
    groups = ''.join('%04d' % (2 * b) for b in text.encode('cp1252'))
    return groups[::-1]


def write_raw(path, lines):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'wb') as f:
        f.write(('\r\n'.join(lines) + '\r\n').encode('cp1252'))


def main():
    check_zones()
    write_lines('bin/Flash.ini', zone_lines(0))
    write_lines('bin/Flash_MKB.ini', zone_lines(1))
    for product, p in PRODUCTS.items():
        for gen in range(3):
            lines = frh_lines(product, gen, CURRENT_VERSION)
            write_lines('bin/' + p['fw'][gen], lines)
            # The same image, every line in the encoded form, as the program
            # embeds it (resource type "FW").
            res = os.path.join(ROOT, 'scripts', 'data', 'resources', 'FW_%d' % RESOURCE_IDS[product][gen])
            write_raw(res, [encode_line(line) for line in lines])
    for name, version in TEST_VERSIONS.items():
        for gen in range(3):
            path = os.path.join(ROOT, 'tests', 'data', 'firmware', '%s_%s.frh' % (GENERATIONS[gen], name))
            write_raw(path, frh_lines('obd', gen, version))


if __name__ == '__main__':
    main()

"""Shared definitions of the product data set: block layouts, identifications,
frame helpers and the one way every text file is written (Windows-1252, CR LF).

Every generator in this folder imports this module, so the block-definition
files, the templates, the firmware images and the dictionaries are built from
one source and cannot drift apart.
"""

import os

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), '..', '..'))
DATA = os.path.join(ROOT, 'data')


def path(*parts):
    p = os.path.join(DATA, *parts)
    os.makedirs(os.path.dirname(p), exist_ok=True)
    return p


def write_lines(rel, lines, final_newline=True):
    """Writes a product text file: 8-bit Windows-1252, every line ended by CR LF."""
    text = '\r\n'.join(lines)
    if final_newline:
        text += '\r\n'
    with open(path(*rel.split('/')), 'wb') as f:
        f.write(text.encode('cp1252'))


def write_bytes(rel, data):
    with open(path(*rel.split('/')), 'wb') as f:
        f.write(data)


def xor(bs):
    x = 0
    for b in bs:
        x ^= b
    return x


def hexs(bs):
    return ''.join('%02X' % b for b in bs)


def request(cmd, payload=b''):
    body = bytes([0x41, 0x02, len(payload) + 3, cmd]) + bytes(payload)
    return body + bytes([xor(body)])


def answer(cmd, data, status=0):
    body = bytes([0x42, 0x01, len(data) + 4, cmd, status]) + bytes(data)
    return body + bytes([xor(body)])


# ---------------------------------------------------------------------------
# Identification (38 data bytes of the 0x21 answer, firmware images, settings)
#
# chars 1..6: BCD major, minor, day, month, 0x20, year low; char 7 a blank;
# then "FAMILY PRODUCT GENERATION" padded with blanks.  The year-high byte 0x20
# is itself a blank, so the family word is the third blank-separated word of
# the data (feature keys), and PRODUCT/GENERATION are fields 1 and 2 after the
# frame's 12th character (bridge) and words 3 and 4 after its 10th (main window).

PRODUCTS = {
    'obd': {'family': 'KVRQ', 'product': 'QN', 'settings': 'SetObd.ini',
            'ext': 'xqn', 'other_ext': 'xvx', 'fw': ['KvrQuillon_Mka.frh', 'KvrQuillon_Mkb.frh', 'KvrQuillon_MKC.frh'],
            'config': 'ConfigScObd.ini', 'dict': 'dqn.diz', 'tun': 'QUILTun.Txt', 'osci': 'OsciSetQN.ini'},
    'vrx': {'family': 'KVRV', 'product': 'VR', 'settings': 'SetVrx.ini',
            'ext': 'xvx', 'other_ext': 'xqn', 'fw': ['KvrVantry_Mka.frh', 'KvrVantry_Mkb.frh', 'KvrVantry_MKC.frh'],
            'config': 'ConfigVantry.ini', 'dict': 'dvr.diz', 'tun': 'VtryTun.Txt', 'osci': 'OsciSetVR.ini'},
}
GENERATIONS = ['MKA', 'MKB', 'MKC']

# The firmware the data set ships and the simulated ECU presents by default.
CURRENT_VERSION = (0x05, 0x71, 0x03, 0x03, 0x15)   # 05.71 of 03/03/2015
TESTER_VERSION = (0x04, 0x50, 0x01, 0x06, 0x12)    # scan tool since 04.50 of 01/06/2012
CANC_ERR_SEL_VERSION = (0x05, 0x10, 0x01, 0x03, 0x13)  # selective clearing since 05.10 of 01/03/2013


def ident(product, gen, version=CURRENT_VERSION):
    p = PRODUCTS[product]
    major, minor, day, month, year = version
    head = bytes([major, minor, day, month, 0x20, year, 0x20])
    for b in (major, minor, day, month, year):
        assert b != 0x20, 'a 0x20 in the version would split the words'
    text = '%s %s %s ' % (p['family'], p['product'], GENERATIONS[gen])
    data = head + text.encode('ascii')
    data += b' ' * (38 - len(data))
    assert len(data) == 38
    return data


def ident_frame(product, gen, version=CURRENT_VERSION):
    return answer(0x21, ident(product, gen, version))


BOOT_IDENTITIES = [bytes([0x42, 0x01, 0x04, 0x21, s]) for s in (0, 1, 2)]
BOOT_IDENTITIES = [b + bytes([xor(b)]) for b in BOOT_IDENTITIES]


# ---------------------------------------------------------------------------
# Block table.  Each block: (name, read command, write command or None,
# layout as a list of (TYPE, POS, MULT)).  Values are listed in byte order
# and packed from position 6 wherever the block is written or rebuilt.

SIZES = {'UB': 1, 'SB': 1, 'UW': 2, 'SW': 2, 'SL': 4}


def run(typ, first_pos, count, mult=1):
    return [(typ, first_pos + i * SIZES[typ], mult) for i in range(count)]


def alt(t1, t2, first_pos, pairs, m1=1, m2=1):
    out = []
    pos = first_pos
    for _ in range(pairs):
        out.append((t1, pos, m1))
        pos += SIZES[t1]
        out.append((t2, pos, m2))
        pos += SIZES[t2]
    return out


def packed(items):
    """Items given as (TYPE, MULT) are laid out one after the other from 6."""
    out = []
    pos = 6
    for typ, mult in items:
        out.append((typ, pos, mult))
        pos += SIZES[typ]
    return out


def _b(typ, n=1, mult=1):
    return [(typ, mult)] * n


BLOCKS = []


def _add(name, rd, wr, layout, cyclic_period=50):
    BLOCKS.append({'name': name, 'read': rd, 'write': wr, 'layout': layout, 'period': cyclic_period})


# 0 identification: only the offline loader decodes it; the data is kept whole.
_add('Identificazione', 0x21, None, [('UB', 6, 1)])
# 1 live data: 95 data bytes, fixed by the log prefix 4201630C.
_add('Dati Live', 0x0C, None,
     run('UW', 6, 32) +
     [('UW', 70, 1), ('UW', 72, 1), ('UW', 74, 1), ('UW', 76, 1), ('UW', 78, 1),
      ('UB', 80, 1), ('UB', 81, 1), ('UB', 82, 1), ('UW', 83, 1), ('UW', 85, 1),
      ('SB', 87, 1), ('SB', 88, 1), ('UB', 89, 1), ('UB', 90, 1), ('UB', 91, 1), ('UB', 92, 1),
      ('UW', 93, 1), ('UW', 95, 1), ('UB', 97, 1), ('UB', 98, 1), ('UB', 99, 1), ('UB', 100, 1)])
# 2 settings, flags, counters: 17 data bytes.
_add('Impostazioni', 0x0D, 0x10, packed(
    _b('UB', 3) + _b('UW', 2) + _b('UB') + _b('SW') + _b('UW') + _b('UB') + _b('UW') + _b('UB', 2)))
# 3 main configuration: 75 data bytes.
_add('Configurazione', 0x0E, 0x11, packed(
    _b('UB', 3) + _b('UW') + _b('UB') + _b('UW', 4) + _b('UB', 8) + _b('SB', 8) + _b('UB', 2) +
    _b('UW', 6) + _b('UB') + _b('UW', 2) + [('UW', 8), ('UW', 25)] + _b('UB') + _b('UW', 3) +
    _b('UB', 10) + _b('UB', 5)))
# 4 ECU errors: 32 first states, 32 second states.
_add('Errori Ecu', 0x1A, None, run('UB', 6, 64))
# 5 production data: 8 words.
_add('Dati Collaudo', 0x2B, 0x2C, run('UW', 6, 8))
# 6 changeover delay by temperature: temperature (signed) and delay (x100 ms).
_add('Ritardo Commutazione', 0x3C, 0x3D, alt('SW', 'UW', 6, 8, 1, 100))
# 7, 8 temperature compensations.
_add('Comp Temp Riduttore', 0x36, 0x39, run('SB', 6, 30) + [('UB', 36, 1), ('UB', 37, 1)])
_add('Comp Temp Gas', 0x37, 0x3A, run('SB', 6, 30) + [('UB', 36, 1), ('UB', 37, 1)])
# 9 gas-pressure compensation.
_add('Comp Pressione Gas', 0x38, 0x3B, alt('UW', 'SW', 6, 15) + [('UW', 66, 1), ('UW', 68, 1)])
# 10 freeze frame: nothing reads its values; sixteen bytes copied from block 1.
_add('Freeze Frame', 0x3E, None, run('UB', 6, 16))
# 11 lambda emulation.
_add('Emulazione Lambda', 0x41, 0x42, packed(
    _b('UW', 12) + _b('UW', 4) + _b('UB', 48) + _b('UW') + _b('UB', 4) + _b('UB', 2)))
# 12 OBD data: 88 one-byte values, value 18 signed.
_add('Dati OBD', 0x44, 0x45, [('SB' if k == 18 else 'UB', 6 + k, 1) for k in range(88)], 300)
# 13 acceleration lean/rich.
_add('Comp Smagrimento', 0x5D, 0x5E, alt('UW', 'SW', 6, 15) + [('UW', 66, 1), ('UW', 68, 1)])
# 14 OBD adaptation parameters.
_add('Dati OBD 2', 0x62, 0x63, packed(_b('UB', 2) + _b('UW', 3) + _b('UB', 25) + _b('UB', 15)))
# 15 line offset, MultiAir, service and per-fault flags, sequence.
_add('Configurazione 6', 0x6E, 0x6F, packed(
    _b('UW', 3) + _b('SW') + _b('UB') + _b('UW') + _b('UB', 8) + _b('UB') + _b('UB', 32) + _b('UB') +
    _b('UB', 12) + _b('UB', 10) + _b('UB', 3) + _b('UW', 3) + _b('UB') + _b('UB') + _b('UB', 8) + _b('UW', 2)))
# 16 MultiAir compensation.
_add('Comp MultiAir', 0x76, 0x77, alt('UW', 'SW', 6, 15) + [('UW', 66, 1), ('UW', 68, 1)])
# 17 installer data archive.
_add('Dati Installatore', 0x51, 0x52, run('UB', 6, 120))
# 18 scan-tool live data.
_add('Tester Dati', 0x90, None, run('UB', 6, 67), 300)
# 19 PID selection, bitmaps, targets.
_add('Tester Selezione PID', 0x92, 0x93, run('UB', 6, 62))
# 20 selective OBD error list.
_add('Errori OBD Selettivi', 0x9B, 0x9C, packed(_b('UB', 2) + _b('UW', 25)))
# 21 OBD error information.
_add('Info Errori OBD', 0x9D, None, packed(_b('UB', 2) + _b('UW', 14)))

PACKED_BLOCKS = {2, 3, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16, 17, 19, 20}

EXPECTED_DATA_LEN = {0: 1, 1: 95, 2: 17, 3: 75, 5: 16, 6: 32, 7: 32, 8: 32, 9: 64, 12: 88, 13: 64,
                     15: 98, 16: 64, 17: 120}
MIN_VALUES = {1: 54, 2: 12, 3: 52, 4: 64, 5: 8, 6: 16, 7: 32, 8: 32, 9: 32, 11: 71, 12: 88, 13: 32,
              14: 45, 15: 88, 16: 32, 17: 120, 18: 67, 19: 62, 20: 27, 21: 16}


def data_len(b):
    lay = BLOCKS[b]['layout']
    return max(pos + SIZES[t] for t, pos, _ in lay) - 6


def check_blocks():
    assert len(BLOCKS) == 22
    for i, blk in enumerate(BLOCKS):
        lay = blk['layout']
        if i in PACKED_BLOCKS:
            pos = 6
            for t, p, _ in lay:
                assert p == pos, (i, t, p, pos)
                assert t != 'SL'
                pos += SIZES[t]
        if i in EXPECTED_DATA_LEN:
            assert data_len(i) == EXPECTED_DATA_LEN[i], (i, data_len(i))
        if i in MIN_VALUES:
            assert len(lay) >= MIN_VALUES[i], (i, len(lay))
        assert data_len(i) <= 251
    # the cylinder bytes of block 3 at frame positions 20..27
    assert [p for _, p, _ in BLOCKS[3]['layout'][9:17]] == list(range(20, 28))
    assert BLOCKS[3]['layout'][36] == ('UW', 55, 8) and BLOCKS[3]['layout'][37] == ('UW', 57, 25)
    assert BLOCKS[15]['layout'][15][1] == 26 and BLOCKS[15]['layout'][47][1] == 58
    assert BLOCKS[15]['layout'][5] == ('UW', 15, 1)
    assert BLOCKS[2]['layout'][5] == ('UB', 13, 1)
    # distinct request frames (the bridge keys its cache by them)
    frames = [hexs(request(b['read'])) for b in BLOCKS]
    assert len(set(frames)) == len(frames)


check_blocks()


def layout_text(b):
    return ';'.join('%s,%d,%d' % t for t in BLOCKS[b]['layout'])


# ---------------------------------------------------------------------------
# Encoding values into block data the way the ECU lays them out.

def encode(b, values):
    """Places values (engineering units) into the block's data bytes by the
    layout positions: the answer data as the ECU sends it."""
    lay = BLOCKS[b]['layout']
    assert len(values) == len(lay), (b, len(values), len(lay))
    data = bytearray(data_len(b))
    for (t, p, m), v in zip(lay, values):
        raw = int(round(v / m))
        i = p - 6
        if t in ('UB', 'SB'):
            assert -128 <= raw <= 255, (b, v)
            data[i] = raw & 0xFF
        elif t in ('UW', 'SW'):
            assert -32768 <= raw <= 65535, (b, v)
            data[i] = raw & 0xFF
            data[i + 1] = (raw >> 8) & 0xFF
        else:
            raise ValueError(t)
    return bytes(data)


def block_answer(b, values):
    return answer(BLOCKS[b]['read'], encode(b, values))

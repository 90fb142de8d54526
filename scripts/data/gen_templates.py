"""Generates the configuration templates and default files of lng/: a
four-cylinder car calibrated for idle (800 rpm, 2.8 ms petrol, 330 mbar) and
cruise (2500 rpm, 5 ms, 550 mbar), in the layouts of the block-definition
files.

Files (both products' extensions, identical content):
  06 LPG_ZR100-MAPPA   LPG default, gas map                 (id 6)
  06 LPG_ZR100-RETTA   its line partner, line of ratios      (id 6)
  07 LPG_ZR100 TURBO-MAPPA  turbo engine, gas map            (id 7, no coefficient record)
  07 LPG_ZR100 TURBO-RETTA  its line partner, line of ratios (id 7)
  02 CNG_ZR200         CNG default, line of ratios (so that it is its own line partner)
and .xzt copies of the LPG/CNG defaults and line partners for the earlier edition.
"""

import math

from kvrdata import (BLOCKS, answer, block_answer, hexs, ident_frame, write_lines, encode)
from gen_config import ID_LPG, ID_LPG_TURBO, ID_CNG

TITLE = {'xqn': 'CorvidOBD KVR', 'xvx': 'CorvidVRX KVR', 'xzt': 'KVR MKA'}
PRODUCT_OF_EXT = {'xqn': 'obd', 'xvx': 'vrx', 'xzt': 'obd'}

RPM_AXIS = [0, 500, 750, 1000, 1250, 1500, 1750, 2000, 2250, 2500, 2750, 3000, 3250, 3500, 3750,
            4000, 4500, 5000, 5500, 6000, 6500, 7000, 7500, 8000]
TINJ_AXIS_MS = [0, 1.5, 2, 2.5, 3, 3.5, 4, 4.5, 5, 5.5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 18, 20]


def axes():
    rpm = [int(r / 64) for r in RPM_AXIS]
    tinj = [int(round(t / 0.128)) for t in TINJ_AXIS_MS]
    assert rpm == sorted(set(rpm)) and rpm[0] == 0 and rpm[-1] < 127
    assert tinj == sorted(set(tinj)) and tinj[0] == 0 and tinj[-1] < 179
    return rpm, tinj


def vectors():
    rpm, tinj = axes()
    vr = [0] * 128
    for k in range(24):
        end = rpm[k + 1] if k < 23 else 128
        for i in range(rpm[k], end):
            vr[i] = k
    vt = [0] * 180
    for k in range(23):
        end = tinj[k + 1] if k < 22 else 180
        for i in range(tinj[k], end):
            vt[i] = k
    return vr, vt


def gas_map(base, short_extra, speed_extra):
    """Ratio x 128 per cell: richer at short petrol times (injector opening
    delay), slightly richer at high speed (reducer pressure drop)."""
    _, tinj = axes()
    m = [[0] * 24 for _ in range(23)]
    for r in range(23):
        t = tinj[r] * 0.128
        for c in range(24):
            ratio = base + short_extra * max(0.0, 4.0 - t) / 4.0 + speed_extra * c / 23.0
            m[r][c] = max(1, min(255, int(round(ratio * 128))))
    return m


def map_bytes(m):
    return bytes(m[r][c] for c in range(24) for r in range(23))


def line_vector(points, ratios, alfa):
    """The line of ratios as the line editor computes it (8.101, 2)."""
    v = [0.0] * 176
    ratios = list(ratios)
    ratios[0] = ratios[1]
    for i in range(1, 9):
        a, b, ra, rb = points[i - 1], points[i], ratios[i - 1], ratios[i]
        v[a] = ra
        g = (b * 0.128 * rb / 128 - b * 0.128 * ra / 128) / (b - a)
        for j in range(a + 1, b):
            gas = j * 0.128 * ra / 128 + g * (j - a)
            v[j] = round(gas * 128 / (j * 0.128))
    v[points[8]] = ratios[8]
    for n in range(157, 164):
        v[n] = ratios[8]
    v[165] = alfa
    for k in range(9):
        v[166 + k] = points[k]
    return [int(x) for x in v]


def line_bytes(v):
    out = bytearray(552)
    for n in range(176):
        w = v[n] & 0xFFFF
        out[2 * n] = w & 0xFF
        out[2 * n + 1] = 0 if n <= 156 else (w >> 8)
    return bytes(out)


LINE_POINTS = [0, 19, 38, 57, 76, 95, 114, 133, 156]


def block_values(kind):
    """Engineering values of every block for one template kind."""
    lpg = kind != 'cng'
    turbo = kind in ('turbo', 'turbo_line')
    line = kind in ('lpg_line', 'turbo_line', 'cng')
    cyl = 4
    f_rpm = 4 * 15000000 / cyl
    inj = (2, 2000, 3400, 1700, 2800, 1300)   # id, P2, P3, P4, P6, P8
    v = {}

    # 1 live data: the car at idle on gas, key on.
    b1 = [0] * 54
    tp = 2800                          # petrol time, us
    tg = 3400                          # gas time, us
    for k in range(cyl):
        b1[7 - k] = tg
        b1[15 - k] = tp
        b1[23 - k] = tp
        b1[31 - k] = tp
    b1[32] = int(round(f_rpm / 800))   # period of 800 rpm
    b1[33] = 1100 if lpg else 2000     # reducer pressure, mbar
    b1[34] = 430                       # battery, counts of 33.6 V / 1024 (14.1 V)
    b1[35] = 92                        # lambda 1, counts of 5 V / 1024 (0.45 V)
    b1[36] = 92
    b1[37] = 0x01 | 0x02               # key on, pressure valid
    b1[38] = 23                        # lambda outputs, counts of 5 V / 255
    b1[39] = 23
    b1[40] = 512
    b1[41] = 512                       # half a tank
    b1[42] = 75                        # reducer water, C
    b1[43] = 30                        # gas, C
    b1[44] = 2
    b1[45] = 11
    b1[46] = 5
    b1[47] = 11                        # nominal pressure point
    b1[48] = 330                       # manifold, mbar
    b1[49] = 0
    b1[50] = 3                         # 800 rpm column
    b1[51] = 5                         # 2.8 ms row
    v[1] = b1

    # 2 settings: petrol requested, counters empty, OBD flag clear.
    v[2] = [0] * 12

    # 3 main configuration.
    b3 = [0] * 57
    b3[0], b3[1] = cyl, cyl
    b3[2] = 25                                  # changeover temperature, C
    b3[3] = int(round(f_rpm / 1200))            # changeover at 1200 rpm
    b3[4] = inj[0]
    b3[5] = 100                                 # overlap, ms
    b3[6], b3[7], b3[8] = inj[1], inj[3], inj[2]
    for i in range(cyl):
        b3[16 - i] = 1
    b3[25], b3[26] = 0, 0
    b3[27:33] = [0, 180, 360, 540, 720, 1023]
    b3[33] = 0x04 | (0x20 if not lpg else 0) | (0x40 if turbo else 0) | 0x80
    b3[34] = 200
    b3[35] = int(round(15000000 / 1200))
    b3[36] = inj[4]
    b3[37] = 65535 * 25                         # forced changeover off
    b3[38] = 1                                  # zirconia 0-1 V
    b3[39] = 600 if lpg else 800                # end of gas, mbar
    b3[40] = 2000
    b3[41] = 200
    b3[42] = 1
    b3[43] = 0
    b3[44], b3[45] = 15, 50
    b3[46] = 0
    b3[47] = 2 if turbo else 0
    b3[48] = 1
    b3[49] = 30
    b3[50] = 0
    b3[51] = 5
    v[3] = b3

    v[4] = [0] * 64
    # 5 production data.
    v[5] = [1201, 35, 10, 2015, 1, 0, cyl, 0]
    # 6 changeover delay by temperature: long when cold.
    temps = [-5, 5, 15, 25, 35, 45, 55, 65]
    delays = [180000, 120000, 60000, 30000, 20000, 10000, 5000, 2500]
    v[6] = [x for pair in zip(temps, delays) for x in pair]
    # 7, 8 temperature compensations.
    axis_t = [-20, -10, 0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120]
    corr_red = [6, 5, 4, 3, 2, 1, 0, 0, 0, 0, -1, -2, -3, -4, -5]
    corr_gas = [4, 3, 3, 2, 1, 0, 0, -1, -2, -3, -4, -5, -6, -7, -8]
    v[7] = [x for pair in zip(axis_t, corr_red) for x in pair] + [1, 1]
    v[8] = [x for pair in zip(axis_t, corr_gas) for x in pair] + [1, 1]
    # 9 gas pressure compensation around the nominal reducer pressure.
    p_nom = 1100 if lpg else 2000
    factors = [200, 300, 400, 500, 600, 700, 800, 850, 900, 950, 975, 1000, 1100, 1250, 1500]
    axis_p = [int(f * p_nom // 1000) for f in factors]
    corr_p = [int(round(40 * (p_nom - p) / p_nom)) for p in axis_p]
    v[9] = [x for pair in zip(axis_p, corr_p) for x in pair] + [1, 40]
    v[10] = [0] * 16
    # 11 lambda emulation: neutral 0.45 V everywhere.
    v[11] = ([0, 800, 1200, 1600, 2000, 2500, 3000, 3500, 4000, 4500, 5000, 6000] +
             [200, 400, 600, 800] + [23] * 48 + [3000] + [31, 15, 31, 15] + [1, 1])
    # 12 OBD data: not initialised, generic protocol.
    b12 = [0] * 88
    b12[1] = 11
    v[12] = b12
    # 13 acceleration enrichment off.
    v[13] = [x for k in range(15) for x in ((k + 1) * 1000, 0)] + [0, 8]
    # 14 OBD adaptation parameters (the OBD defaults).
    v[14] = [0, 3, 2000, 65535, 65535] + [0] * 25 + [2, 2, 2, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 5]
    # 15 line offset, MultiAir, per-fault flags, sequence.
    b15 = [0] * 88
    b15[0] = inj[5]
    b15[1], b15[2] = 4800, 960
    b15[3], b15[4] = -5, 5
    b15[5] = 0x02
    b15[6:14] = list(range(8))
    for k in range(8):
        b15[15 + k] = 3 if k < cyl else 0
    for k in range(23, 47):
        b15[k] = 1
    b15[47] = {'lpg_map': ID_LPG, 'lpg_line': ID_LPG, 'turbo': ID_LPG_TURBO, 'turbo_line': ID_LPG_TURBO,
               'cng': ID_CNG}[kind]
    b15[70] = 50
    b15[71] = 127
    b15[72] = 20
    b15[73] = 200 if line else 0
    b15[74], b15[75] = 200, 960
    b15[76] = 4
    b15[77] = 0
    b15[78:86] = [0, 2, 3, 1, 4, 5, 6, 7]
    b15[86], b15[87] = 2000, 400
    v[15] = b15
    # 16 MultiAir compensation, off.
    v[16] = [x for pair in zip(axis_p, [0] * 15) for x in pair] + [0, 0]
    v[17] = [0xFF] * 120
    v[18] = [0] * 67
    v[19] = [0] * 16 + [1, 2, 3, 4] + [0] * 32 + [0] * 8 + [5, 6]
    v[20] = [0] * 27
    v[21] = [0] * 16
    return v


def config_bytes(line):
    return bytes([90, 10, 10, 17, 0, 2, 16, 20, 50, 39, 20, 3, 3, 0, 0, 0x04 if line else 0x00])


SECTION_BLOCK = [('[COLL]', 5), ('[BLK_1]', 1), ('[BLK_2]', 2), ('[BLK_3]', 3), ('[BLK_6]', 15),
                 ('[RIT_COM]', 6), ('[COM_GAS]', 8), ('[COM_RID]', 7), ('[COM_PRESS]', 9),
                 ('[COM_SMAG]', 13), ('[EMULA_LAMBDA]', 11), ('[OBD_DATA]', 12), ('[OBD_DATA_DAT2]', 14),
                 ('[ERROR_ECU]', 4), ('[FREEZE_FRAME]', 10), ('[BLK_DINST]', 17), ('[COM_MULTIAIR]', 16),
                 ('[OBD_DATA_VAR]', 18), ('[OBD_DATA_DAT3]', 19), ('[OBD_ERR]', 20), ('[OBD_INFO_ERR]', 21)]

ONLINE_ORDER = ['[FW]', '[COLL]', '[BLK_1]', '[BLK_2]', '[BLK_3]', '[BLK_5]', '[BLK_6]', '[MAP_0]', '[MAP_1]',
                '[MAP_2]', '[MAP_3]', '[MAP_4]', '[RIT_COM]', '[COM_GAS]', '[COM_RID]', '[COM_PRESS]',
                '[COM_SMAG]', '[EMULA_LAMBDA]', '[TBenz]', '[TGas]', '[TRisult]', '[TIsto]', '[TBenzExt]',
                '[TGasExt]', '[TRisultExt]', '[TIstoExt]', '[BitBloccaMappa]', '[OBD_DATA]', '[OBD_DATA_DAT2]',
                '[ERROR_ECU]', '[FREEZE_FRAME]', '[VET_RPM_0]', '[VET_RPM_1]', '[VET_TINJ_0]', '[VET_TINJ_1]',
                '[BLK_DINST]', '[COM_MULTIAIR]', '[OBD_DATA_VAR]', '[OBD_DATA_DAT3]', '[OBD_ERR]',
                '[OBD_INFO_ERR]']
assert len(ONLINE_ORDER) == 41

KINDS = {
    'lpg_map': ('LPG default: four cylinders, reducer ZR100, gas map.', (1.16, 0.30, 0.04), None),
    'lpg_line': ('LPG: four cylinders, reducer ZR100, line of ratios.', None,
                 ([170, 170, 160, 152, 150, 149, 148, 148, 148], 150)),
    'turbo': ('LPG turbo engine: four cylinders, reducer ZR100, gas map.', (1.20, 0.30, 0.06), None),
    'turbo_line': ('LPG turbo engine: four cylinders, reducer ZR100, line of ratios.', None,
                   ([176, 176, 166, 158, 155, 154, 153, 153, 153], 154)),
    'cng': ('CNG default: four cylinders, reducer ZR200, line of ratios.', None,
            ([200, 200, 185, 175, 170, 168, 166, 165, 165], 170)),
}


def sections(kind, product, gen=1):
    note, map_params, line_params = KINDS[kind]
    vals = block_values(kind)
    s = {}
    s['[FW]'] = ident_frame(product, gen)
    for name, b in SECTION_BLOCK:
        s[name] = block_answer(b, vals[b])
    s['[BLK_5]'] = answer(0x31, config_bytes(line_params is not None))
    if map_params:
        area = map_bytes(gas_map(*map_params))
    else:
        area = line_bytes(line_vector(LINE_POINTS, *line_params))
    chunks = [(0, 110), (110, 110), (220, 110), (330, 110), (440, 112)]
    for k, (a, n) in enumerate(chunks):
        s['[MAP_%d]' % k] = answer(0x12, area[a:a + n])
    vr, vt = vectors()
    s['[VET_RPM_0]'] = answer(0x4B, bytes(vr[:64]))
    s['[VET_RPM_1]'] = answer(0x4B, bytes(vr[64:]))
    s['[VET_TINJ_0]'] = answer(0x4E, bytes(vt[:90]))
    s['[VET_TINJ_1]'] = answer(0x4E, bytes(vt[90:]))
    for name, cmd in (('[TBenz]', 0x1B), ('[TGas]', 0x1C), ('[TRisult]', 0x20), ('[TIsto]', 0x1F)):
        s[name] = answer(cmd, bytes(121))
    for name in ('[TBenzExt]', '[TGasExt]', '[TRisultExt]', '[TIstoExt]'):
        s[name] = bytes(240)
    s['[BitBloccaMappa]'] = bytes(30)
    assert set(s) == set(ONLINE_ORDER)
    return note, s


def write_template(stem, kind, ext):
    product = PRODUCT_OF_EXT[ext]
    note, s = sections(kind, product)
    header = ('%s 5.71.04 - 03/03/2015 , file created 03/03/2015 10:00:00 OS: Linux 6 - - - '
              'PlatformID: 2 - BuildNo: 0' % TITLE[ext])
    lines = ['[INFO]', header, '[NOTE]', note]
    for name in ONLINE_ORDER:
        lines += [name, hexs(s[name])]
    write_lines('lng/%s.%s' % (stem, ext), lines)


TEMPLATES = [('06 LPG_ZR100-MAPPA', 'lpg_map'), ('06 LPG_ZR100-RETTA', 'lpg_line'),
             ('07 LPG_ZR100 TURBO-MAPPA', 'turbo'), ('07 LPG_ZR100 TURBO-RETTA', 'turbo_line'),
             ('02 CNG_ZR200', 'cng')]


def main():
    for stem, kind in TEMPLATES:
        for ext in ('xqn', 'xvx'):
            write_template(stem, kind, ext)
    # The earlier edition reads the template the changeover page names, the
    # turbo one and its line partner included.
    for stem, kind in TEMPLATES:
        write_template(stem, kind, 'xzt')


if __name__ == '__main__':
    main()

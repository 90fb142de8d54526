"""Generates the configuration INI of both products (and of the earlier
edition), the coefficient files, the calibration parameter files and the
MultiAir compensation table."""

from kvrdata import PRODUCTS, write_lines, hexs, block_answer

# System-configuration ids of the shipped templates (block 15 value 47).
ID_LPG = 6      # 06 LPG_ZR100-MAPPA / -RETTA: the LPG default, with a coefficient record
ID_LPG_TURBO = 7  # 07 LPG_ZR100 TURBO-MAPPA: no coefficient record (uniform map)
ID_CNG = 2      # 02 CNG_ZR200: the CNG default, with a coefficient record

# Injector models: id -> name, P2 (B3:6), P3 (B3:8), P4 (B3:7), min us, P6 (B3:36, x8),
# max us, P8 gas dead time (B15:0), fuel (0 both, 1 LPG, 2 CNG).
INJECTORS = [
    (1, 'KV Rail 2 Ohm', 1800, 3000, 1500, 2000, 2400, 6000, 1100, 0),
    (2, 'KV Rail 3 Ohm', 2000, 3400, 1700, 2200, 2800, 6500, 1300, 0),
    (3, 'KV Fast 1 Ohm', 1500, 2600, 1300, 1800, 2000, 5500, 900, 1),
    (4, 'KV Rail 2 Ohm Long', 1900, 3200, 1600, 2100, 2600, 6200, 1200, 1),
    (5, 'KV Heavy Flow', 2200, 3800, 1900, 2500, 3200, 7000, 1500, 2),
    (6, 'KV Compact 4 Ohm', 2100, 3600, 1800, 2400, 3000, 6800, 1400, 0),
]


def injector_sections():
    out = []
    for (i, name, p2, p3, p4, tmin, p6, tmax, p8, fuel) in INJECTORS:
        assert p6 % 8 == 0
        out += ['[InjType_%03d]' % i, name, str(p2), str(p3), str(p4), str(tmin), str(p6),
                str(tmax), str(p8), str(fuel)]
    return out


# Gas-level sensors: NN, name, id, six values (27..32), configuration value, list.
GAS_LEVELS = [
    (0, 'Resistive 0-90 Ohm', 0, [0, 180, 360, 540, 720, 1023], 0, 0),
    (1, 'Resistive 90-0 Ohm', 1, [0, 180, 360, 540, 720, 1023], 0x20, 0),
    (2, 'Hall 0-5 V', 2, [0, 205, 410, 615, 820, 1023], 0, 2),
    (3, 'Hall 0-5 V (first generation)', 3, [0, 205, 410, 615, 820, 1023], 0, 1),
]

# Lambda models, position = id: name, scale start mV, scale end mV, four thresholds mV.
LAMBDAS = [
    ('No sensor', 0, 1000, 0, 0, 0, 0),
    ('Zirconia 0-1 V', 0, 1000, 600, 300, 600, 300),
    ('Zirconia 0-5 V', 0, 5000, 3000, 1500, 3000, 1500),
    ('Titania 5-0 V', 5000, 0, 2000, 3500, 2000, 3500),
    ('Zirconia 0.8-1.6 V', 800, 1600, 1300, 1100, 1300, 1100),
    ('Offset display', 0, 5000, 2500, 2500, 2500, 2500),
]

TEMP_SENSORS = [('NTC 4.7 kOhm', 0), ('NTC 2.2 kOhm', 1), ('NTC 1 kOhm', 2)]

SENS_STEPS = [0, 7, 14, 20, 27, 34, 41, 47, 54, 61, 68, 74, 81, 88, 95, 101, 108, 115, 122, 128, 135,
              142, 149, 155, 162, 169, 176, 182, 189, 196, 203, 209, 216, 223, 230]


def j(values):
    return '|'.join(str(v) for v in values)


def config_lines(product):
    ext = PRODUCTS[product]['ext']
    L = []
    L += ['[VER NEW MKA]', '103', '[VER DATI IN]', '104', '[VER 2ND GEN MKA]', '105', '[VER 2ND GEN MKB]', '300']
    L += ['[SetDeffoOBD]', j([2, 2, 2, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 5, 3, 0, 5, 3, 30]),
          '[SetDeffoMAP]', j([4, 4, 4, 4, 4, 4, 6, 6, 6, 8, 8, 8, 10, 10, 10, 0, 0, 8, 3, 50])]
    L += ['[K_Lambda]', '4', '[K_Pressure]', '6']
    L += injector_sections()
    for nn, name, ident, vals, cfg, lst in GAS_LEVELS:
        L += ['[GasLevel_%02d]' % nn, name, str(ident)] + [str(v) for v in vals] + [str(cfg), str(lst)]
    for nn, (name, s0, s1, t0, t1, t2, t3) in enumerate(LAMBDAS):
        L += ['[Lambda_%02d]' % nn, name, str(s0), str(s1), str(t0), str(t1), str(t2), str(t3)]
    for nn, (name, code) in enumerate(TEMP_SENSORS):
        L += ['[SensTemp_%02d]' % nn, name, str(code)]
    L += ['[SommaTempoInj_usec]', '0']
    L += ['[Path Default]', '/lng/06 LPG_ZR100-MAPPA.' + ext,
          '[Path Default CNG]', '/lng/02 CNG_ZR200.' + ext]
    L += ['[FinestraDisabilitaProcessoAdattativo]', '1']
    # Injector ids of first-generation firmware: value | LPG id | CNG id.
    L += ['[CorrInjSTART]', '0|2|5', '7|1|5', '8|3|5', '[CorrInjEND]']
    # System-configuration ids of first-generation firmware.
    L += ['[CfgIndexSTART]', '0|%d' % ID_LPG, '1|%d' % ID_LPG_TURBO, '3|%d' % ID_CNG, '[CfgIndexEND]']
    # Sensor ranges only: the INI has one list for every language.
    L += ['[Tipo sensore pressione]', '4 bar|6 bar|10 bar', '0|1|2']

    # Changeover page.
    L += ['[Rpm di commutazione]', j([0, 800, 1000, 1200, 1400, 1600, 1800, 2000, 2200, 2500, 3000])]
    L += ['[Piedistallo Tempo Inj minimo us]', j([0, 500, 1000, 1500, 2000, 2500, 3000])]
    L += ['[Temperatura di commutazione]', j([15, 20, 25, 30, 35, 40, 45, 50, 55, 60])]
    L += ['[Partenza a caldo]', j([0, 40, 50, 60, 70, 80])]
    L += ['[Ritardo commutazione s]', j([0, 5, 10, 15, 20, 30, 45, 60, 90, 120, 180])]
    L += ['[Forza commutazione s]', j([10, 20, 30, 60, 90, 120, 180, 300, 600])]
    L += ['[Tempo di sovrapposizione ms]', j([0, 50, 100, 150, 200, 300, 400, 500])]
    L += ['[Ritardo commutazione singoli inj ms]', j([0, 100, 200, 300, 500, 1000, 2000])]
    L += ['[Num Bobine]', j(range(1, 9))]
    L += ['[Riscaldamento iniettori]', j([0, 10, 20, 30, 40, 50, 60])]
    L += ['[Tempo AutoCalda s]', j([30, 60, 90, 120, 180, 240])]
    L += ['[cmbRiscaldatoreIn]', j([10, 15, 20, 25, 30, 35, 40])]
    L += ['[cmbRiscaldatoreOut]', j([30, 40, 50, 60, 70])]
    L += ['[Sensibilita RPM]', '74', '5', j(SENS_STEPS)]

    # Sensors, lambda and management pages.
    L += ['[Tolleranze]', '1000', '250']
    L += ['[RPMperMaxPower]', j([3000, 3500, 4000, 4500, 5000, 5500, 6000, 6500]),
          j([2500, 3000, 3500, 4000, 4500, 5000])]
    L += ['[Isteresi rpm decelerazione]', j([0, 100, 200, 300, 400, 500])]
    L += ['[RPMperMinPowerUPTH]', j([1000, 1200, 1500, 1800, 2000, 2500])]
    L += ['[RPMperMinPower]', j([600, 700, 800, 900, 1000, 1100, 1200])]
    L += ['[cmbTempoInjBen]', j([7936, 8960, 9984, 11008, 12032, 13056]), j([5888, 6912, 7936, 8960, 9984])]
    L += ['[CmbNumIniettateRientro]', j([1, 2, 3, 4, 5, 6, 8, 10])]
    L += ['[CONTRIBUTO]', j([320, 640, 960, 1280, 1600, 1920, 2560, 3200])]
    L += ['[TMORTOINJ]', j([0, 320, 640, 960, 1280, 1600, 1920, 2240, 2560])]
    L += ['[maxpowdef]', '50', '90', '39', '[contridef]', '20', '50', '31']
    L += ['[Ritardo attivazione Emulaz s]', j([0, 1, 2, 3, 5, 10, 20, 30])]
    # Filter strengths as numbers: the INI has one list for every language.
    L += ['[Filtro lambda]', '1|2|3|4']
    L += ['[Pressione di fine gas bar]', j([500, 600, 700, 800, 900, 1000])]
    L += ['[Tempo di fine gas ms]', j([500, 1000, 1500, 2000, 3000, 5000])]
    L += ['[CmbMinTempGas]', j([-20, -15, -10, -5, 0, 5, 10])]
    L += ['[CmbDeltaMinTempGas]', j([2, 5, 10, 15])]

    # Gas map and compensations.
    L += ['[Pressione Compensazione]', j([800, 900, 1000, 1100, 1200, 1300, 1500, 1800, 2000, 2500])]
    L += ['[Vacuum Compensazione]', j([200, 296, 400, 504, 600, 704, 800])]
    L += ['[Rpm Compensazione]', j([1600, 2000, 2400, 3200, 4000])]
    L += ['[Moltiplicatore Scala Pressioni]',
          j([200, 300, 400, 500, 600, 700, 800, 850, 900, 950, 975, 1000, 1100, 1250, 1500])]
    L += ['[Moltiplicatore Correzione]', j([0, 1000, 1500, 2000, 2600]), j([0, 100, 150, 200, 250])]
    L += ['[TInjStandard]', j([1, 3, 5, 7, 9, 11, 13, 15, 19, 23, 29, 39])]
    L += ['[TInjRestricted]', j([0, 1, 2, 3, 4, 5, 6, 7, 9, 11, 13, 15])]

    # OBD adaptation and adaptive map.
    names = {1: 'ISO KL 5BAUD 9141', 2: 'ISO KL 5BAUD', 3: 'ISO KL FAST', 4: 'CAN STD50', 5: 'CAN STD250',
             6: 'CAN STD500', 7: 'CAN EXT250', 8: 'CAN EXT500', 9: 'J1850 PWM', 10: 'J1850 VPW', 11: 'GENERIC'}
    pairs = [names[11], '11'] + sum(([names[c], str(c)] for c in range(1, 11)), [])
    L += ['[init obd]', '|'.join(pairs)]
    L += ['[CmbPeriodAcq]', j([1, 2, 3, 4, 5, 6, 8, 10, 15, 20])]
    L += ['[CmbMaxValCorr]', j([10, 15, 20, 25, 30, 40, 50])]
    L += ['[CmbMiDiff]', j([2, 3, 4, 5, 6, 8, 10, 12])]
    # Load of each of the 16 rows, shown as a percentage.
    L += ['[CmbSogliaVac]', j([round(k * 100 / 15) for k in range(16)])]
    L += ['[CmbTarget]', j([-10, -8, -6, -5, -4, -2, 0, 2, 4, 6, 8, 10, 12])]
    L += ['[CmbClosedLoopDelay]', '0.5|1|1.5|2|3|5|10|20|30']
    L += ['[CmbOreAdat]', j([1, 2, 5, 10, 20, 50, 100])]
    L += ['[CmbTempAdat]', j([20, 30, 40, 50, 60, 70, 80])]
    L += ['[CmbSOH_RPM_ADAT]', j([0, 800, 1000, 1200, 1400, 1600, 1800, 2000, 2500, 3000])]
    L += ['[CmbPeriodAcqMAP]', j([0, 1, 2, 3, 4, 5])]

    # Diagnosis.
    L += ['[CmbService]', j([100, 200, 300, 500, 1000])]
    L += ['[CmbServiceLOW]', j([50, 100, 150, 200])]
    L += ['[CmbServiceMonths]', j([6, 12, 24])]
    # key | engine | fuel per row, the state each procedure wants before its
    # first Yes (-1: the procedure does not look at it, no picture):
    # 0 gas pressure starts with the key off (so engine stopped, no fuel);
    # 1 temperatures want the key on and petrol, engine either way; 2 self-test,
    # 3 pressure test, 4 manifold pressure and 5 cylinders want the engine
    # running on petrol; the injector tests of rows 6..13 switch an injector
    # to gas only with the engine running on gas.
    rows = ['0|2|4', '1|-1|5', '1|3|5', '1|3|5', '1|3|5', '1|3|5'] + ['1|3|6'] * 8
    L += ['[Immagini Diagnosi]'] + rows
    L += ['[Diagnosi soglie]', '8|25', '40|110', '20|70', '20|150']
    L += ['[Diagnosi pressione START]',
          '%d|80|160' % ID_LPG, '%d|80|180' % ID_LPG_TURBO, '%d|150|280' % ID_CNG,
          '[Diagnosi pressione END]']
    return L


def coefficient_file(rel, note, ident, m_scale, q_off):
    rows_m = []
    rows_q = []
    for r in range(23):
        rows_m.append(','.join(str(m_scale + (r // 6) * 2 - (c // 8)) for c in range(24)))
        rows_q.append(','.join(str(q_off + (c // 6) - (r // 8)) for c in range(24)))
    lines = ['[note]', note, '[id]', str(ident), '[div_fact]', '100', '[m_mappa]'] + rows_m + \
        ['[q_mappa]'] + rows_q + \
        ['[m_retta]', '100,101,102,103,104,105,106,107,108',
         '[q_retta]', '0,0,1,1,2,2,3,3,4',
         '[x_max_retta]', '20000', '[x_min_retta]', '1500']
    write_lines(rel, lines)


TUN_KEYS = [
    # key, LPG, CNG, fast (LPG, CNG) for automated runs
    ('TEMP taratura', 50, 50), ('Rpm minimi', 400, 400), ('Attesa minimo ms', 5000, 5000),
    ('Num Campioni minimo', 20, 20), ('Freq Campioni minimo ms', 100, 100), ('Attiva tutti i Cil', 1, 1),
    ('PassaABenzinaQuandoTariIlMinimo', 1, 1), ('Rpm Massimo', 2500, 2500),
    ('DeltaVisualizzazioneRPMMax', 200, 200), ('Attesa massimo ms', 5000, 5000),
    ('Num Campioni massimo', 20, 20), ('Freq Campioni massimo ms', 100, 100), ('Prima attesa ms', 3000, 3000),
    ('Attesa corr inj ms', 2000, 2000), ('Num Campioni corr inj', 10, 10), ('Freq Campioni corr inj ms', 100, 100),
    ('Cicli in tolleranza inj', 3, 3), ('Max cicli non in tolleranza inj', 20, 20),
    # Half the deviation a cycle: a 10-15 % error closes in four or five
    # cycles, well inside the allowance of cycles out of tolerance.
    ('Tolleranza in correzione inj %', 3, 3), ('Step di Correzione inj %', 50, 50),
    ('Massima correzione inj us', 800, 1000), ('Rpm ritorno minimo', 1000, 1000),
    ('Attesa ritorno minimo ms', 5000, 5000), ('Attesa corr minimo ms', 2000, 2000),
    ('Num Campioni corr minimo', 10, 10), ('Freq Campioni corr minimo ms', 100, 100),
    ('Cicli in tolleranza minimo', 3, 3), ('Max cicli non in tolleranza minimo', 20, 20),
    ('Max cicli sotto tollorenza non in tolleranza', 10, 10), ('Tolleranza in correzine minimo %', 3, 3),
    ('Step di Correzione minimo %', 50, 50), ('Massima correzione minimo us', 600, 800),
    ('Disabilita Centraggio Compensazione', 0, 0), ('MediaPress_Soh_Offset', 50, 50), ('MediaRpm_Soh_Offset', 100, 100),
]


def tun_lines(fast=False):
    out = []
    for key, lpg, cng in TUN_KEYS:
        if fast and (key.endswith(' ms')):
            lpg = cng = 10 if 'Freq' in key else 50
        out.append('%s=%d=%d' % (key, lpg, cng))
    return out


def multiair_table(product):
    # Three entries by rising threshold (idle-cell ratio x 128): a leaner car
    # gets a stronger MultiAir correction.
    lines = []
    for thr, gain in ((120, 2), (140, 4), (160, 6)):
        vals = []
        for k in range(15):
            vals += [200 + k * 200, gain * (k - 7)]
        vals += [1, 1]
        lines += ['[COM_MULTIAIR]', '#%d' % thr, hexs(block_answer(16, vals))]
    write_lines('lng/RazuderaCompPress.ini', lines)


def main():
    for product in ('obd', 'vrx'):
        p = PRODUCTS[product]
        write_lines('lng/' + p['config'], config_lines(product))
        write_lines('lng/' + p['tun'], tun_lines())
    # The earlier edition's list keeps the same keys.
    write_lines('lng/ConfigScale.ini', config_lines('obd'))
    # Near-zero waits for automated runs against the simulated ECU.
    write_lines('lng/QUILTunFast.Txt', tun_lines(fast=True))
    coefficient_file('lng/ZR100_LPG.coe', 'LPG reducer ZR100, four cylinders', ID_LPG, 100, 0)
    coefficient_file('lng/ZR200_CNG.coe', 'CNG reducer ZR200, four cylinders', ID_CNG, 104, 2)
    multiair_table('obd')


if __name__ == '__main__':
    main()

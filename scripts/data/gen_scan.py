"""Generates the scan-tool definitions of lng/ (PID definitions of SAE J1979
services 01 and 02, trouble-code descriptions, vehicle-information items, the
report template) and the default PID selection bin/SelPar.ini."""

from kvrdata import write_lines

# Name columns: 0 English, 1 Italian (the dictionary's short codes).
LANG_LINES = ['________=0=EN', '________=1=IT']


def bits(pid, name, mask, states):
    """A bit-coded definition: states are (test, English, Italian), tests as
    condition() takes them; the last state holds always."""
    return {'pid': pid, 'name': name, 'mask': mask, 'fnct': 'RAP_BIT,0,1', 'metric': '1_', 'states': states}


def num(pid, name, mask, offset, factor, metric, kind='RAP_INT'):
    return {'pid': pid, 'name': name, 'mask': mask, 'fnct': '%s,%s,%s' % (kind, offset, factor),
            'metric': metric, 'states': []}


def dtc(pid, name, mask):
    return {'pid': pid, 'name': name, 'mask': mask, 'fnct': 'RAP_DTC,0,1', 'metric': '1_', 'states': []}


A, B, C, D = '&HFF000000', '&H00FF0000', '&H0000FF00', '&H000000FF'
AB = '&HFFFF0000'
CD = '&H0000FFFF'

FUEL_STATES = [
    (0x01, 'Open loop, not ready', 'Anello aperto, non pronto'),
    (0x02, 'Closed loop', 'Anello chiuso'),
    (0x04, 'Open loop, driving conditions', 'Anello aperto, condizioni di guida'),
    (0x08, 'Open loop, system fault', 'Anello aperto, guasto'),
    (0x10, 'Closed loop, feedback fault', 'Anello chiuso, guasto della retroazione'),
    (None, 'Not used', 'Non usato'),
]
YESNO = [(0x01, 'Yes', 'Sì'), (None, 'No', 'No')]
ONOFF = [(0x01, 'On', 'Acceso'), (None, 'Off', 'Spento')]

PIDS = [
    bits(0x00, ('Supported PIDs 01-20', 'PID supportati 01-20'), '&HFFFFFFFF', [(None, 'Bitmap', 'Mappa di bit')]),
    bits(0x01, ('MIL', 'Spia MIL'), '&H80000000', ONOFF),
    num(0x01, ('Stored trouble codes', 'Codici errore memorizzati'), '&H7F000000', 0, 1, '3_'),
    bits(0x01, ('Misfire monitor supported', 'Monitor mancate accensioni supportato'), '&H00010000', YESNO),
    bits(0x01, ('Fuel system monitor supported', 'Monitor sistema carburante supportato'), '&H00020000', YESNO),
    bits(0x01, ('Components monitor supported', 'Monitor componenti supportato'), '&H00040000', YESNO),
    bits(0x01, ('Catalyst monitor supported', 'Monitor catalizzatore supportato'), '&H00000100', YESNO),
    bits(0x01, ('Oxygen sensor monitor supported', 'Monitor sonde ossigeno supportato'), '&H00002000', YESNO),
    dtc(0x02, ('Code of the freeze frame', 'Codice del fermo immagine'), AB),
    bits(0x03, ('Fuel system 1 status', 'Stato sistema carburante 1'), A, FUEL_STATES),
    bits(0x03, ('Fuel system 2 status', 'Stato sistema carburante 2'), B, FUEL_STATES),
    num(0x04, ('Calculated engine load', 'Carico motore calcolato'), A, 0, '100/255', '3,0_%'),
    num(0x05, ('Coolant temperature', 'Temperatura liquido di raffreddamento'), A, -40, 1, '3_°C'),
    num(0x06, ('Short term fuel trim bank 1', 'Correzione breve banco 1'), A, -100, '100/128', '3,0_%'),
    num(0x07, ('Long term fuel trim bank 1', 'Correzione lunga banco 1'), A, -100, '100/128', '3,0_%'),
    num(0x08, ('Short term fuel trim bank 2', 'Correzione breve banco 2'), A, -100, '100/128', '3,0_%'),
    num(0x09, ('Long term fuel trim bank 2', 'Correzione lunga banco 2'), A, -100, '100/128', '3,0_%'),
    num(0x0A, ('Fuel pressure', 'Pressione carburante'), A, 0, 3, '3_kPa'),
    num(0x0B, ('Intake manifold pressure', 'Pressione collettore aspirazione'), A, 0, 1, '3_kPa'),
    num(0x0C, ('Engine speed', 'Giri motore'), AB, 0, '1/4', '5_rpm'),
    num(0x0D, ('Vehicle speed', 'Velocità veicolo'), A, 0, 1, '3_km/h'),
    num(0x0E, ('Timing advance', 'Anticipo accensione'), A, -64, '1/2', '3,0_°'),
    num(0x0F, ('Intake air temperature', 'Temperatura aria aspirata'), A, -40, 1, '3_°C'),
    num(0x10, ('Air flow rate', 'Portata aria'), AB, 0, '1/100', '3,00_g/s'),
    num(0x11, ('Throttle position', 'Posizione farfalla'), A, 0, '100/255', '3,0_%'),
    bits(0x12, ('Secondary air status', 'Stato aria secondaria'), A, [
        (0x01, 'Upstream', 'A monte'), (0x02, 'Downstream', 'A valle'),
        (0x04, 'Outside air or off', 'Aria esterna o spenta'), (0x08, 'Pump on for diagnosis', 'Pompa accesa per diagnosi'),
        (None, 'Not used', 'Non usato')]),
    bits(0x13, ('Oxygen sensors present', 'Sonde ossigeno presenti'), A, [(None, 'Bitmap', 'Mappa di bit')]),
]
for k in range(8):
    bank, sensor = k // 4 + 1, k % 4 + 1
    PIDS.append(num(0x14 + k, ('O2 sensor B%dS%d voltage' % (bank, sensor), 'Tensione sonda B%dS%d' % (bank, sensor)),
                    A, 0, '1/200', '1,000_V'))
    PIDS.append(num(0x14 + k, ('O2 sensor B%dS%d fuel trim' % (bank, sensor), 'Correzione sonda B%dS%d' % (bank, sensor)),
                    B, -100, '100/128', '3,0_%'))
PIDS += [
    bits(0x1C, ('OBD standard', 'Norma OBD'), A, [
        (('=', 1), 'OBD-II (CARB)', 'OBD-II (CARB)'), (('=', 2), 'OBD (EPA)', 'OBD (EPA)'),
        (('=', 3), 'OBD and OBD-II', 'OBD e OBD-II'), (('=', 6), 'EOBD', 'EOBD'),
        (('=', 7), 'EOBD and OBD-II', 'EOBD e OBD-II'), (('=', 9), 'EOBD, OBD and OBD-II', 'EOBD, OBD e OBD-II'),
        (None, 'Other', 'Altra')]),
    bits(0x1E, ('Power take-off', 'Presa di forza'), '&H01000000', ONOFF),
    num(0x1F, ('Run time since engine start', 'Tempo dall\'avviamento'), AB, 0, 1, '5_s'),
    bits(0x20, ('Supported PIDs 21-40', 'PID supportati 21-40'), '&HFFFFFFFF', [(None, 'Bitmap', 'Mappa di bit')]),
    num(0x21, ('Distance with MIL on', 'Distanza con MIL accesa'), AB, 0, 1, '5_km'),
    num(0x22, ('Fuel rail pressure (relative)', 'Pressione rail (relativa)'), AB, 0, '79/1000', '5,0_kPa'),
    num(0x23, ('Fuel rail pressure', 'Pressione rail'), AB, 0, 10, '6_kPa'),
]
for k in range(8):
    PIDS.append(num(0x24 + k, ('O2 sensor %d equivalence ratio' % (k + 1), 'Rapporto equivalente sonda %d' % (k + 1)),
                    AB, 0, '2/65536', '1,000_lambda', 'RAP_SNG'))
    PIDS.append(num(0x24 + k, ('O2 sensor %d voltage (wide)' % (k + 1), 'Tensione sonda %d (larga)' % (k + 1)),
                    CD, 0, '8/65536', '1,000_V', 'RAP_SNG'))
PIDS += [
    num(0x2C, ('Commanded EGR', 'EGR comandato'), A, 0, '100/255', '3,0_%'),
    num(0x2D, ('EGR error', 'Errore EGR'), A, -100, '100/128', '3,0_%'),
    num(0x2E, ('Commanded evaporative purge', 'Spurgo vapori comandato'), A, 0, '100/255', '3,0_%'),
    num(0x2F, ('Fuel tank level', 'Livello serbatoio'), A, 0, '100/255', '3,0_%'),
    num(0x30, ('Warm-ups since codes cleared', 'Riscaldamenti dalla cancellazione'), A, 0, 1, '3_'),
    num(0x31, ('Distance since codes cleared', 'Distanza dalla cancellazione'), AB, 0, 1, '5_km'),
    num(0x33, ('Barometric pressure', 'Pressione barometrica'), A, 0, 1, '3_kPa'),
]
for k in range(8):
    PIDS.append(num(0x34 + k, ('O2 sensor %d current' % (k + 1), 'Corrente sonda %d' % (k + 1)),
                    CD, -128, '1/256', '3,00_mA', 'RAP_SNG'))
for k, (bank, sensor) in enumerate(((1, 1), (2, 1), (1, 2), (2, 2))):
    PIDS.append(num(0x3C + k, ('Catalyst temperature B%dS%d' % (bank, sensor), 'Temperatura catalizzatore B%dS%d' % (bank, sensor)),
                    AB, -40, '1/10', '4,0_°C'))
PIDS += [
    bits(0x40, ('Supported PIDs 41-60', 'PID supportati 41-60'), '&HFFFFFFFF', [(None, 'Bitmap', 'Mappa di bit')]),
    num(0x42, ('Control module voltage', 'Tensione centralina'), AB, 0, '1/1000', '2,00_V'),
    num(0x43, ('Absolute load', 'Carico assoluto'), AB, 0, '100/255', '5,0_%'),
    num(0x44, ('Commanded equivalence ratio', 'Rapporto equivalente comandato'), AB, 0, '2/65536', '1,000_lambda', 'RAP_SNG'),
    num(0x45, ('Relative throttle position', 'Posizione relativa farfalla'), A, 0, '100/255', '3,0_%'),
    num(0x46, ('Ambient air temperature', 'Temperatura ambiente'), A, -40, 1, '3_°C'),
    num(0x47, ('Absolute throttle position B', 'Posizione assoluta farfalla B'), A, 0, '100/255', '3,0_%'),
    num(0x48, ('Absolute throttle position C', 'Posizione assoluta farfalla C'), A, 0, '100/255', '3,0_%'),
    num(0x49, ('Accelerator pedal position D', 'Posizione pedale acceleratore D'), A, 0, '100/255', '3,0_%'),
    num(0x4A, ('Accelerator pedal position E', 'Posizione pedale acceleratore E'), A, 0, '100/255', '3,0_%'),
    num(0x4B, ('Accelerator pedal position F', 'Posizione pedale acceleratore F'), A, 0, '100/255', '3,0_%'),
    num(0x4C, ('Commanded throttle actuator', 'Attuatore farfalla comandato'), A, 0, '100/255', '3,0_%'),
    num(0x4D, ('Time run with MIL on', 'Tempo con MIL accesa'), AB, 0, 1, '5_min'),
    num(0x4E, ('Time since codes cleared', 'Tempo dalla cancellazione'), AB, 0, 1, '5_min'),
    bits(0x51, ('Fuel type', 'Tipo di carburante'), A, [
        (('=', 1), 'Petrol', 'Benzina'), (('=', 2), 'Methanol', 'Metanolo'), (('=', 3), 'Ethanol', 'Etanolo'),
        (('=', 4), 'Diesel', 'Gasolio'), (('=', 5), 'LPG', 'GPL'), (('=', 6), 'CNG', 'Metano'),
        (('=', 7), 'Propane', 'Propano'), (('=', 8), 'Electric', 'Elettrico'), (None, 'Other', 'Altro')]),
    num(0x52, ('Ethanol fuel', 'Etanolo nel carburante'), A, 0, '100/255', '3,0_%'),
]


def condition(m):
    """A bit test (mask m set), an equality test (('=', value)) or a state
    that always holds (None)."""
    if m is None:
        return 'X'
    if isinstance(m, tuple):
        return 'X & &HFF V == %d' % m[1]
    return 'X & &H%02X V == %d' % (m, m)


def pid_lines():
    lines = ['_____VERSIONE', '1.00'] + LANG_LINES
    for i, d in enumerate(PIDS):
        lines.append('')
        lines.append('[PID_%03d]' % i)
        lines.append('NOME_EN=' + d['name'][0])
        lines.append('NOME_IT=' + d['name'][1])
        lines.append('PID=&H%02X' % d['pid'])
        lines.append('MASK=' + d['mask'])
        lines.append('FNCT=' + d['fnct'])
        for k, (m, en, it) in enumerate(d['states']):
            lines.append('STATO_%d=%s' % (k, condition(m)))
            lines.append('POS_%d_EN=%s' % (k, en))
            lines.append('POS_%d_IT=%s' % (k, it))
        lines.append('METRIC=' + d['metric'])
    return lines


DTCS = [
    ('P0100', 'Mass or volume air flow circuit'),
    ('P0101', 'Mass or volume air flow circuit range/performance'),
    ('P0102', 'Mass or volume air flow circuit low input'),
    ('P0103', 'Mass or volume air flow circuit high input'),
    ('P0105', 'Manifold absolute pressure/barometric pressure circuit'),
    ('P0106', 'Manifold absolute pressure/barometric pressure circuit range/performance'),
    ('P0107', 'Manifold absolute pressure/barometric pressure circuit low input'),
    ('P0108', 'Manifold absolute pressure/barometric pressure circuit high input'),
    ('P0110', 'Intake air temperature circuit'),
    ('P0115', 'Engine coolant temperature circuit'),
    ('P0120', 'Throttle position sensor circuit'),
    ('P0130', 'O2 sensor circuit (bank 1 sensor 1)'),
    ('P0131', 'O2 sensor circuit low voltage (bank 1 sensor 1)'),
    ('P0132', 'O2 sensor circuit high voltage (bank 1 sensor 1)'),
    ('P0133', 'O2 sensor circuit slow response (bank 1 sensor 1)'),
    ('P0134', 'O2 sensor circuit no activity detected (bank 1 sensor 1)'),
    ('P0136', 'O2 sensor circuit (bank 1 sensor 2)'),
    ('P0150', 'O2 sensor circuit (bank 2 sensor 1)'),
    ('P0170', 'Fuel trim (bank 1)'),
    ('P0171', 'System too lean (bank 1)'),
    ('P0172', 'System too rich (bank 1)'),
    ('P0173', 'Fuel trim (bank 2)'),
    ('P0174', 'System too lean (bank 2)'),
    ('P0175', 'System too rich (bank 2)'),
    ('P0200', 'Injector circuit'),
    ('P0201', 'Injector circuit - cylinder 1'),
    ('P0202', 'Injector circuit - cylinder 2'),
    ('P0203', 'Injector circuit - cylinder 3'),
    ('P0204', 'Injector circuit - cylinder 4'),
    ('P0205', 'Injector circuit - cylinder 5'),
    ('P0206', 'Injector circuit - cylinder 6'),
    ('P0207', 'Injector circuit - cylinder 7'),
    ('P0208', 'Injector circuit - cylinder 8'),
    ('P0300', 'Random or multiple cylinder misfire detected'),
    ('P0301', 'Cylinder 1 misfire detected'),
    ('P0302', 'Cylinder 2 misfire detected'),
    ('P0303', 'Cylinder 3 misfire detected'),
    ('P0304', 'Cylinder 4 misfire detected'),
    ('P0305', 'Cylinder 5 misfire detected'),
    ('P0306', 'Cylinder 6 misfire detected'),
    ('P0307', 'Cylinder 7 misfire detected'),
    ('P0308', 'Cylinder 8 misfire detected'),
    ('P0325', 'Knock sensor 1 circuit'),
    ('P0335', 'Crankshaft position sensor circuit'),
    ('P0340', 'Camshaft position sensor circuit'),
    ('P0400', 'Exhaust gas recirculation flow'),
    ('P0420', 'Catalyst system efficiency below threshold (bank 1)'),
    ('P0430', 'Catalyst system efficiency below threshold (bank 2)'),
    ('P0440', 'Evaporative emission control system'),
    ('P0500', 'Vehicle speed sensor'),
    ('P0505', 'Idle control system'),
    ('P0560', 'System voltage'),
    ('P0600', 'Serial communication link'),
    ('P0605', 'Internal control module memory check sum error'),
    ('P01XX', 'Fuel and air metering'),
    ('P02XX', 'Fuel and air metering (injector circuit)'),
    ('P03XX', 'Ignition system or misfire'),
    ('P04XX', 'Auxiliary emission controls'),
    ('P05XX', 'Vehicle speed, idle control and auxiliary inputs'),
    ('P06XX', 'Computer and auxiliary outputs'),
    ('P07XX', 'Transmission'),
    ('P08XX', 'Transmission'),
    ('P0XXX', 'Generic powertrain code'),
    ('P1XXX', 'Manufacturer-specific powertrain code'),
    ('P2XXX', 'Generic powertrain code'),
    ('P3XXX', 'Powertrain code'),
    ('PXXXX', 'Powertrain code'),
    ('CXXXX', 'Chassis code'),
    ('BXXXX', 'Body code'),
    ('UXXXX', 'Network communication code'),
]

INFO = [
    (1, 'VIN message count', 'Numero messaggi VIN'),
    (2, 'Vehicle identification number (VIN)', 'Numero di telaio (VIN)'),
    (3, 'Calibration ID message count', 'Numero messaggi ID calibrazione'),
    (4, 'Calibration ID', 'ID calibrazione'),
    (5, 'Calibration verification number count', 'Numero messaggi CVN'),
    (6, 'Calibration verification number (CVN)', 'Numero di verifica calibrazione (CVN)'),
]

SCAN_HTML = [
    '<!DOCTYPE html>',
    '<html>',
    '<head>',
    '<meta http-equiv="Content-Type" content="text/html; charset=windows-1252">',
    '<title>OBD scan</title>',
    '<style>',
    'body { font-family: sans-serif; font-size: 10pt; }',
    'table { border-collapse: collapse; }',
    'td, th { border: 1px solid #999999; padding: 2px 6px; }',
    'th { background: #dddddd; }',
    '</style>',
    '</head>',
    '<body>',
    '<h2><!--tab_C0--></h2>',
    '<table>',
    '<!--tab_C1-->',
    '<!--tab_C2-->',
    '</table>',
    '</body>',
    '</html>',
]

DEFAULT_SELECTION = [0x05, 0x0B, 0x0C, 0x0D, 0x11]


def main():
    write_lines('lng/PIDs$01$02.ini', pid_lines())
    lines = ['SAE J2012 trouble codes', '']
    lines += ['%s %s' % (code, text) for code, text in DTCS]
    assert all(len(code) == 5 for code, _ in DTCS)
    write_lines('lng/DTC_DESC.ini', lines)
    lines = []
    for t, en, it in INFO:
        lines += ['[INFO_%d]' % t, 'INFOTYPE=%d' % t, 'MASK=&HFFFFFFFF', 'NOME_EN=' + en, 'NOME_IT=' + it, '']
    write_lines('lng/INFO_DESC.OBD', lines)
    write_lines('lng/scan.html', SCAN_HTML)
    index = {d['pid']: i for i, d in reversed(list(enumerate(PIDS)))}
    write_lines('bin/SelPar.ini', [str(index[p]) for p in DEFAULT_SELECTION])


if __name__ == '__main__':
    main()

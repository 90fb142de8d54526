"""Generates the remaining files of the data set: the logger's variable list
and channel settings, the launcher's command list, the sound cues, the
language icons, the changeover-switch picture, the about text, the list of
vehicle makers and two short manuals."""

import math
import os

from kvrdata import BOOT_IDENTITIES, PRODUCTS, hexs, ident_frame, path, write_bytes, write_lines
import media

# Logger variables: block-1 value index, English name, Italian name, divisor, unit.
LOGGER_VARS = [
    (32, 'Engine speed', 'Giri motore', 1, 'rpm'),
    (15, 'Petrol time cyl. 1', 'Tempo benzina cil. 1', 1000, 'ms'),
    (14, 'Petrol time cyl. 2', 'Tempo benzina cil. 2', 1000, 'ms'),
    (13, 'Petrol time cyl. 3', 'Tempo benzina cil. 3', 1000, 'ms'),
    (12, 'Petrol time cyl. 4', 'Tempo benzina cil. 4', 1000, 'ms'),
    (7, 'Gas time inj. 1', 'Tempo gas inj. 1', 1000, 'ms'),
    (6, 'Gas time inj. 2', 'Tempo gas inj. 2', 1000, 'ms'),
    (5, 'Gas time inj. 3', 'Tempo gas inj. 3', 1000, 'ms'),
    (4, 'Gas time inj. 4', 'Tempo gas inj. 4', 1000, 'ms'),
    (33, 'Gas pressure', 'Pressione gas', 1000, 'bar'),
    (48, 'Manifold pressure', 'Pressione collettore', 1000, 'bar'),
    (34, 'Battery voltage', 'Tensione batteria', 1, 'V'),
    (35, 'Lambda 1', 'Lambda 1', 1, 'mV'),
    (36, 'Lambda 2', 'Lambda 2', 1, 'mV'),
    (38, 'Lambda output 1', 'Uscita lambda 1', 1, 'mV'),
    (39, 'Lambda output 2', 'Uscita lambda 2', 1, 'mV'),
    (42, 'Reducer temperature', 'Temperatura riduttore', 1, '°C'),
    (43, 'Gas temperature', 'Temperatura gas', 1, '°C'),
    (41, 'Gas level', 'Livello gas', 1, '#'),
    (50, 'Map column', 'Colonna mappa', 1, '#'),
    (51, 'Map row', 'Riga mappa', 1, '#'),
]

# Default channels 0..7: block-1 value index and Windows colour (red low byte).
# Gas pressure is a light blue: pure blue does not read on the black plot.
CHANNELS = [(15, 255), (7, 65280), (33, 16752704), (48, 65535), (35, 16711935), (42, 16776960), (43, 8421504),
            (32, 33023)]


def logger_files():
    lines = []
    for vid, en, it, div, unit in LOGGER_VARS:
        lines += ['[Var]', '%s,%s' % (en, it), str(vid), str(div), unit]
    write_lines('lng/OsciList.ini', lines)
    lines = ['[Desc]', 'id', 'id_grandezza_blocco1', 'Visibile', 'Colore', 'offset_%_altezza_video',
             'zoom_percentuale', '']
    for k, (vid, colour) in enumerate(CHANNELS):
        lines += ['[Var]', str(k), str(vid), '-1' if k < 4 else '0', str(colour), str(k * 12), '100', '']
    for product in PRODUCTS.values():
        write_lines('lng/' + product['osci'], lines)


def launcher():
    suite = [('[NAME]', 'KVR Suite'), ('[VER]', 'V.5.71'), ('[WIN_X]', '640'), ('[WIN_Y]', '480'),
             ('[WIN_FULL]', '0'), ('[FONT_NAME]', 'Sans Serif'), ('[FONT_SIZE]', '12'),
             ('[BORDER_COLOR]', '16777215'), ('[PIC_BACK_FILE]', '{NULL}'), ('[PIC_BACK_POS]', '0'),
             ('[BACK_COLOR]', '4210752'), ('[PIC_LOGO_FILE]', '{NULL}'), ('[PIC_POS]', '0'), ('[BORDER]', '15'),
             ('[LOGO_CONT]', '1'), ('[CMD_POS]', '0'), ('[CMD_COLOR]', '6316128'), ('[CMD_FONT_COLOR]', '16777215'),
             ('[CMD_COLOR_RIGHTONE]', '32768'), ('[PROG_BAR]', '1'), ('[PROG_HEIGHT]', '20'),
             ('[PROG_BAR_BACK_COLOR]', '16777215'), ('[PROG_BAR_FORE_COLOR]', '32768'),
             ('[PROG_BAR_STOP_ICO]', '{NULL}'), ('[PROG_BAR_PLAY_ICO]', '{NULL}'), ('[BOR_MUL]', '1'),
             ('[LOG_VIS]', '1')]
    lines = []
    for key, value in suite:
        lines += [key, value]
    lines += ['[KEY_FRAMES]', '0', '1000', '50', '0']
    # Each entry searches with its own product's identifications (the earlier
    # edition: the main product's first generation) and the boot-loader
    # answers, so an ECU lights the tile of the program that serves it.
    entries = (('LinkObd.ini', 'CorvidOBD_KVR', 'CorvidOBD KVR', 'obd', (0, 1, 2)),
               ('LinkVrx.ini', 'CorvidVRX_KVR', 'CorvidVRX KVR', 'vrx', (0, 1, 2)),
               ('LinkMka.ini', 'KVRMKA', 'KVR MKA', 'obd', (0,)))
    for n, (link, prog, caption, product, gens) in enumerate(entries):
        lines += ['[CMD_DATA_%d]' % n, link, prog, caption, '3', '{NULL}', '0', '{NULL}', '0', 'PortCom.ini']
        link_lines = ['[Setport,BaudRate,Bit,StopBit,Parity]', '38400,8,0,0',
                      '[AttesaByteTx_usec]', '500',
                      '[AttesaGlobale_usec]', '250000',
                      '[CRIPT PROTO]', '0']
        for gen in gens:
            link_lines += ['[FIRMWARE]', hexs(ident_frame(product, gen))]
        for boot in BOOT_IDENTITIES:
            link_lines += ['[VersioneEcuFault]', hexs(boot)]
        write_lines('bin/' + link, link_lines)
    write_lines('bin/Launcher.ini', lines)


def tone(freq, seconds, rate=8000, fade=0.01):
    n = int(seconds * rate)
    out = []
    for i in range(n):
        t = i / rate
        env = min(1.0, t / fade, (seconds - t) / fade)
        out.append(0.6 * env * math.sin(2 * math.pi * freq * t))
    return out


def sounds():
    # "sample taken": two short rising notes; "sampling": one short tick.
    media.wav(path('snd', 'sample_ok.wav'), tone(880, 0.09) + [0.0] * 160 + tone(1320, 0.12))
    media.wav(path('snd', 'sampling_run.wav'), tone(660, 0.05))


def icons():
    def english(x, y):
        if 10 <= x <= 13 or 6 <= y <= 9:
            return (200, 16, 46)
        return (255, 255, 255)

    def italian(x, y):
        return [(0, 146, 70), (255, 255, 255), (206, 43, 55)][x // 8]
    write_bytes('lng/ico/en.png', media.png(24, 16, english))
    write_bytes('lng/ico/it.png', media.png(24, 16, italian))


def switch_picture():
    """The changeover-switch panel, 77 x 73: a dark front with the push
    button and the column of five lamps (red lamp at the bottom)."""
    def pixel(x, y):
        if x < 2 or y < 2 or x > 74 or y > 70:
            return (90, 90, 90)
        # lamps at the left
        for k in range(5):
            cy = 10 + k * 13
            if (x - 14) ** 2 + (y - cy) ** 2 <= 16:
                return (220, 40, 40) if k == 4 else (40, 200, 60)
        # push button
        d = (x - 50) ** 2 + (y - 36) ** 2
        if d <= 256:
            return (170, 170, 175) if d <= 196 else (110, 110, 115)
        return (40, 40, 45)
    write_bytes('img/switch.jpg', media.jpeg(77, 73, pixel))


def about():
    text = [
        r'{\rtf1\ansi\ansicpg1252\deff0{\fonttbl{\f0\fswiss Arial;}}',
        r'\f0\fs24\b KVR gas-injection ECU software\b0\par',
        r'\fs20 Set-up, calibration, diagnosis and firmware update of the gas-injection ECU.\par',
        r'Version 5.71.04 - 03/03/2015\par',
        r'\par',
        r'Impostazione, taratura, diagnosi e aggiornamento firmware della centralina di iniezione gas.\par',
        r'}',
    ]
    write_lines('lng/About.rtf', text)


def makers():
    # The workshop completes the list; shown upper-cased.
    write_lines('Data/Costruttori.txt', ['Generic', 'Other'])


def pdf(rel, title, lines):
    """A one-page PDF with a few lines of text (Helvetica)."""
    def esc(s):
        return s.replace('\\', '\\\\').replace('(', '\\(').replace(')', '\\)')
    content = 'BT /F1 16 Tf 72 760 Td (%s) Tj /F1 11 Tf' % esc(title)
    for line in lines:
        content += ' 0 -18 Td (%s) Tj' % esc(line)
    content += ' ET'
    objs = ['<< /Type /Catalog /Pages 2 0 R >>',
            '<< /Type /Pages /Kids [3 0 R] /Count 1 >>',
            '<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R '
            '/Resources << /Font << /F1 5 0 R >> >> >>',
            '<< /Length %d >>\nstream\n%s\nendstream' % (len(content), content),
            '<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>']
    out = b'%PDF-1.4\n'
    offsets = []
    for i, o in enumerate(objs):
        offsets.append(len(out))
        out += ('%d 0 obj\n%s\nendobj\n' % (i + 1, o)).encode('cp1252')
    xref = len(out)
    out += ('xref\n0 %d\n0000000000 65535 f \n' % (len(objs) + 1)).encode()
    for off in offsets:
        out += ('%010d 00000 n \n' % off).encode()
    out += ('trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n' % (len(objs) + 1, xref)).encode()
    write_bytes(rel, out)


def manuals():
    pdf('pdf/Quick guide English.pdf', 'Quick guide', [
        '1. Connect the interface cable to the gas ECU and to the PC.',
        '2. Turn the ignition key on and start the program.',
        '3. The program finds the port and reads the ECU.',
        '4. Parameters: set the changeover, sensors and injectors.',
        '5. Auto tuning: with the engine warm, follow the steps on the page.',
        '6. Save the configuration before leaving the car.'])
    pdf('pdf/Guida rapida Italiano.pdf', 'Guida rapida', [
        '1. Collegare il cavo di interfaccia alla centralina gas e al PC.',
        '2. Inserire la chiave di accensione e avviare il programma.',
        '3. Il programma trova la porta e legge la centralina.',
        '4. Parametri: impostare commutazione, sensori e iniettori.',
        '5. Autotaratura: a motore caldo seguire i passi della pagina.',
        '6. Salvare la configurazione prima di lasciare l\'auto.'])


def main():
    logger_files()
    launcher()
    sounds()
    icons()
    switch_picture()
    about()
    makers()
    manuals()
    # The auto-tuning writes its run logs here; keep the folder in the tree.
    write_lines('Tune/.keep', [], final_newline=False)


if __name__ == '__main__':
    main()

"""Generates the language dictionaries: lng/dqn.diz (main product),
lng/dvr.diz (sibling product) and lng/diz.diz (earlier edition).

One layout for all three and for every language: entries 0..72 and 360 are
read by absolute number; every section starts with its marker, which stands
untranslated at the same index in every language, and holds one entry per
offset up to the highest offset any page reads.  Offsets no page reads carry
the placeholder PH.  Language 0 is English, language 1 Italian.
"""

from kvrdata import write_lines

PH = '-'

TITLES = {'dqn.diz': 'CorvidOBD KVR', 'dvr.diz': 'CorvidVRX KVR', 'diz.diz': 'KVR MKA'}

LANGS = [('#English&1&EN', 'en.png'), ('#Italiano&2&IT', 'it.png')]

# Entries read by absolute number: n -> (English, Italian).  Entry 0 (title)
# is filled per dictionary.
FIXED = {
    2: ('Invalid value', 'Valore non valido'),
    3: ('Value to add above the maximum:', 'Valore da sommare oltre il massimo:'),
    4: ('Value to add below the minimum:', 'Valore da sommare sotto il minimo:'),
    5: ('Percentage above the maximum:', 'Percentuale oltre il massimo:'),
    6: ('Percentage below the minimum:', 'Percentuale sotto il minimo:'),
    7: ('Value above the maximum:', 'Valore oltre il massimo:'),
    8: ('Value below the minimum:', 'Valore sotto il minimo:'),
    9: ('Writing to the ECU failed.', 'Scrittura nella centralina non riuscita.'),
    16: ('The engine-speed source cannot be changed while the car runs on gas with the key on.',
         'Impossibile cambiare la sorgente dei giri mentre l\'auto va a gas con la chiave inserita.'),
    17: ('Not possible while the key is on or the engine is running.',
         'Non possibile con la chiave inserita o con il motore acceso.'),
    18: ('On', 'Attivo'),
    19: ('Off', 'Disattivo'),
    20: ('LPG', 'GPL'),
    21: ('CNG', 'Metano'),
    23: ('Temperature (°C)', 'Temperatura (°C)'),
    24: ('Delay (s)', 'Ritardo (s)'),
    25: ('The ignition key is on. Change the injector model anyway?',
         'La chiave è inserita. Cambiare comunque il modello di iniettore?'),
    26: ('OBD function switched off: please wait...', 'Funzione OBD disattivata: attendere...'),
    27: ('Turn the ignition key on', 'Inserire la chiave di accensione'),
    28: ('OBD protocol found: reading the engine ECU...', 'Protocollo OBD trovato: lettura della centralina motore...'),
    29: ('Operation failed.', 'Operazione non riuscita.'),
    30: ('No OBD protocol answers.', 'Nessun protocollo OBD risponde.'),
    31: ('The engine ECU does not answer.', 'La centralina motore non risponde.'),
    32: ('OBD initialisation cancelled.', 'Inizializzazione OBD annullata.'),
    33: ('OBD initialisation completed.', 'Inizializzazione OBD completata.'),
    34: ('Close', 'Chiudi'),
    36: ('Switch the OBD function off before changing the lambda emulation.',
         'Disattivare la funzione OBD prima di cambiare l\'emulazione lambda.'),
    38: ('Firmware update not possible now: switch the key off and stop the engine.',
         'Aggiornamento firmware non possibile ora: togliere la chiave e spegnere il motore.'),
    39: ('The ECU firmware is newer than this program.',
         'Il firmware della centralina è più recente di questo programma.'),
    40: ('Install the latest version of the program. The program will now close.',
         'Installare l\'ultima versione del programma. Il programma ora si chiude.'),
    41: ('The OBD error list could not be written or read.',
         'Impossibile scrivere o leggere l\'elenco degli errori OBD.'),
    42: ('Turn the ignition key on to clear the errors.', 'Inserire la chiave per cancellare gli errori.'),
    43: ('Cancel', 'Annulla'),
    44: ('Auto tuning', 'Autotaratura'),
    45: ('COM ', 'COM '),
    46: ('USB', 'USB'),
    47: ('OFFLINE', 'NON COLLEGATO'),
    48: ('Searching the ECU on ', 'Ricerca centralina su '),
    49: ('Reading the ECU...', 'Lettura centralina...'),
    50: ('STOP', 'STOP'),
    51: ('No signal', 'Nessun segnale'),
    52: ('Signal 0-1 V', 'Segnale 0-1 V'),
    53: ('Signal 0-5 V', 'Segnale 0-5 V'),
    54: ('Deceleration', 'Decelerazione'),
    55: ('Acceleration', 'Accelerazione'),
    56: ('ECU connected', 'Centralina collegata'),
    57: ('The engine ECU does not report the fuel system status (PID 03).',
         'La centralina motore non fornisce lo stato del sistema di alimentazione (PID 03).'),
    60: ('Change the fuel type?', 'Cambiare il tipo di carburante?'),
    61: ('Load the selected system configuration?', 'Caricare la configurazione di sistema selezionata?'),
    63: ('Reset the gas map to the default values?', 'Riportare la mappa gas ai valori predefiniti?'),
    66: ('The ECU rpm table is not a valid staircase.', 'La tabella dei giri della centralina non è una scala valida.'),
    67: ('The ECU injection-time table is not a valid staircase.',
         'La tabella dei tempi di iniezione della centralina non è una scala valida.'),
    68: ('The rpm axis does not rise from 0 or is out of range.',
         'L\'asse dei giri non parte da 0 o è fuori campo.'),
    69: ('The injection-time axis does not rise from 0 or is out of range.',
         'L\'asse dei tempi di iniezione non parte da 0 o è fuori campo.'),
    70: ('The map axes are not valid.', 'Gli assi della mappa non sono validi.'),
    71: ('The ECU waits for a firmware of an unknown type.',
         'La centralina attende un firmware di tipo sconosciuto.'),
    72: ('Contact technical support. The program will now close.',
         'Contattare l\'assistenza tecnica. Il programma ora si chiude.'),
    360: ('The default configuration file has no map axes.',
          'Il file di configurazione predefinito non contiene gli assi della mappa.'),
}

D1 = ('Gas requested but the ECU stays on petrol.', 'Gas richiesto ma la centralina resta a benzina.')
D2 = ('The firmware file holds no addresses.', 'Il file firmware non contiene indirizzi.')
D3 = ('The ECU firmware build is newer than the file.', 'La versione del firmware in centralina è più recente del file.')

# Sections: marker, highest offset, texts by offset. The forms' own texts
# are kept in texts/*.py (see _merge_form_texts); a section here keeps only
# what no form file holds.
SECTIONS = [
    ('[Frm_Config]', 72, {
        1: ('Services output', 'Uscita servizi'),
        2: ('Engine speed wire', 'Filo giri'),
        3: ('Ignition coils', 'Numero bobine'),
        5: ('Emergency start', 'Avviamento di emergenza'),
        6: ('Changeover rpm', 'Giri di commutazione'),
        7: ('Changeover delay (s)', 'Ritardo commutazione (s)'),
        8: ('Changeover temperature (°C)', 'Temperatura di commutazione (°C)'),
        9: ('Forced changeover (s)', 'Commutazione forzata (s)'),
        10: ('Overlap time (ms)', 'Tempo di sovrapposizione (ms)'),
        11: ('Delay between injectors (ms)', 'Ritardo tra gli iniettori (ms)'),
        12: ('Changeover direction', 'Direzione di commutazione'),
        13: ('Deceleration hysteresis (rpm)', 'Isteresi in decelerazione (giri)'),
        14: ('Automatic hot start (s)', 'Partenza a caldo automatica (s)'),
        16: ('Cylinders', 'Numero cilindri'),
        18: ('Injector', 'Iniettore'),
        19: ('Injector type', 'Tipo iniettore'),
        21: ('Fuel', 'Alimentazione'),
        22: ('Minimum petrol time (ms)', 'Tempo minimo benzina (ms)'),
        23: ('Turbo engine', 'Motore turbo'),
        25: ('End of gas', 'Fine gas'),
        26: ('End-of-gas pressure (bar)', 'Pressione di fine gas (bar)'),
        27: ('End-of-gas delay (ms)', 'Ritardo di fine gas (ms)'),
        32: ('Manifold pressure sensor', 'Sensore pressione collettore'),
        33: ('Temperature sensor', 'Sensore di temperatura'),
        35: ('Level sensor', 'Sensore di livello'),
        42: ('Engine speed signal sensitivity (V)', 'Sensibilità segnale giri (V)'),
        47: ('Injection timing', 'Anticipo iniezione'),
        48: ('Single fuel', 'Monofuel'),
        49: ('High', 'Alta'),
        50: ('Low', 'Bassa'),
        51: ('System configuration', 'Configurazione di sistema'),
        52: ('Minimum gas temperature (°C)', 'Temperatura minima gas (°C)'),
        53: ('Gas temperature delta (°C)', 'Delta temperatura gas (°C)'),
        54: ('Gas level', 'Livello gas'),
        55: ('Temperatures', 'Temperature'),
        56: ('Pressures', 'Pressioni'),
        58: ('Start&Stop', 'Start&Stop'),
        59: ('Valvetronic', 'Valvetronic'),
        60: ('MultiAir', 'MultiAir'),
        61: ('Hot start', 'Partenza a caldo'),
        62: ('Signal from the injector', 'Segnale dall\'iniettore'),
        63: ('Signal from the injector (x2)', 'Segnale dall\'iniettore (x2)'),
        64: ('Engine speed wire', 'Filo giri'),
        65: ('Injector heating', 'Riscaldamento iniettori'),
        66: ('Engine speed signal sensitivity', 'Sensibilità segnale giri'),
        70: ('The turbo setting cannot be changed while the MultiAir mode is on.',
             'Impossibile cambiare l\'impostazione turbo con la modalità MultiAir attiva.'),
    }),
    ('[Frm_MapObd]', 51, {
        2: ('Open loop', 'Anello aperto'),
        3: ('Closed loop', 'Anello chiuso'),
        4: ('Open loop (driving)', 'Anello aperto (guida)'),
        5: ('Open loop (fault)', 'Anello aperto (guasto)'),
        6: ('Closed loop (fault)', 'Anello chiuso (guasto)'),
        7: ('No status', 'Nessuno stato'),
        8: ('GENERIC', 'GENERICO'),
    }),
    ('[Frm_Tuning]', 53, {}),
    ('[FrmMapAdat]', 50, {}),
    ('[Frm_AbilAutoAdat]', 5, {}),
    ('[Frm_Generale]', 40, {}),
    ('[FrmCompensaTbl]', 22, {
        1: ('Gas temperature', 'Temperatura gas'),
        2: ('Reducer temperature', 'Temperatura riduttore'),
        3: ('Gas pressure', 'Pressione gas'),
        4: ('Acceleration', 'Accelerazione'),
    }),
    ('[Frm_Param]', 29, {
        1: ('Full power', 'Massima potenza'),
        2: ('Idle', 'Minimo'),
        4: ('petrol', 'benzina'),
        5: ('Petrol contribution', 'Contributo benzina'),
    }),
    ('[Frm_Matrix]', 15, {
        10: ('Extra-injection filter', 'Filtro extra-iniezioni'),
    }),
    ('[Frm_Retta]', 21, {}),
    ('[Start_KVR_FRM_MTOP]', 8, {}),
    ('[Start_KVR_FRM_MENU]', 9, {}),
    ('[Start_KVR_DASHBOARD]', 22, {}),
    ('[FrmMisc]', 12, {
        4: ('Save the configuration', 'Salva la configurazione'),
        5: ('Open a configuration', 'Apri una configurazione'),
        6: ('Restore a configuration', 'Ripristina una configurazione'),
        12: ('Reset', 'Ripristina'),
    }),
    ('[ABOUT]', 12, {}),
    ('[START_ICONA]', 1, {}),          # +1 is each language's icon file name
    ('[Frm_InjSet]', 11, {}),
    ('[FrmSeqInj]', 21, {}),
    ('[Frm_ConfLambda]', 16, {}),
    ('[FrmLevel]', 7, {
        2: ('Gas level sensor', 'Sensore livello gas'),
        3: ('Reading', 'Lettura'),
        4: ('Filtered reading', 'Lettura filtrata'),
        5: ('Default', 'Predefinito'),
        6: ('Full', 'Pieno'),
        7: ('Reserve', 'Riserva'),
    }),
    ('[Frm_EnterValue]', 3, {
        1: ('Add', 'Somma'),
        2: ('Percent', 'Percentuale'),
        3: ('Absolute', 'Assoluto'),
    }),
    ('[Frm_Assi]', 16, {}),
    ('[Frm_SelAlim]', 3, {}),  # texts/firmware.py
    # +53: the auto-tuning's "gas requested, still on petrol" (moved off entry 16);
    # also at +1, the first offset the page leaves free.
    ('[Frm_AutoTuning]', 53, {1: D1, 53: D1}),
    ('[FrmErrEcu]', 8, {
        1: ('Description', 'Descrizione'),
        2: ('State', 'Stato'),
        3: ('Stored', 'Memorizzato'),
        4: ('Clear errors', 'Cancella errori'),
        7: ('Check', 'Controllo'),
        8: ('Lamp', 'Spia'),
    }),
    ('[FrmService]', 6, {
        1: ('Operating hours and service', 'Ore di funzionamento e tagliando'),
        2: ('Hours on gas', 'Ore a gas'),
        3: ('Hours on petrol', 'Ore a benzina'),
        4: ('Service interval (h)', 'Intervallo tagliando (h)'),
        5: ('Hours to the service', 'Ore al tagliando'),
        6: ('Reset', 'Azzera'),
    }),
    ('[Start_KVR_Diagnosis]', 23, {}),
    ('[Frm_Wizard]', 82, {}),
    ('[KVR_Err2]', 12, {
        1: ('ECU communication error.', 'Errore di comunicazione con la centralina.'),
        2: ('Command not executed by the ECU.', 'Comando non eseguito dalla centralina.'),
        3: ('Gas pressure sensor fault:', 'Guasto del sensore di pressione gas:'),
        4: ('sensor not connected.', 'sensore non collegato.'),
        5: ('reading out of range.', 'lettura fuori campo.'),
        6: ('Temperature sensor fault:', 'Guasto del sensore di temperatura:'),
        7: ('reducer sensor.', 'sensore del riduttore.'),
        8: ('gas sensor.', 'sensore del gas.'),
        9: ('Test not possible in the present conditions.', 'Test non possibile nelle condizioni attuali.'),
        10: ('Gas injector circuit fault:', 'Guasto del circuito iniettori gas:'),
        11: ('open circuit.', 'circuito aperto.'),
        12: ('short circuit.', 'cortocircuito.'),
    }),
    ('[FrmTestOBD]', 27, {}),
    ('[Frm_Logger]', 18, {}),
    # +6/+32: "no addresses in the image"; +7/+33: "ECU build newer" (moved off
    # entries 26 and 41; written at both the first free offsets inside the
    # section and the first ones after it).
    ('[Frm_Firmware]', 33, {
        6: D2, 7: D3, 32: D2, 33: D3,
        27: ('Firmware update mode entered.', 'Modalità di aggiornamento firmware attiva.'),
        28: ('Press OK to write the firmware into the ECU.', 'Premere OK per scrivere il firmware nella centralina.'),
    }),
    # Their texts: texts/firmware.py.
    ('[FrmDatiInst]', 11, {}),
    ('[FrmSalvaAprifile]', 20, {}),
]

# ECU faults, one entry each: description?state0|state1|state2.  Fault 21 is
# the injector fault (its state-1 text follows " Inj n").
FAULTS = [
    ('Gas pressure sensor?OK|Short circuit|Open circuit', 'Sensore pressione gas?OK|Cortocircuito|Circuito aperto'),
    ('Manifold pressure sensor?OK|Short circuit|Open circuit', 'Sensore pressione collettore?OK|Cortocircuito|Circuito aperto'),
    ('Reducer temperature sensor?OK|Short circuit|Open circuit', 'Sensore temperatura riduttore?OK|Cortocircuito|Circuito aperto'),
    ('Gas temperature sensor?OK|Short circuit|Open circuit', 'Sensore temperatura gas?OK|Cortocircuito|Circuito aperto'),
    ('Gas level sensor?OK|Short circuit|Open circuit', 'Sensore livello gas?OK|Cortocircuito|Circuito aperto'),
    ('Lambda sensor 1?OK|Signal too high|Signal missing', 'Sonda lambda 1?OK|Segnale troppo alto|Segnale assente'),
    ('Lambda sensor 2?OK|Signal too high|Signal missing', 'Sonda lambda 2?OK|Segnale troppo alto|Segnale assente'),
    ('Engine speed signal?OK|Signal missing|Signal irregular', 'Segnale giri motore?OK|Segnale assente|Segnale irregolare'),
    ('Battery voltage?OK|Too low|Too high', 'Tensione batteria?OK|Troppo bassa|Troppo alta'),
    ('Gas solenoid valves?OK|Short circuit|Open circuit', 'Elettrovalvole gas?OK|Cortocircuito|Circuito aperto'),
    ('Changeover switch?OK|Short circuit|Not connected', 'Commutatore?OK|Cortocircuito|Non collegato'),
    ('Gas pressure?OK|Too low|Too high', 'Pressione gas?OK|Troppo bassa|Troppo alta'),
    ('Reducer temperature?OK|Too low|Too high', 'Temperatura riduttore?OK|Troppo bassa|Troppo alta'),
    ('Gas temperature?OK|Too low|Too high', 'Temperatura gas?OK|Troppo bassa|Troppo alta'),
    ('End of gas?OK|By pressure|By time', 'Fine gas?OK|Per pressione|Per tempo'),
    ('Petrol injector signal?OK|Signal missing|Signal irregular', 'Segnale iniettori benzina?OK|Segnale assente|Segnale irregolare'),
    ('Injector heating?OK|Short circuit|Open circuit', 'Riscaldamento iniettori?OK|Cortocircuito|Circuito aperto'),
    ('Gas leak test?OK|Pressure drop|Test not done', 'Test tenuta gas?OK|Calo di pressione|Test non eseguito'),
    ('Reducer pressure regulation?OK|Pressure unstable|Pressure too low', 'Regolazione pressione riduttore?OK|Pressione instabile|Pressione troppo bassa'),
    ('Gas filter?OK|Clogged|Check', 'Filtro gas?OK|Intasato|Da controllare'),
    # the injector number goes right before state texts 1 and 2, hence their blank
    ('Gas injector?OK| open circuit| short circuit', 'Iniettore gas?OK| circuito aperto| cortocircuito'),
    ('OBD link?OK|No answer|Protocol error', 'Collegamento OBD?OK|Nessuna risposta|Errore di protocollo'),
    ('Lambda emulation?OK|Output short circuit|Output open', 'Emulazione lambda?OK|Uscita in cortocircuito|Uscita aperta'),
    ('ECU memory?OK|Configuration lost|Checksum error', 'Memoria centralina?OK|Configurazione persa|Errore di checksum'),
]
assert len(FAULTS) <= 32 and FAULTS[20][0].startswith('Gas injector')



def _merge_form_texts():
    """Adds the texts kept beside the forms that own them: every module
    scripts/data/texts/*.py holds TEXTS = {marker: (highest, {offset: (en, it)})}.
    A known marker gets its texts filled in (and its highest offset raised);
    a new marker is appended after the known sections, so no existing entry
    moves."""
    import importlib.util
    import pathlib
    folder = pathlib.Path(__file__).resolve().parent / 'texts'
    index = {s[0]: i for i, s in enumerate(SECTIONS)}
    # Pages that share an entry show one text: two files giving it different
    # texts would leave one page with the other's words, by file order.
    given = {}
    for path in sorted(folder.glob('*.py')):
        found = importlib.util.spec_from_file_location('texts_' + path.stem, path)
        mod = importlib.util.module_from_spec(found)
        found.loader.exec_module(mod)
        for marker, (highest, texts) in mod.TEXTS.items():
            assert all(1 <= off <= highest for off in texts), (path.name, marker)
            for off, t in texts.items():
                first = given.setdefault((marker, off), (path.name, t))
                if first[1] != t:
                    raise SystemExit('%s %s +%d: %s gives %r, %s gives %r' %
                                     ('texts differ for', marker, off, first[0], first[1], path.name, t))
            if marker in index:
                old_marker, old_highest, old_texts = SECTIONS[index[marker]]
                merged = dict(old_texts)
                for off, t in texts.items():
                    # the entries moved off fixed numbers stay where other code reads them
                    assert old_texts.get(off) not in (D1, D2, D3) or old_texts[off] == t, (path.name, marker, off)
                    merged[off] = t
                SECTIONS[index[marker]] = (marker, max(old_highest, highest), merged)
            else:
                index[marker] = len(SECTIONS)
                SECTIONS.append((marker, highest, dict(texts)))


_merge_form_texts()

MARKERS = [s[0] for s in SECTIONS] + ['[ERROR_ECU_max_255]', '[END_ERROR_ECU]']


def build(title):
    """Returns (entries per language, index of each marker)."""
    langs = [[None] * 73 for _ in LANGS]
    for li in range(len(LANGS)):
        for n in range(73):
            langs[li][n] = FIXED[n][li] if n in FIXED else PH
        langs[li][0] = title
    where = {}

    def place(block_texts):
        # block_texts: list of (en, it) or a callable per language
        start = len(langs[0])
        end = start + len(block_texts)
        if start <= 360 < end:
            for li in range(len(LANGS)):
                langs[li].extend([PH] * (360 - start))
                langs[li].append(FIXED[360][li])
            start = 361
        for li in range(len(LANGS)):
            langs[li].extend(t[li] for t in block_texts)
        return start

    for marker, highest, texts in SECTIONS:
        block = [(marker, marker)]
        for off in range(1, highest + 1):
            block.append(texts.get(off, (PH, PH)))
        if marker == '[START_ICONA]':
            block[1] = (LANGS[0][1], LANGS[1][1])
        where[marker] = place(block)
    block = [('[ERROR_ECU_max_255]', '[ERROR_ECU_max_255]')] + FAULTS + [('[END_ERROR_ECU]', '[END_ERROR_ECU]')]
    where['[ERROR_ECU_max_255]'] = place(block)
    where['[END_ERROR_ECU]'] = where['[ERROR_ECU_max_255]'] + len(FAULTS) + 1
    if len(langs[0]) <= 360:
        for li in range(len(LANGS)):
            langs[li].extend([PH] * (360 - len(langs[li])))
            langs[li].append(FIXED[360][li])
    return langs, where


def check(langs, where):
    n = len(langs[0])
    for li, entries in enumerate(langs):
        assert len(entries) == n
        assert all(e and e.strip() == e or e in ('COM ', 'Searching the ECU on ', 'Ricerca centralina su ')
                   or e.endswith(': ') for e in entries), li
        for marker, idx in where.items():
            assert entries[idx] == marker
            # the first occurrence wins: no earlier entry may equal a marker
            assert entries.index(marker) == idx
        assert '###' not in entries
        for e in entries:
            e.encode('cp1252')
    for idx in where.values():
        assert idx >= 73 and idx != 360


def main():
    for name, title in TITLES.items():
        langs, where = build(title)
        check(langs, where)
        lines = []
        for li, (header, _icon) in enumerate(LANGS):
            lines += ['###', header] + langs[li]
        write_lines('lng/' + name, lines)


if __name__ == '__main__':
    main()

"""Texts of the configuration pages: the simplified carburation page, the
injection-management page, the lambda page and the sensors page."""

TEXTS = {
    '[Frm_Matrix]': (16, {
        # +11 (the acceleration table's button) is the line editor's text.
        12: ('rpm', 'giri/min'),
        13: ('Petrol time (ms)', 'Tempo benzina (ms)'),
        14: ('Turn the gas map into the line of ratios? The map mode will be left.',
             'Trasformare la mappa gas nella retta dei rapporti? La modalità mappa verrà abbandonata.'),
        15: ('Map to line', 'Mappa in retta'),
        # The flat-map check box: each shown value stands for its 2 x 2 block.
        16: ('Flat map', 'Spiana'),
    }),
    '[Frm_Param]': (29, {
        1: ('High rpm strategy', 'Strategia ad alti giri'),
        2: ('Low rpm strategy', 'Strategia a bassi giri'),
        3: ('None', 'Nessuna'),
        4: ('Strategy 1', 'Strategia 1'),
        5: ('Petrol contribution', 'Contributo benzina'),
        6: ('Contribution rpm range', 'Intervallo giri contributo'),
        7: ('Petrol time (ms)', 'Tempo benzina (ms)'),
        8: ('Contribution (ms)', 'Contributo (ms)'),
        9: ('Minimum rpm', 'Giri minimi'),
        10: ('Upper rpm', 'Giri superiori'),
        11: ('Full power rpm range', 'Intervallo giri massima potenza'),
        12: ('Strategy 2', 'Strategia 2'),
        13: ('Gas dead time (ms)', 'Tempo morto gas (ms)'),
        14: ('Petrol dead time (ms)', 'Tempo morto benzina (ms)'),
        15: ('Injections', 'Numero iniezioni'),
        17: ('Maximum duty', 'Duty massimo'),
        18: ('Maximum duty time', 'Tempo duty massimo'),
        19: ('Maximum duty hysteresis', 'Isteresi duty massimo'),
        20: ('Full power hysteresis (rpm)', 'Isteresi massima potenza (giri)'),
        21: ('Full power hysteresis (time)', 'Isteresi massima potenza (tempo)'),
        22: ('Low rpm', 'Bassi giri'),
        23: ('Full power', 'Massima potenza'),
        24: ('Contribution', 'Contributo'),
        25: ('Maximum duty', 'Duty massimo'),
        26: ('The gas dead time comes with the injector model.',
             'Il tempo morto gas è dato dal modello di iniettore.'),
        27: ('Change it anyway?', 'Cambiarlo comunque?'),
        28: ('from', 'da'),
        29: ('to', 'a'),
    }),
    # "[Frm_MapObd]" +42 (the advanced-parameters caption) is the OBD page's text.
    '[FrmSeqInj]': (21, {
        # +5 to +7 (the sequence status) are the sequence pop-up's texts.
        20: ('anticipated', 'anticipata'),
        21: ('in phase', 'in fase'),
    }),
    '[Frm_ConfLambda]': (16, {
        1: ('Lambda sensor', 'Sonda lambda'),
        2: ('Emulation', 'Emulazione'),
        3: ('Lambda 1 signal', 'Segnale lambda 1'),
        4: ('Lambda 2 signal', 'Segnale lambda 2'),
        5: ('Emulation delay (s)', 'Ritardo emulazione (s)'),
        6: ('Front', 'Anteriore'),
        7: ('Rear', 'Posteriore'),
        8: ('High level (V)', 'Livello alto (V)'),
        9: ('Low level (V)', 'Livello basso (V)'),
        10: ('Emulation table', 'Tabella di emulazione'),
        11: ('Adaptation on', 'Adattamento attivo'),
        12: ('mbar / rpm', 'mbar / giri'),
        14: ('Lambda filter', 'Filtro lambda'),
        15: ('Lambda output 1 (V)', 'Uscita lambda 1 (V)'),
        16: ('Lambda output 2 (V)', 'Uscita lambda 2 (V)'),
    }),
    # The page shows the end-of-gas delay in seconds.
    '[Frm_Config]': (72, {
        27: ('End-of-gas delay (s)', 'Ritardo di fine gas (s)'),
    }),
}

"""Texts of the changeover page, the injector set-up and injector sequence
pop-ups (the changeover-switch panel shows no text)."""

TEXTS = {
    '[Frm_Config]': (72, {
        67: ('MultiAir / turbo', 'MultiAir / turbo'),
        68: ('Mode 2 (turbo)', 'Modo 2 (turbo)'),
        69: ('Mode 1', 'Modo 1'),
        70: ('MultiAir mode 2 is blocked on this ECU: the setting stays off.',
             'Il modo 2 MultiAir è bloccato su questa centralina: l\'impostazione resta disattiva.'),
        72: ('Gas heater', 'Riscaldatore gas'),
    }),
    '[Frm_InjSet]': (11, {
        1: ('Inj', 'Inj'),
        2: ('Gas', 'Gas'),
        3: ('Petrol', 'Benzina'),
        4: ('Gas offset', 'Offset gas'),
    }),
    '[FrmSeqInj]': (21, {
        1: ('Petrol inj.', 'Inj. benzina'),
        2: ('Order:', 'Ordine:'),
        3: ('Acquire the sequence', 'Acquisisci la sequenza'),
        4: ('The engine must run on petrol above 200 rpm: start it, or change over to petrol, first.',
            'Il motore deve girare a benzina sopra 200 giri: avviarlo, o passare a benzina, prima.'),
        # The ECU's sequence status (15:77): 1 and 2 are the two reasons an
        # acquisition fails, every other value (0 after a good one) the order
        # in force. Each fits the pop-up's first line after "Order: ".
        5: ('not acquired', 'non acquisita'),
        6: ('not on petrol', 'non a benzina'),
        7: ('found', 'trovata'),
        8: ('Reset the sequence', 'Azzera la sequenza'),
        9: ('Anticipated sequence', 'Sequenza anticipata'),
        12: ('An injector is not set up: set up every injector first.',
             'Un iniettore non è configurato: configurare prima tutti gli iniettori.'),
        # The note lists each changeover setting that is not at its plain
        # value with the plain value the acquisition works with, not the
        # value the changeover page shows.
        16: ('During the acquisition the ECU works with these values, whatever the changeover page holds:',
             'Durante l\'acquisizione la centralina lavora con questi valori, qualunque sia l\'impostazione della pagina Passaggio:'),
        17: ('The ECU could not find the injection order: the sequence is left as it was.',
             'La centralina non ha trovato l\'ordine di iniezione: la sequenza resta com\'era.'),
        18: ('Two gas outputs are driven by the same petrol injector.',
             'Due uscite gas sono pilotate dallo stesso iniettore benzina.'),
        19: ('Check the sequence.', 'Controllare la sequenza.'),
    }),
}

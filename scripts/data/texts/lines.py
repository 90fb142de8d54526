"""Texts of the line editor, the compensation page and the fuel-feed
choice dialog."""

TEXTS = {
    '[Frm_Retta]': (20, {
        1: ('Gas time (ms)', 'T gas (ms)'),
        2: ('Petrol time (ms)', 'T benzina (ms)'),
        4: ('Pos. (ms)', 'Pos. (ms)'),
        5: ('Corr. (ms)', 'Corr. (ms)'),
        7: ('Alfa', 'Alfa'),
        8: ('Offset', 'Offset'),
        9: ('Reload the default line of this fuel feed? The line on the page is replaced.',
            'Ricaricare la retta predefinita di questa alimentazione? La retta della pagina viene sostituita.'),
        10: ('Put every point on the straight line?', 'Portare tutti i punti sulla retta?'),
        11: ('Switch the ECU from the line to the map?', 'Passare la centralina dalla retta alla mappa?'),
        12: ('Gas dead time: ', 'Tempo morto gas: '),
        13: ('Minimum opening: ', 'Apertura minima: '),
        15: ('Compensation tables', 'Tabelle di compensazione'),
        16: ('Default line', 'Retta predefinita'),
        17: ('Change the correction', 'Modifica la correzione'),
        18: ('Move the point', 'Sposta il punto'),
        19: ('Every point on the straight line', 'Tutti i punti sulla retta'),
        20: ('Switch to the map', 'Passa alla mappa'),
    }),
    '[Frm_Matrix]': (15, {
        11: ('Acceleration table', 'Tabella accelerazione'),
    }),
    '[FrmCompensaTbl]': (22, {
        5: ('Enabled', 'Abilitata'),
        7: ('Min/Max TInj', 'Min/Max TInj'),
        8: ('Min/Max %', 'Min/Max %'),
        9: ('Restore the tables of a fuel feed', 'Ripristina le tabelle di un\'alimentazione'),
        10: ('Nominal pressure', 'Pressione nominale'),
        11: ('Return speed', 'Ritorno'),
        12: ('Correction', 'Correzione'),
        13: ('Acceleration monitor', 'Monitor accelerazione'),
        14: ('MultiAir', 'MultiAir'),
        15: ('°C', '°C'),
        16: ('%', '%'),
        17: ('bar', 'bar'),
        18: ('ms', 'ms'),
        19: ('Disabled', 'Disabilitata'),
        20: ('MultiAir (injection management)', 'MultiAir (gestione iniezione)'),
        21: ('Rpm threshold', 'Soglia giri'),
        22: ('Pressure threshold', 'Soglia pressione'),
    }),
    '[Frm_InjSet]': (11, {
        11: ('Extra-injection sensitivity', 'Sensibilità extra-iniezioni'),
    }),
    '[Frm_SelAlim]': (3, {
        3: ('Choose the fuel feed:', 'Scegliere l\'alimentazione:'),
    }),
}

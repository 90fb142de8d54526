"""Texts of the gas map editor's forms: the gas map page's tooltips, the
value-entry dialog that every grid editor uses and the axis editor."""

TEXTS = {
    '[Frm_Matrix]': (9, {
        # +14, the question before the map is turned into the line, is the
        # carburation page's (config.py): the gas map page's switch asks it too.
        6: ('Change the map axes', 'Modifica gli assi della mappa'),
        7: ('Switch the ECU to the line of ratios', 'Passa la centralina alla retta dei rapporti'),
        8: ('Step of 0.5', 'Passo di 0,5'),
        9: ('Edit the map on the simplified carburation page',
            'Modifica la mappa nella pagina di carburazione semplificata'),
    }),
    '[Frm_Retta]': (15, {
        15: ('Compensation tables', 'Tabelle di compensazione'),
    }),
    '[Frm_EnterValue]': (3, {
        1: ('[+/-] Add to the cells', '[+/-] Somma alle celle'),
        2: ('[%] Change by a percentage', '[%] Varia in percentuale'),
        3: ('[=] Set the cells to the value', '[=] Imposta il valore'),
    }),
    '[Frm_Assi]': (16, {
        1: ('TInj (ms)', 'TInj (ms)'),
        2: ('rpm', 'giri/min'),
        3: ('Map axes', 'Assi della mappa'),
        4: ('OK', 'OK'),
        5: ('Default', 'Predefiniti'),
        6: ('Cancel', 'Annulla'),
        7: ('Axes', 'Assi'),
        8: ('Autoscale TInj', 'Autoscala TInj'),
        9: ('Autoscale rpm', 'Autoscala giri'),
        10: ('Spread the values of "', 'Distribuire in modo uniforme i valori di "'),
        11: ('" evenly between the first and the last?', '" tra il primo e l\'ultimo?'),
        12: ('Load the default axes and write them to the ECU?',
             'Caricare gli assi predefiniti e scriverli nella centralina?'),
        13: ('Each axis value must be at least one step (64 rpm, 0.128 ms) above the one before it.',
             'Ogni valore degli assi deve superare il precedente di almeno un passo (64 giri/min, 0,128 ms).'),
        14: ('Set this injection-time axis and write it to the ECU?',
             'Impostare questo asse dei tempi di iniezione e scriverlo nella centralina?'),
        15: ('Extended TInj axis', 'Asse TInj esteso'),
        16: ('Reduced TInj axis', 'Asse TInj ridotto'),
    }),
}

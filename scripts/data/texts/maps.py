"""Texts of the gas map editor's forms: the gas map page's tooltips and the
value-entry dialog that every grid editor uses."""

TEXTS = {
    '[Frm_Matrix]': (9, {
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
}

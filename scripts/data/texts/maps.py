"""Texts of the gas map editor's forms: the value-entry dialog that every
grid editor uses."""

TEXTS = {
    '[Frm_EnterValue]': (3, {
        1: ('[+/-] Add to the cells', '[+/-] Somma alle celle'),
        2: ('[%] Change by a percentage', '[%] Varia in percentuale'),
        3: ('[=] Set the cells to the value', '[=] Imposta il valore'),
    }),
}

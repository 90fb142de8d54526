"""The busy indicator's word, blinking in the middle of the main window
while an ECU operation runs; its strip holds one short word."""

TEXTS = {
    '[FrmUpdate]': (1, {
        1: ('UPDATE', 'AGGIORNAMENTO'),
    }),
}

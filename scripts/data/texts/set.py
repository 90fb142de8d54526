"""Texts of the settings page and of the ECU information it composes for the
firmware page (the language and font panel shows only flags and names)."""

TEXTS = {
    '[FrmMisc]': (13, {
        1: ('Language', 'Lingua'),
        2: ('Communication port', 'Porta di comunicazione'),
        7: ('Search', 'Cerca'),
        8: ('Offline', 'Offline'),
        9: ('Replay', 'Riproduci'),
        11: ('Manuals', 'Manuali'),
        13: ('The ECU is busy with another operation: the value was not saved. Press Enter again in a moment.',
             'La centralina sta eseguendo un\'altra operazione: il valore non è stato salvato. Premere di nuovo Invio tra poco.'),
    }),
    '[ABOUT]': (12, {
        1: ('ECU information', 'Informazioni centralina'),
        3: ('S/N batch: ', 'N/S lotto: '),
        4: ('Week/Year: ', 'Settimana/Anno: '),
        6: ('Client: ', 'Cliente: '),
        7: ('SL: ', 'SL: '),
        8: ('Cylinders: ', 'Cilindri: '),
        9: ('Hardware: ', 'Hardware: '),
        10: ('Program version:', 'Versione programma:'),
        11: ('ECU firmware: ', 'Firmware centralina: '),
        12: ('Firmware file: ', 'File firmware: '),
    }),
}

"""Texts of the navigation forms: the home menu's titles (shared by the
main-sections strip, whose last button reads the entry after the exit
title) and the parameter strip's captions (also the earlier edition's
seven-button strip, which reads the first seven). The strips scale their
fonts with the window, so a caption stays one short word or two."""

TEXTS = {
    '[Start_KVR_FRM_MENU]': (9, {
        1: ('Parameters', 'Parametri'),
        2: ('Monitor', 'Monitor'),
        3: ('Auto tuning', 'Autotuning'),
        4: ('Diagnosis', 'Diagnosi'),
        5: ('Advanced', 'Avanzate'),
        6: ('Files', 'File'),
        7: ('ECU', 'Centralina'),
        8: ('Exit', 'Uscita'),
        9: ('Logger', 'Logger'),
    }),
    '[Start_KVR_FRM_MTOP]': (8, {
        1: ('Changeover', 'Passaggio'),
        2: ('Sensors', 'Sensori'),
        3: ('Mixture', 'Miscela'),
        4: ('Petrol', 'Benzina'),
        5: ('Lambda', 'Lambda'),
        6: ('OBD', 'OBD'),
        7: ('Diagnosis', 'Diagnosi'),
        8: ('Adaptive', 'Adattativa'),
    }),
}

# Texts of the main window's link: the restore of the settings saved before
# an interrupted auto-tuning.
TEXTS = {
    '[MDIFrm_Link]': (3, {
        1: ('The settings saved before the interrupted auto-tuning could not all be written back to the ECU. '
            'They will be written again at the next connection.',
            'Non è stato possibile riscrivere in centralina tutte le impostazioni salvate prima '
            'dell\'autotaratura interrotta. Verranno riscritte al prossimo collegamento.'),
        2: ('The interrupted auto-tuning had not saved the ECU settings yet, so nothing was written back. '
            'Check the ECU settings.',
            'L\'autotaratura interrotta non aveva ancora salvato le impostazioni della centralina: '
            'nulla è stato riscritto. Controllare le impostazioni della centralina.'),
        3: ('The settings saved before the interrupted auto-tuning were not written back: the program works '
            'offline. The ECU may still hold the auto-tuning settings: check them at the next connection.',
            'Le impostazioni salvate prima dell\'autotaratura interrotta non sono state riscritte: il programma '
            'lavora non collegato. La centralina può avere ancora le impostazioni dell\'autotaratura: '
            'controllarle al prossimo collegamento.'),
    }),
}

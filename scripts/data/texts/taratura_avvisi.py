# Texts of the auto-tuning run's own warnings: the configuration file saved
# before the run, a parameter file it cannot use, a run log it cannot write,
# and a roll-back left for the next connection.
TEXTS = {
    '[Taratura_Avvisi]': (6, {
        1: ('The ECU configuration as it was before the auto-tuning is saved in the file:',
            'La configurazione della centralina com\'era prima dell\'autotaratura è salvata nel file:'),
        2: ('The auto-tuning parameter file has a value that cannot be used. The auto-tuning does not start. '
            'Key and line:',
            'Il file dei parametri dell\'autotaratura contiene un valore non utilizzabile. L\'autotaratura non '
            'parte. Chiave e riga:'),
        3: ('The auto-tuning\'s run log cannot be written; the auto-tuning goes on without it:',
            'Il registro dell\'autotaratura non può essere scritto; l\'autotaratura prosegue senza:'),
        4: ('The ECU configuration could not be saved before the auto-tuning, so nothing was changed. The '
            'auto-tuning does not start. File:',
            'Non è stato possibile salvare la configurazione della centralina prima dell\'autotaratura, quindi '
            'nulla è stato modificato. L\'autotaratura non parte. File:'),
        5: ('The link to the ECU was lost: the settings saved before the auto-tuning will be written back at the '
            'next connection.',
            'Il collegamento con la centralina si è interrotto: le impostazioni salvate prima dell\'autotaratura '
            'verranno riscritte al prossimo collegamento.'),
        6: ('The ECU could not be put back as it was before the auto-tuning: the settings saved before the run '
            'will be written back at the next connection.',
            'Non è stato possibile riportare la centralina com\'era prima dell\'autotaratura: le impostazioni '
            'salvate prima della prova verranno riscritte al prossimo collegamento.'),
    }),
}

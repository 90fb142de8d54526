"""Texts of the data logger's page: the toolbar's tooltips, the message of
an opened log without its configuration, and the OBD read-out's titles and
state words."""

TEXTS = {
    '[Frm_Logger]': (22, {
        1: ('Zoom out the selected channel', 'Riduci lo zoom del canale selezionato'),
        2: ('Zoom in the selected channel', 'Ingrandisci il canale selezionato'),
        3: ('Move the selected channel up', 'Sposta in alto il canale selezionato'),
        4: ('Move the selected channel down', 'Sposta in basso il canale selezionato'),
        5: ('Open a log', 'Apri un log'),
        6: ('Save the recording as a log', 'Salva la registrazione come log'),
        7: ('Start recording', 'Avvia la registrazione'),
        8: ('Stop recording', 'Ferma la registrazione'),
        9: ('Previous page', 'Pagina precedente'),
        10: ('Show a longer time', 'Mostra un tempo più lungo'),
        11: ('Spread the channels over the plot', 'Distribuisci i canali sul grafico'),
        12: ('Show a shorter time', 'Mostra un tempo più breve'),
        13: ('Next page', 'Pagina successiva'),
        14: ('The configuration saved with this log was not found: the log is shown '
             'with the configuration in memory.',
             'La configurazione salvata con questo log non è stata trovata: il log '
             'viene mostrato con la configurazione in memoria.'),
        15: ('OBD bank 1', 'OBD banco 1'),
        16: ('OBD bank 2', 'OBD banco 2'),
        17: ('Closed loop', 'Anello chiuso'),
        18: ('Open loop', 'Anello aperto'),
        19: ('The recording cannot start. This file cannot be written:',
             'Impossibile avviare la registrazione. Questo file non può essere scritto:'),
        20: ('The log could not be saved as', 'Impossibile salvare il log come'),
        21: ('The configuration was not saved beside the log: another operation is pending.',
             "La configurazione non è stata salvata accanto al log: un'altra operazione è in corso."),
        22: ('The export could not be written to', "Impossibile scrivere l'esportazione in"),
    }),
}

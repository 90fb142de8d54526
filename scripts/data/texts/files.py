"""Texts of the configuration files: the names of the kinds of file in the
program's file dialogs, and what the main window says when Files -> Save
(or the configuration saved beside a log) could not be written."""

TEXTS = {
    # The dialogs' filters: the name, then the patterns in brackets.
    '[FiltriFile]': (6, {
        1: ('Config Files', 'File di configurazione'),
        2: ('Text Files', 'File di testo'),
        3: ('View Files', 'File di registrazione'),
        4: ('Mod Files', 'File di esportazione'),
        5: ('Map Files', 'File di mappa'),
        6: ('All Files', 'Tutti i file'),
    }),
    # Operation 8 failed: the cause (+1 or +6), the file (+2 and its path),
    # what the file of that name holds (+3 or +4), and after a cut +5.
    '[MDIFrm_SalvataggioFile]': (6, {
        1: ('The configuration was not saved: the link to the ECU was lost while the ECU was being read.',
            'La configurazione non è stata salvata: il collegamento con la centralina si è interrotto durante '
            'la lettura della centralina.'),
        2: ('File:', 'File:'),
        3: ('The file of that name keeps what it held before.',
            'Il file con quel nome conserva il contenuto di prima.'),
        4: ('No file was created.', 'Non è stato creato alcun file.'),
        5: ('Save again once the link to the ECU is back.',
            'Salvare di nuovo quando il collegamento con la centralina è ripristinato.'),
        6: ('The ECU was read, but the file could not be written (a missing or read-only folder, or a full '
            'disk): the configuration was not saved.',
            'La centralina è stata letta, ma il file non è stato scritto (cartella mancante o in sola lettura, '
            'oppure disco pieno): la configurazione non è stata salvata.'),
    }),
}

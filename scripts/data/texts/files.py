"""Texts of the configuration files: the names of the kinds of file in the
program's file dialogs, what the main window says when Files -> Save (or
the configuration saved beside a log) could not be written, what the files
page says of the copies a firmware update keeps and of a file it cannot
load or save now, and what a firmware update does to a load still queued."""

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
    # The files page's own entries after +24 (texts/firmware.py has +1 to
    # +24). A copy an update kept: +25, the serial number, ", ", +26 and
    # the date and time ("06/05/2024 06:05"), "."; without serial +27 in
    # place of +25 and the number. The strips call the firmware page "ECU".
    '[FrmSalvaAprifile]': (31, {
        25: ('A copy kept by a firmware update: the configuration of the ECU with serial number',
             'Copia conservata da un aggiornamento del firmware: la configurazione della centralina con '
             'numero di serie'),
        26: ('saved on', 'salvata il'),
        27: ('A copy kept by a firmware update: the configuration of an ECU without serial number',
             'Copia conservata da un aggiornamento del firmware: la configurazione di una centralina senza '
             'numero di serie'),
        28: ('The ECU waits for a firmware and cannot take a configuration now: the file was not loaded. '
             'Update the firmware on the ECU page, then open the file again.',
             'La centralina attende un firmware e ora non può ricevere una configurazione: il file non è '
             'stato caricato. Aggiornare il firmware nella pagina Centralina, poi aprire di nuovo il file.'),
        29: ('The ECU is not connected: the file was not loaded. Open it again once the ECU is connected.',
             'La centralina non è collegata: il file non è stato caricato. Aprirlo di nuovo quando la '
             'centralina è collegata.'),
        30: ('The ECU waits for a firmware and holds no configuration to save: nothing was saved.',
             'La centralina attende un firmware e non contiene una configurazione da salvare: non è stato '
             'salvato nulla.'),
        31: ('The ECU is not connected: nothing was saved. Save again once the ECU is connected.',
             'La centralina non è collegata: non è stato salvato nulla. Salvare di nuovo quando la '
             'centralina è collegata.'),
    }),
    # A firmware update begins while a load still waits for its turn: +1,
    # then the file on a line of its own.
    '[MDIFrm_CaricamentoLasciato]': (1, {
        1: ('This file was not loaded: the firmware update writes the ECU\'s configuration itself. Open the '
            'file again once the update has ended:',
            'Questo file non è stato caricato: l\'aggiornamento del firmware scrive da sé la configurazione '
            'della centralina. Aprire di nuovo il file al termine dell\'aggiornamento:'),
    }),
}

# Texts of the main window's link: a configuration file loaded only in part
# or refused whole, a map write cut half way,
# offline edits offered for saving before a full read, the end of the program
# or a file opened replaces them, and the
# restore of the settings saved before an interrupted auto-tuning.
TEXTS = {
    '[MDIFrm_File]': (7, {
        1: ('The configuration file was not loaded completely: the ECU may now hold only part of it. '
            'Load the file again.',
            'Il file di configurazione non è stato caricato completamente: ora la centralina può contenerne '
            'solo una parte. Caricare di nuovo il file.'),
        2: ('The configuration holds changes made offline that are not saved in a file, and reading the ECU '
            'replaces them. Save them to a configuration file first?',
            'La configurazione contiene modifiche fatte senza collegamento che non sono salvate in un file, e '
            'la lettura della centralina le sostituisce. Salvarle prima in un file di configurazione?'),
        3: ('The changes could not be saved, so the ECU is not read. File:',
            'Non è stato possibile salvare le modifiche, quindi la centralina non viene letta. File:'),
        4: ('The configuration holds changes made offline that are not saved in a file, and they are lost when '
            'the program closes. Save them to a configuration file first?',
            'La configurazione contiene modifiche fatte senza collegamento che non sono salvate in un file, e '
            'vanno perse alla chiusura del programma. Salvarle prima in un file di configurazione?'),
        5: ('The changes could not be saved, so the program stays open. File:',
            'Non è stato possibile salvare le modifiche, quindi il programma resta aperto. File:'),
        6: ('The configuration holds changes made offline that are not saved in a file, and the file opened '
            'replaces them. Save them to a configuration file first?',
            'La configurazione contiene modifiche fatte senza collegamento che non sono salvate in un file, e '
            'il file aperto le sostituisce. Salvarle prima in un file di configurazione?'),
        7: ('The changes could not be saved, so the file is not opened. File:',
            'Non è stato possibile salvare le modifiche, quindi il file non viene aperto. File:'),
    }),
    '[MDIFrm_FileRifiutato]': (7, {
        1: ('The configuration file is damaged: one of its sections does not hold sound ECU data.',
            'Il file di configurazione è danneggiato: una delle sue sezioni non contiene dati validi della '
            'centralina.'),
        2: ('The configuration file is cut short: part of the configuration is missing.',
            'Il file di configurazione è troncato: manca una parte della configurazione.'),
        3: ('The configuration file was made for another product.',
            'Il file di configurazione è stato creato per un altro prodotto.'),
        4: ('The file was not loaded and nothing was written: the ECU keeps the configuration it had.',
            'Il file non è stato caricato e non è stato scritto nulla: la centralina mantiene la configurazione '
            'che aveva.'),
        5: ('The file was not loaded: the configuration shown has not changed.',
            'Il file non è stato caricato: la configurazione mostrata non è cambiata.'),
        6: ('File:', 'File:'),
        7: ('Section:', 'Sezione:'),
    }),
    '[MDIFrm_MappaInterrotta]': (3, {
        1: ('The gas map was written only in part: the link failed after some of the changed pieces of the map '
            'had reached the ECU. The ECU now runs on a map that is new in those pieces and as it was in the '
            'others, and this page shows it so.',
            'La mappa gas è stata scritta solo in parte: il collegamento si è interrotto dopo che alcune delle '
            'parti modificate della mappa avevano raggiunto la centralina. Ora la centralina lavora con una mappa '
            'nuova in quelle parti e com\'era nelle altre, e questa pagina la mostra così.'),
        2: ('Pieces of the map written into the ECU:', 'Parti della mappa scritte in centralina:'),
        3: ('Write the map again once the link is back: the pieces still missing are sent then.',
            'Scrivere di nuovo la mappa quando il collegamento è tornato: le parti mancanti vengono inviate '
            'allora.'),
    }),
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

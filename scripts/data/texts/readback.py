# Texts of a configuration write that the ECU did not give back as written:
# a configuration file (the files page, a template, the update's restore)
# and a gas map write, with what did not take.
TEXTS = {
    '[MDIFrm_Verifica]': (11, {
        1: ('The configuration file did not take in the ECU: read back after the writes, the ECU does not hold '
            'what was written. Nothing was saved in the ECU\'s memory: it keeps the configuration it had.',
            'Il file di configurazione non è stato recepito dalla centralina: riletta dopo la scrittura, la '
            'centralina non contiene quanto scritto. Nella memoria della centralina non è stato salvato nulla: '
            'mantiene la configurazione che aveva.'),
        2: ('File:', 'File:'),
        3: ('Not taken:', 'Non recepito:'),
        4: ('The ECU seems to have restarted during the write (a reset, or the key turned off and on).',
            'La centralina sembra essersi riavviata durante la scrittura (un reset, o la chiave spenta e '
            'riaccesa).'),
        5: ('The pages show what the ECU holds. Load the file again.',
            'Le pagine mostrano quanto contiene la centralina. Caricare di nuovo il file.'),
        6: ('The ECU could not be read back after the writes.',
            'Non è stato possibile rileggere la centralina dopo la scrittura.'),
        7: ('The gas map did not take in the ECU: these pieces of the map are not in the ECU as written.',
            'La mappa gas non è stata recepita dalla centralina: questi pezzi della mappa non sono in centralina '
            'come scritti.'),
        8: ('Pieces of the map (rpm columns):', 'Pezzi della mappa (colonne dei giri):'),
        9: ('The configuration bytes written with the map did not take either.',
            'Anche i byte di configurazione scritti con la mappa non sono stati recepiti.'),
        10: ('This page shows the map the ECU holds. Write the map again.',
             'Questa pagina mostra la mappa contenuta nella centralina. Scrivere di nuovo la mappa.'),
        11: ('The link to the ECU was lost: this page shows the map the ECU held before the write, and the map '
             'it holds once it has been read again.',
             'Il collegamento con la centralina si è interrotto: questa pagina mostra la mappa che la centralina '
             'aveva prima della scrittura, e quella che contiene appena è stata riletta.'),
    }),
}

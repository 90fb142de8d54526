# Texts of a write whose read-back, taken after its last request, does not
# show what was written: a pending-edit write the ECU did not keep, a
# restart met during a write and the edits it took away, and what the ECU
# runs on after a configuration load that did not take.
TEXTS = {
    '[MDIFrm_ScritturaFallita]': (9, {
        5: ('The change did not take: read back after the write, the ECU holds another value. '
            'The page shows the values the ECU holds.',
            'La modifica non è stata recepita: riletta dopo la scrittura, la centralina contiene un altro '
            'valore. La pagina mostra i valori contenuti nella centralina.'),
        6: ('The ECU seems to have restarted during the write (a reset, or the key turned off and on): it runs '
            'on the configuration saved in its memory. The page shows the values the ECU holds.',
            'La centralina sembra essersi riavviata durante la scrittura (un reset, o la chiave spenta e '
            'riaccesa): lavora con la configurazione salvata nella sua memoria. La pagina mostra i valori '
            'contenuti nella centralina.'),
        7: ('This change did not take:', 'Questa modifica non è stata recepita:'),
        8: ('Changes made earlier and not saved in the ECU\'s memory were lost with the restart:',
            'Le modifiche fatte prima e non salvate nella memoria della centralina sono andate perse con il '
            'riavvio:'),
        9: ('This change took.', 'Questa modifica è stata recepita.'),
    }),
    '[MDIFrm_Verifica]': (28, {
        12: ('The configuration file did not take in the ECU: read back after the writes, the ECU does not '
             'hold what was written.',
             'Il file di configurazione non è stato recepito dalla centralina: riletta dopo la scrittura, la '
             'centralina non contiene quanto scritto.'),
        13: ('Nothing of it was kept: the ECU runs on the configuration it had before the load, as it was '
             'read back now.',
             'Non ne è rimasto nulla: la centralina lavora con la configurazione che aveva prima del '
             'caricamento, come è stata riletta ora.'),
        14: ('The ECU runs on a mix of the file and of the configuration it had, until the key is turned '
             'off. Of the file it holds:',
             'La centralina lavora con un misto del file e della configurazione che aveva, finché non si '
             'spegne la chiave. Del file contiene:'),
        15: ('The file was saved in the ECU\'s memory, but the ECU could not be read back after the save to '
             'confirm it.',
             'Il file è stato salvato nella memoria della centralina, ma dopo il salvataggio non è stato '
             'possibile rileggerla per confermarlo.'),
        16: ('The link was lost while the ECU saved the file: it runs on the file now, and may not have '
             'saved it in its memory.',
             'Il collegamento si è interrotto mentre la centralina salvava il file: ora lavora con il file, e '
             'potrebbe non averlo salvato nella sua memoria.'),
        17: ('The pages show what the ECU holds once it has been read again. Load the file again.',
             'Le pagine mostrano quanto contiene la centralina appena è stata riletta. Caricare di nuovo il '
             'file.'),
        18: ('The ECU restarted during the write (a reset, or the key turned off and on): the map runs as '
             'saved in its memory where this write did not reach it again.',
             'La centralina si è riavviata durante la scrittura (un reset, o la chiave spenta e riaccesa): la '
             'mappa è quella salvata nella sua memoria dove questa scrittura non l\'ha raggiunta di nuovo.'),
        19: ('Changes made earlier and not saved in the ECU\'s memory were lost with the restart:',
             'Le modifiche fatte prima e non salvate nella memoria della centralina sono andate perse con il '
             'riavvio:'),
        20: ('The map written took in the ECU.', 'La mappa scritta è stata recepita dalla centralina.'),
        21: ('The adaptation table of the file did not take in the ECU: read back after the write, it does '
             'not hold what was written. The page shows what the ECU holds.',
             'La tabella di adattamento del file non è stata recepita dalla centralina: riletta dopo la '
             'scrittura, non contiene quanto scritto. La pagina mostra quanto contiene la centralina.'),
        22: ('Once the link is back and the ECU has been read again, a message says which pieces of the map '
             'took.',
             'Appena il collegamento torna e la centralina è stata riletta, un messaggio dice quali pezzi della '
             'mappa sono stati recepiti.'),
        23: ('Read again once the link was back: the gas map written before the link was lost took in the '
             'ECU.',
             'Riletta al ritorno del collegamento: la mappa gas scritta prima dell\'interruzione è stata '
             'recepita dalla centralina.'),
        24: ('Read again once the link was back: of the gas map written before the link was lost, these '
             'pieces are not in the ECU as written.',
             'Riletta al ritorno del collegamento: della mappa gas scritta prima dell\'interruzione, questi '
             'pezzi non sono in centralina come scritti.'),
        25: ('What of it the ECU holds is known only once it is read again: once the link is back, the ECU is '
             'read, put back on the configuration it had before the load, and a message says what it runs on.',
             'Quanto ne contiene la centralina si sa solo dopo averla riletta: appena il collegamento torna, la '
             'centralina viene riletta, riportata alla configurazione che aveva prima del caricamento, e un '
             'messaggio dice con che cosa lavora.'),
        26: ('Read again once the link was back: the configuration file written before the link was lost did not '
             'take in the ECU.',
             'Riletta al ritorno del collegamento: il file di configurazione scritto prima dell\'interruzione non '
             'è stato recepito dalla centralina.'),
        27: ('The link to the ECU was lost before anything of the file was written (check the cable, the power and '
             'the key): the ECU runs unchanged on the configuration it had.',
             'Il collegamento con la centralina si è interrotto prima che fosse scritta qualunque parte del file '
             '(controllare il cavo, l\'alimentazione e la chiave): la centralina lavora senza modifiche con la '
             'configurazione che aveva.'),
        28: ('The configuration file was not loaded whole into the ECU.',
             'Il file di configurazione non è stato caricato completamente nella centralina.'),
    }),
}

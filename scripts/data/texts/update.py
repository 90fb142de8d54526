"""Texts the firmware update adds to the firmware page: a backup that cannot
be written, read back whole or moved to its dated copy, another ECU on the
cable than the one read, a stop after the request into programming mode or
after the erase by what the ECU answers then, a restore that did not go
through by what the ECU holds, the questions asked when a backup an
interrupted update kept for an ECU meets that ECU again, and the box of a
file load the link cut."""

TEXTS = {
    '[Frm_Firmware]': (99, {
        # +55, the folder, +56.
        55: ('The backup of the ECU configuration cannot be written in the folder:',
             'Il salvataggio della configurazione della centralina non si può scrivere nella cartella:'),
        56: ('The update did not start. Free some space on that disk or make the folder writable, press Cancel, then Update again.',
             'L\'aggiornamento non è partito. Liberare spazio su quel disco o rendere scrivibile la cartella, premere Annulla e poi di nuovo Aggiorna.'),
        # +57, the file, +58.
        57: ('The configuration saved for the update does not read back whole:',
             'La configurazione salvata per l\'aggiornamento non si rilegge integra:'),
        58: ('The update did not start. Check that disk, press Cancel, then Update again.',
             'L\'aggiornamento non è partito. Controllare quel disco, premere Annulla e poi di nuovo Aggiorna.'),
        59: ('The update stopped after the ECU was asked into programming mode: it may be waiting for a firmware now.',
             'L\'aggiornamento si è fermato dopo la richiesta di programmazione: ora la centralina potrebbe attendere un firmware.'),
        60: ('Its configuration saved before the update stays kept for it and is written back by the next update. Check the cable, press Cancel, then Update again.',
             'La sua configurazione salvata prima dell\'aggiornamento resta conservata e viene riscritta dal prossimo aggiornamento. Controllare il cavo, premere Annulla e poi di nuovo Aggiorna.'),
        61: ('The ECU did not answer afterwards, so it is not known whether it is unchanged. Check the cable and the ignition key, press Cancel, then Update again.',
             'In seguito la centralina non ha risposto: non si sa se sia rimasta invariata. Controllare il cavo e la chiave, premere Annulla e poi di nuovo Aggiorna.'),
        # The questions: +62, the date and time, +63; +64 for a blank
        # production record; then +65 to +68, or +69 to +71.
        62: ('An interrupted update saved a configuration of this ECU on',
             'Un aggiornamento interrotto ha salvato una configurazione di questa centralina il'),
        63: ('and it is still kept.', 'ed è ancora conservata.'),
        64: ('The production record of this ECU is blank (no serial number): the program cannot tell whether that configuration is this ECU\'s.',
             'I dati di produzione di questa centralina sono vuoti (nessun numero di serie): il programma non può sapere se quella configurazione sia di questa centralina.'),
        # Asked only when the ECU holds changes made since, or the production
        # record is blank; Cancel is preselected. +62 ... +72, the file, [+64],
        # [+65 and the sections], then +73, +66, +67, +68.
        65: ('Since then the ECU got changes in:', 'Da allora la centralina ha ricevuto modifiche in:'),
        66: ('Yes: the ECU keeps what it holds now, those changes included; the saved configuration stays in a dated copy.',
             'Sì: la centralina mantiene quello che ha adesso, modifiche comprese; la configurazione salvata resta in una copia datata.'),
        67: ('No: the saved configuration is written back after the update; what the ECU holds now is saved first.',
             'No: dopo l\'aggiornamento viene riscritta la configurazione salvata; quello che la centralina ha adesso viene salvato prima.'),
        68: ('Cancel: the update stops, and nothing is changed.',
             'Annulla: l\'aggiornamento si ferma e non viene cambiato nulla.'),
        69: ('Write that configuration back into this ECU after the update?',
             'Riscrivere quella configurazione in questa centralina dopo l\'aggiornamento?'),
        70: ('Yes: it is written back.', 'Sì: viene riscritta.'),
        71: ('No: the ECU gets the default configuration, and the saved one stays kept.',
             'No: la centralina riceve la configurazione predefinita, e quella salvata resta conservata.'),
        72: ('It is kept in:', 'È conservata in:'),
        73: ('Which configuration shall the ECU have after the update?',
             'Quale configurazione deve avere la centralina dopo l\'aggiornamento?'),
        # The ECU on the cable is not the one the page read: +74, +75.
        74: ('The ECU on the cable is not as this page read it: another ECU was connected, or it restarted since.',
             'La centralina sul cavo non è come questa pagina l\'ha letta: è stata collegata un\'altra centralina, oppure si è riavviata nel frattempo.'),
        75: ('Nothing was sent to it. Press Cancel: the program reads the ECU again; then press Update.',
             'Non le è stato inviato nulla. Premere Annulla: il programma rilegge la centralina; poi premere Aggiorna.'),
        76: ('The update was stopped: nothing was sent to the ECU, and it keeps its configuration. The saved configuration stays kept for this ECU.',
             'L\'aggiornamento è stato fermato: non è stato inviato nulla alla centralina, che mantiene la sua configurazione. La configurazione salvata resta conservata per questa centralina.'),
        # A stop where the ECU answered as its firmware afterwards: +77 or
        # +80, then +78 or +79.
        77: ('The ECU refused the programming mode: the update did not start. Press Cancel, then Update again.',
             'La centralina ha rifiutato la modalità di programmazione: l\'aggiornamento non è partito. Premere Annulla e poi di nuovo Aggiorna.'),
        78: ('Read after the stop, the ECU is unchanged: it keeps its firmware and configuration, OBD adaptation included.',
             'Riletta dopo l\'arresto, la centralina è invariata: mantiene firmware e configurazione, adattamento OBD compreso.'),
        79: ('The OBD adaptation, switched off for the update, could not be switched on again: switch it on from the OBD page once connected.',
             'L\'adattamento OBD, spento per l\'aggiornamento, non si è potuto riaccendere: riaccenderlo dalla pagina OBD una volta collegati.'),
        80: ('The update stopped before the programming: a request of the update was not answered.',
             'L\'aggiornamento si è fermato prima della programmazione: una richiesta dell\'aggiornamento non ha avuto risposta.'),
        # After the erase: +81 (the new firmware answered), +82 and +83 (no
        # answer since); then +84 and the copy when a backup is kept.
        81: ('The firmware was written, but the update was cut before the configuration was written back: the ECU runs the new firmware with the configuration it came with.',
             'Il firmware è stato scritto, ma l\'aggiornamento si è interrotto prima di riscrivere la configurazione: la centralina funziona con il nuovo firmware e la configurazione che lo accompagna.'),
        82: ('The update was cut after the ECU memory was erased, and the ECU has not answered since.',
             'L\'aggiornamento si è interrotto dopo la cancellazione della memoria della centralina, che da allora non ha risposto.'),
        83: ('Keep the ECU powered and the cable connected, then press Cancel: this page then says what the ECU runs.',
             'Lasciare la centralina alimentata e il cavo collegato, poi premere Annulla: questa pagina dirà che cosa esegue.'),
        84: ('The configuration saved before the update stays kept and is written back by the next update.',
             'La configurazione salvata prima dell\'aggiornamento resta conservata e viene riscritta dal prossimo aggiornamento.'),
        # A pending backup that could not be moved to its dated copy: +85,
        # the file, then +86 (stopped) or +87 (beside an outcome).
        85: ('The configuration kept for this ECU could not be moved to a dated copy:',
             'La configurazione conservata per questa centralina non si può spostare in una copia datata:'),
        86: ('The update did not start. Free some space or move that file elsewhere, then press Cancel and Update again.',
             'L\'aggiornamento non è partito. Liberare spazio o spostare altrove quel file, poi premere Annulla e di nuovo Aggiorna.'),
        87: ('It is older than what the ECU holds now: move it out of its folder, or the next update takes it for this ECU\'s.',
             'È più vecchia di quello che la centralina ha adesso: spostarla fuori dalla sua cartella, altrimenti il prossimo aggiornamento la prende per quella di questa centralina.'),
        # The pending backup alone could not be written: +88, the file, +89.
        88: ('The backup of the ECU configuration could not be written:',
             'Il salvataggio della configurazione della centralina non si è potuto scrivere:'),
        89: ('The update did not start. Check that disk and that file, press Cancel, then Update again.',
             'L\'aggiornamento non è partito. Controllare quel disco e quel file, premere Annulla e poi di nuovo Aggiorna.'),
        # A restore that did not go through, by what the ECU holds.
        90: ('The firmware was written and the vehicle\'s configuration is in the ECU: read after the cut, it holds the configuration saved before the update. Press Cancel.',
             'Il firmware è stato scritto e la configurazione del veicolo è nella centralina: riletta dopo l\'interruzione, contiene la configurazione salvata prima dell\'aggiornamento. Premere Annulla.'),
        91: ('The firmware was written, but the ECU does not hold all of the vehicle\'s configuration. Not as saved before the update:',
             'Il firmware è stato scritto, ma la centralina non contiene tutta la configurazione del veicolo. Non come salvate prima dell\'aggiornamento:'),
        92: ('(as the new firmware came with them).', '(come le ha portate il nuovo firmware).'),
        93: ('The firmware was written and the vehicle\'s configuration was saved in the ECU memory, but the ECU could not be read afterwards to confirm it.',
             'Il firmware è stato scritto e la configurazione del veicolo è stata salvata nella memoria della centralina, ma poi non si è potuta rileggere per confermarlo.'),
        94: ('The ECU could not be read afterwards: what it holds is known once it is read again.',
             'In seguito la centralina non si è potuta leggere: quello che contiene si saprà quando viene riletta.'),
        95: ('Until the key is turned off, the ECU runs on the vehicle\'s settings only in:',
             'Fino allo spegnimento della chiave la centralina funziona con le impostazioni del veicolo solo in:'),
        96: ('The firmware was written, but the vehicle\'s configuration did not take: the ECU holds the configuration the new firmware came with.',
             'Il firmware è stato scritto, ma la configurazione del veicolo non è stata recepita: la centralina contiene la configurazione portata dal nuovo firmware.'),
        97: ('Press Cancel, then Update.', 'Premere Annulla e poi Aggiorna.'),
        # Kept on the page under the version advice while the backup waits.
        98: ('The configuration saved before the last update is kept for this ECU: press Update to write it back.',
             'La configurazione salvata prima dell\'ultimo aggiornamento è conservata per questa centralina: premere Aggiorna per riscriverla.'),
        99: ('A copy to open on the configuration files page:',
             'Una copia da aprire nella pagina dei file di configurazione:'),
    }),
    # A file load the link cut after its first write: after "[MDIFrm_File]"
    # +1, +1; two line breaks, +2 and the file; for an ECU with a backup kept
    # by an interrupted update, +3 and that file on a line of its own.
    '[MDIFrm_CaricamentoInterrotto]': (3, {
        1: ('The link to the ECU failed while the file was written: a request got no answer (check the cable, the power and the key).',
            'Il collegamento con la centralina si è interrotto durante la scrittura del file: una richiesta non ha avuto risposta (controllare il cavo, l\'alimentazione e la chiave).'),
        2: ('File:', 'File:'),
        3: ('The configuration an interrupted firmware update saved for this ECU stays kept, and the next update writes it back:',
            'La configurazione salvata per questa centralina da un aggiornamento del firmware interrotto resta conservata, e il prossimo aggiornamento la riscrive:'),
    }),
}

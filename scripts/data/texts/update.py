"""Texts the firmware update adds to the firmware page: a backup that cannot
be written or read back whole, a stop after the request into programming
mode, and the questions asked when a backup an interrupted update kept for
an ECU meets that ECU again."""

TEXTS = {
    '[Frm_Firmware]': (71, {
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
        65: ('Keep the configuration the ECU holds now?', 'Mantenere la configurazione che la centralina ha adesso?'),
        66: ('Yes: the ECU keeps it, and the older configuration stays in a dated copy.',
             'Sì: la centralina la mantiene, e la configurazione più vecchia resta in una copia datata.'),
        67: ('No: the older configuration is written back after the update.',
             'No: dopo l\'aggiornamento viene riscritta la configurazione più vecchia.'),
        68: ('The configuration the ECU holds now is saved first either way.',
             'In entrambi i casi la configurazione attuale della centralina viene salvata prima.'),
        69: ('Write that configuration back into this ECU after the update?',
             'Riscrivere quella configurazione in questa centralina dopo l\'aggiornamento?'),
        70: ('Yes: it is written back.', 'Sì: viene riscritta.'),
        71: ('No: the ECU gets the default configuration, and the saved one stays kept.',
             'No: la centralina riceve la configurazione predefinita, e quella salvata resta conservata.'),
    }),
}

# Texts of the main window: the question before the program ends with the
# ECU possibly left without a working firmware, and what a box about a pending-edit write that
# failed adds after "Operation failed.", by the step the write stopped at.
TEXTS = {
    '[MDIFrm_SenzaFirmware]': (2, {
        # The page is named as the main-sections strip names it.
        1: ('The ECU may be left without a working firmware: it waits in programming mode or in its boot loader, '
            'and it will not run until an update succeeds. Update it again from the ECU page before closing the program.',
            'La centralina potrebbe restare senza un firmware funzionante: attende in modalità di programmazione o nel '
            'boot loader, e non funzionerà finché un aggiornamento non riesce. Aggiornarla di nuovo dalla pagina '
            'Centralina prima di chiudere il programma.'),
        # No is preselected: a key press keeps the program open.
        2: ('Close the program anyway?', 'Chiudere comunque il programma?'),
    }),
    '[MDIFrm_ScritturaFallita]': (4, {
        1: ('The change was not written: the ECU did not answer, so nothing was sent to it. '
            'The page shows the values the ECU holds.',
            'La modifica non è stata scritta: la centralina non ha risposto, quindi non le è stato inviato nulla. '
            'La pagina mostra i valori contenuti nella centralina.'),
        2: ('The change was not confirmed: the ECU refused it or did not answer the write. The page shows '
            'the values the ECU held before the change, until the next connection reads the ECU again.',
            'La modifica non è stata confermata: la centralina l\'ha rifiutata o non ha risposto alla scrittura. '
            'La pagina mostra i valori che la centralina aveva prima della modifica, finché il prossimo '
            'collegamento non rilegge la centralina.'),
        3: ('The change was sent, but the ECU did not answer when it was read back, so it is not known '
            'whether it took. The page shows the values read before the change, until the next connection '
            'reads the ECU again.',
            'La modifica è stata inviata, ma la centralina non ha risposto alla rilettura, quindi non si sa se '
            'è stata accettata. La pagina mostra i valori letti prima della modifica, finché il prossimo '
            'collegamento non rilegge la centralina.'),
        4: ('The change was written and read back, but the link to the ECU has to be set up again. '
            'The page shows the values the ECU holds.',
            'La modifica è stata scritta e riletta, ma il collegamento con la centralina deve essere '
            'ristabilito. La pagina mostra i valori contenuti nella centralina.'),
    }),
}

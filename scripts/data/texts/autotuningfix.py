"""Texts of the auto-tuning added after its first texts: what the idle
calibration waits for between its cycles, the engine speed against the idle
it waits for, and what a run that lost the link does with the ECU."""

TEXTS = {
    '[Frm_AutoTuning]': (62, {
        # Follows the idle calibration's heading, then the cycle's number.
        54: ('cycle', 'ciclo'),
        # The countdowns before a cycle's samples: a blank and the seconds
        # follow each.
        55: ('Waiting for the engine to run steadily on gas before the first samples, seconds:',
             'Attesa che il motore giri stabile a gas prima dei primi campioni, secondi:'),
        56: ('Gas time corrected: waiting for the engine to settle on it, seconds:',
             'Tempo gas corretto: attesa che il motore si assesti, secondi:'),
        57: ('Within tolerance: waiting before the samples that confirm it, seconds:',
             'In tolleranza: attesa prima dei campioni che lo confermano, secondi:'),
        # Each followed by a blank, the engine speed and "rpm".
        58: ('Engine speed now:', 'Regime attuale:'),
        59: ('Idle reached below:', 'Minimo raggiunto sotto:'),
        60: ('The link to the ECU is lost: as soon as it answers again, the ECU is put back as it was before the run.',
             'Il collegamento con la centralina si è interrotto: appena risponde di nuovo, la centralina viene '
             'riportata com\'era prima della taratura.'),
        61: ('The ECU could not be put back as it was before the run: it is tried again at the next connection.',
             'Non è stato possibile riportare la centralina com\'era prima della taratura: si riprova al prossimo '
             'collegamento.'),
        # The idle sampling once its settling time is over: a blank, the
        # samples taken, "/" and the samples it takes follow.
        62: ('Hold the engine steady: sample', 'Mantenere il motore stabile: campione'),
    }),
}

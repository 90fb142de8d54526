# Texts of the main program's start-up: the block definitions file it
# cannot use, named in the box before the program closes.
TEXTS = {
    '[ModMain_Avvio]': (2, {
        1: ('The block definitions file cannot be read: it is missing, empty or damaged. Without it the program '
            'cannot reach the ECU, and it closes. Reinstall the program.',
            'Il file delle definizioni dei blocchi non può essere letto: manca, è vuoto o è danneggiato. Senza di '
            'esso il programma non può raggiungere la centralina, e si chiude. Reinstallare il programma.'),
        2: ('File:', 'File:'),
    }),
}

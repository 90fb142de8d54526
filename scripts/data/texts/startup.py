# Texts of the main program's start-up: the configuration file it could not
# read whole, and the folder line under the name of every file a start-up
# box names.
TEXTS = {
    '[ModMain_Avvio]': (4, {
        3: ('The configuration file cannot be read whole: it is missing, cut short or damaged. The program goes '
            'on, but some lists of injectors, sensors and settings may be missing or incomplete. Reinstall the '
            'program.',
            'Il file di configurazione non può essere letto per intero: manca, è troncato o è danneggiato. Il '
            'programma prosegue, ma alcuni elenchi di iniettori, sensori e impostazioni possono mancare o essere '
            'incompleti. Reinstallare il programma.'),
        4: ('Folder:', 'Cartella:'),
    }),
}

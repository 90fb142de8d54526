# Texts of the main program's start-up: the lists of parts and settings it
# could not read whole (named by their role: "configuration file" is the
# files page's word for a vehicle's saved configuration), and the folder
# line under the name of every file a start-up box names.
TEXTS = {
    '[ModMain_Avvio]': (4, {
        3: ('The program\'s lists of injectors, sensors and settings cannot be read whole: their file is missing, '
            'cut short or damaged. The program goes on, but some lists on its pages may be missing or incomplete. '
            'Reinstall the program.',
            'Gli elenchi di iniettori, sensori e impostazioni del programma non possono essere letti per intero: il '
            'loro file manca, è troncato o è danneggiato. Il programma prosegue, ma alcuni elenchi delle sue pagine '
            'possono mancare o essere incompleti. Reinstallare il programma.'),
        4: ('Folder:', 'Cartella:'),
    }),
}

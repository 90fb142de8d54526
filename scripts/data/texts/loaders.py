# Texts of the refusal of a configuration file, beside those of link.py:
# what the file is when it is no configuration to check section by section.
TEXTS = {
    '[MDIFrm_FileRifiutato]': (11, {
        8: ('The file is empty.', 'Il file è vuoto.'),
        9: ('The file is not a configuration file.', 'Il file non è un file di configurazione.'),
        10: ('The file could not be read.', 'Non è stato possibile leggere il file.'),
        11: ('The program\'s default configuration file, from which this file takes the sections it lacks, is not '
             'whole (damaged, cut short or missing): nothing of it may reach the ECU.',
             'Il file di configurazione predefinito del programma, da cui questo file prende le sezioni che gli '
             'mancano, non è integro (danneggiato, troncato o mancante): niente di esso deve arrivare alla '
             'centralina.'),
    }),
}

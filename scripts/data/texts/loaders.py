# Texts of the refusal of a configuration file, beside those of link.py:
# what the file is when it is no configuration to check section by section.
TEXTS = {
    '[MDIFrm_FileRifiutato]': (10, {
        8: ('The file is empty.', 'Il file è vuoto.'),
        9: ('The file is not a configuration file.', 'Il file non è un file di configurazione.'),
        10: ('The file could not be read.', 'Non è stato possibile leggere il file.'),
    }),
}

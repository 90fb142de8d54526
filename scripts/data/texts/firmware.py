"""Texts of the firmware page, of the installer archive dialog and of the
configuration-files page (with the restore question it shares with the gas
map's fuel-choice dialog, and the button labels it reads after [FrmMisc])."""

TEXTS = {
    # +6, +7 (no addresses, ECU build newer) and +27, +28 stay as the
    # generator has them.
    '[Frm_Firmware]': (31, {
        1: ('Update', 'Aggiorna'),
        2: ('OK', 'OK'),
        3: ('Cancel', 'Annulla'),
        4: ('ECU firmware:', 'Firmware centralina:'),
        5: ('Firmware file:', 'File firmware:'),
        8: ('Saving the ECU configuration...', 'Salvataggio della configurazione della centralina...'),
        9: ('Preparing the ECU for programming...', 'Preparazione della centralina alla programmazione...'),
        10: ('Erasing the ECU memory...', 'Cancellazione della memoria della centralina...'),
        11: ('Writing the firmware...', 'Scrittura del firmware...'),
        12: ('Ending the programming...', 'Chiusura della programmazione...'),
        13: ('Restoring the configuration...', 'Ripristino della configurazione...'),
        14: ('To update the ECU firmware press', 'Per aggiornare il firmware della centralina premere'),
        15: ('The update could not start: the ECU did not answer.',
             'L\'aggiornamento non è partito: la centralina non ha risposto.'),
        16: ('The ECU is unchanged. Check the cable and the ignition key, press Cancel and then Update again.',
             'La centralina non è stata modificata. Controllare il cavo e la chiave, premere Annulla e poi di nuovo Aggiorna.'),
        17: ('The update was interrupted: the ECU has no working firmware now.',
             'L\'aggiornamento si è interrotto: ora la centralina non ha un firmware funzionante.'),
        18: ('Keep the ECU powered. Press Cancel, then Update again to write the firmware once more.',
             'Lasciare la centralina alimentata. Premere Annulla e poi di nuovo Aggiorna per riscrivere il firmware.'),
        19: ('The firmware was written, but the configuration could not be restored.',
             'Il firmware è stato scritto, ma non è stato possibile ripristinare la configurazione.'),
        20: ('Press Cancel; once connected, open the file qn.tmp of the bin folder from the configuration files page.',
             'Premere Annulla; una volta collegati, aprire il file qn.tmp della cartella bin dalla pagina dei file di configurazione.'),
        21: ('Firmware update completed.', 'Aggiornamento del firmware completato.'),
        22: ('A newer build of the ECU firmware is available.',
             'È disponibile una versione più recente del firmware della centralina.'),
        23: ('The ECU firmware is up to date.', 'Il firmware della centralina è aggiornato.'),
        26: ('The ECU firmware is older than this program: press Update. The configuration is carried across.',
             'Il firmware della centralina è più vecchio di questo programma: premere Aggiorna. La configurazione viene mantenuta.'),
        29: ('The ECU firmware is older than this program. Use the previous program version with it:',
             'Il firmware della centralina è più vecchio di questo programma. Usare la versione precedente del programma:'),
        30: ('Old SW', 'SW precedente'),
        31: ('or press Update: the ECU then gets the default configuration.',
             'oppure premere Aggiorna: la centralina riceverà la configurazione predefinita.'),
    }),
    '[FrmDatiInst]': (11, {
        # The type column is narrow: short words.
        1: ('Auto tuning', 'Taratura'),
        2: ('ECU write', 'Scrittura'),
        3: ('Empty', 'Vuoto'),
        4: ('Other', 'Altro'),
        5: ('#', '#'),
        6: ('PC code', 'Codice PC'),
        7: ('Date', 'Data'),
        8: ('Time', 'Ora'),
        9: ('Type', 'Tipo'),
        10: ('Installer data archive', 'Archivio dati installatore'),
        # Asked before the whole archive is erased: nothing brings it back.
        11: ('Erase all eight records of the installer data archive in the ECU? They cannot be recovered.',
             'Cancellare tutti gli otto record dell\'archivio dati installatore nella centralina? Non si possono recuperare.'),
    }),
    '[FrmSalvaAprifile]': (24, {
        1: ('Enter the vehicle maker.', 'Inserire il costruttore del veicolo.'),
        2: ('Enter the vehicle model.', 'Inserire il modello del veicolo.'),
        3: ('The file exists. Overwrite it?', 'Il file esiste. Sovrascriverlo?'),
        4: ('Save', 'Salva'),
        5: ('Open', 'Apri'),
        6: ('Vehicle', 'Veicolo'),
        7: ('Maker', 'Costruttore'),
        8: ('Model', 'Modello'),
        10: ('Cylinders', 'Cilindri'),
        12: ('System id', 'Id sistema'),
        13: ('Notes', 'Note'),
        14: ('* Required fields', '* Campi obbligatori'),
        15: ('Archive', 'Archivio'),
        # Also the start of the delete question: this, a blank, the file name and "?".
        17: ('Delete the file', 'Eliminare il file'),
        18: ('Save as...', 'Salva con nome...'),
        19: ('Browse...', 'Sfoglia...'),
        20: ('Delete file', 'Elimina file'),
        21: ('The vehicle fields may hold letters, digits and spaces only: no / \\ _ or point.',
             'I campi del veicolo possono contenere solo lettere, cifre e spazi: niente / \\ _ o punto.'),
        22: ('The ECU is busy with another operation: nothing was saved or loaded. Try again in a moment.',
             'La centralina sta eseguendo un\'altra operazione: non è stato salvato né caricato nulla. Riprovare tra poco.'),
        23: ('The file could not be written; nothing was saved:', 'Impossibile scrivere il file; non è stato salvato nulla:'),
        24: ('A file name cannot hold some of the characters typed (such as _ . / -): they were left out. '
             'The file is called:',
             'Il nome di un file non può contenere alcuni dei caratteri digitati (come _ . / -): sono stati '
             'omessi. Il file si chiama:'),
    }),
    '[FrmMisc]': (12, {
        4: ('Save configuration', 'Salva configurazione'),
        5: ('Open configuration', 'Apri configurazione'),
        6: ('Restore default', 'Ripristina predefinita'),
        12: ('Restore', 'Ripristina'),
    }),
    # "[Frm_SelAlim]" +3, the question of the restore panel, is the fuel-choice
    # dialog's text (lines.py): the two ask the same.
}

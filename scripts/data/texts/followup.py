"""Further texts of the OBD-II scan tool window: a request that got no
answer or could not go out, and a PID list left empty. Text n of the window
is the entry n + 1 after its marker (scantool.py holds the others)."""

TEXTS = {
    '[FrmTestOBD]': (31, {
        28: ('Failed: the ECU did not answer', 'Fallita: la centralina non ha risposto'),
        29: ('Not sent: the link to the ECU is lost', 'Non inviata: centralina non collegata'),
        30: ('No supported PID: the car did not answer, or answered another service',
             "Nessun PID supportato: l'auto non ha risposto, o ha risposto con un altro servizio"),
        31: ('No PID chosen: switch them on in Select PID', 'Nessun PID scelto: attivarli in Scelta PID'),
    }),
}

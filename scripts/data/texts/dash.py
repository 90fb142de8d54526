"""Texts of the dashboard strip under the pages (FRM_KVRDashBoard)."""

TEXTS = {
    '[Start_KVR_DASHBOARD]': (22, {
        1: ('State', 'Stato'),
        2: ('Petrol', 'Benzina'),
        3: ('Gas', 'Gas'),
        4: ('Contribution', 'Contributo'),
        5: ('RPM', 'Giri'),
        6: ('TPetr (ms)', 'TBen (ms)'),
        7: ('TGas (ms)', 'TGas (ms)'),
        8: ('TRed (°C)', 'TRid (°C)'),
        9: ('TGas (°C)', 'TGas (°C)'),
        10: ('Press (bar)', 'Press (bar)'),
        11: ('MAP (bar)', 'MAP (bar)'),
        12: ('Lam.#1 (V)', 'Lam.#1 (V)'),
        13: ('Lam.#2 (V)', 'Lam.#2 (V)'),
        14: ('Bank #1 (%)', 'Banco #1 (%)'),
        15: ('Bank #2 (%)', 'Banco #2 (%)'),
        16: ('Fast %', 'Breve %'),
        17: ('Slow %', 'Lungo %'),
        18: ('Test', 'Test'),
        19: ('Key off', 'Chiave off'),
        20: ('OBD', 'OBD'),
        21: ('Instant adapt. corr.', 'Corr. adatt. istant.'),
        22: ('Instant map corr.', 'Corr. mappa istant.'),
    }),
}

"""Texts of the main live-data page (FRM_KVRMain): its own section holds the
panel titles, the lambda indicators' title and the gauges' caption lines
(unit on the first line, name on the second, as the gauges are laid out)."""

TEXTS = {
    '[Frm_Generale]': (40, {
        31: ('Active corrections', 'Correzioni attive'),
        32: ('OBD status', 'Stato OBD'),
        33: ('Lambda sensor', 'Sensore lambda'),
        34: ('°C', '°C'),
        35: ('Water temp.', 'Temp. acqua'),
        36: ('bar', 'bar'),
        37: ('Gas press.', 'Press. gas'),
        38: ('RPM', 'Giri'),
        39: ('(x100)', '(x100)'),
        40: ('OBD adaptivity', 'Adattività OBD'),
    }),
}

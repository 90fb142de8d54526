"""Why the auto-tuning cannot build its result from what it measured: the
box shown before anything of the result is written."""

TEXTS = {
    '[Frm_AutoTuningEsito]': (3, {
        1: ('The default line file gives no reference offsets (both 0): the line cannot be scaled. '
            'Nothing of the result was written.',
            'Il file della retta predefinita non ha offset di riferimento (entrambi 0): la retta non può essere scalata. '
            'Il risultato non è stato scritto.'),
        2: ('The petrol time measured at idle lies outside the line and the map (0 or too long): no result can be built. '
            'Nothing of the result was written.',
            'Il tempo benzina misurato al minimo è fuori dalla retta e dalla mappa (0 o troppo lungo): nessun risultato possibile. '
            'Il risultato non è stato scritto.'),
        3: ('The engine\'s working point at idle lies outside the map: check the map axes. '
            'Nothing of the result was written.',
            'Il punto di lavoro del motore al minimo è fuori dalla mappa: controllare gli assi della mappa. '
            'Il risultato non è stato scritto.'),
    }),
}

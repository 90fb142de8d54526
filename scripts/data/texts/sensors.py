"""The names of the gas-level sensor models in the sensors page's lists,
by model id (block 3 value 25): id k at offset k + 1. The configuration
INI's "[GasLevel_NN]" sections list the same models; its names are kept
only for a model this section does not name."""

TEXTS = {
    '[GasLevel]': (4, {
        1: ('Resistive 0-90 Ohm', 'Resistivo 0-90 Ohm'),
        2: ('Resistive 90-0 Ohm', 'Resistivo 90-0 Ohm'),
        3: ('Hall 0-5 V', 'Hall 0-5 V'),
        4: ('Hall 0-5 V (first generation)', 'Hall 0-5 V (prima generazione)'),
    }),
}

# The lambda sensor models of the lambda page's list, by model id (the
# configuration INI's "[Lambda_NN]"): id k at offset k + 1. Id 0 ("no
# sensor") is shown from the page's own entry; it is named here for a list
# that shows it by id.
TEXTS['[LambdaModel]'] = (6, {
    1: ('No sensor', 'Nessuna sonda'),
    2: ('Zirconia 0-1 V', 'Zirconia 0-1 V'),
    3: ('Zirconia 0-5 V', 'Zirconia 0-5 V'),
    4: ('Titania 5-0 V', 'Titania 5-0 V'),
    5: ('Zirconia 0.8-1.6 V', 'Zirconia 0,8-1,6 V'),
    6: ('Offset display', 'Visualizza offset'),
})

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

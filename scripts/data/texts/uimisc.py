"""Texts of the axis editor's refusal of a key-point choice: the value
picked and the axis point in its way, each as the user sees it."""

TEXTS = {
    '[Frm_Assi]': (18, {
        17: ('{0}: {1} chosen, but the axis point before it stands at {2}.',
             "{0}: scelto {1}, ma il punto dell'asse precedente è a {2}."),
        18: ('{0}: {1} chosen, but the axis point after it stands at {2}.',
             "{0}: scelto {1}, ma il punto dell'asse successivo è a {2}."),
    }),
}

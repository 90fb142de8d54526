#pragma once
// The pictures of the navigation forms, drawn once at run time: the home
// menu's circular button faces (normal, pointer over it, alert), the HOME
// picture, the connection pictures of the corner panel, the STOP picture and
// the backgrounds of the home page and the strips. Nothing is read from
// files, so a missing picture can never leave a button blank.
#include <QPixmap>

class QPainter;
class QRect;

namespace shell::disegni {

// Picture k of the home menu's IMG_REF(0..17), 48 pixels: an even k is the
// normal face of a button, the next one its face with the pointer over it;
// 8 and 15 are the alert faces of the Diagnosi and ECU buttons.
QPixmap PulsanteMenu(int k);

// The HOME picture of the corner panel, 40 pixels.
QPixmap Casa();

// Connection picture n of the corner panel (32 pixels): 0 to 4 the frames of
// the search animation, 5 offline, 6 connected.
QPixmap Connessione(int n);

// The stop picture beside the STOP caption, 32 pixels.
QPixmap Stop();

// Backgrounds painted beneath the controls of a form.
void SfondoMenu(QPainter& p, const QRect& r);
void SfondoBarra(QPainter& p, const QRect& r);

}  // namespace shell::disegni

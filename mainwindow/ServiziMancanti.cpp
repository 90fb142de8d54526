// Stand-ins of procedures the executor calls whose own files are not in the
// tree yet. Each is a weak definition: the real one, when it lands, takes
// its place without any change here.
#include "mainwindow/MDIFrm.h"
#include "mainwindow/ServiziMancanti.h"

namespace mainwindow {

// The OBD initialisation of operation 20 belongs to the link's files; until
// it is there operation 20 goes straight on to its follow-up code 1.
__attribute__((weak)) void MDIFrm::InizializzaObd() {}

}  // namespace mainwindow

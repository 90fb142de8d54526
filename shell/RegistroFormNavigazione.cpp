#include "shell/RegistroForm.h"

namespace shell {

void RegistraFormNavigazione(mainwindow::OpzioniMDIFrm& o) { (void)o; }

}  // namespace shell

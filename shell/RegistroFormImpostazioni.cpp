#include "shell/RegistroForm.h"

namespace shell {

void RegistraFormImpostazioni(mainwindow::OpzioniMDIFrm& o) { (void)o; }

}  // namespace shell

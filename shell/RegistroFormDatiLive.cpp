#include "shell/RegistroForm.h"

namespace shell {

void RegistraFormDatiLive(mainwindow::OpzioniMDIFrm& o) { (void)o; }

}  // namespace shell

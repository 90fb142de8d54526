#include "shell/RegistroForm.h"

namespace shell {

void RegistraFormCruscotto(mainwindow::OpzioniMDIFrm& o) { (void)o; }

}  // namespace shell

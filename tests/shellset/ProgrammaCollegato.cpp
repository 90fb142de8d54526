// The home menu reads the start routine's windows, which live in the
// program's library; naming them here takes them into the test program
// before the linker passes that library over. (A file of its own: the start
// routine's header and the executor's stand-ins may not meet in one file.)
#include "app/ModMainAvvio.h"

// Linkhop: the bridge between the main program's pipes and the ECU's port.
#include "bridge/Bridge.h"

int main() { return bridge::EseguiProgramma(); }

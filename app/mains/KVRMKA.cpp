// KVRMKA: the shared main program, started as this product.
#include "app/ModMainAvvio.h"

int main(int argc, char** argv) { return ModMain::AvviaProgramma(argc, argv, ModMain::Variante::EdizionePrecedente); }

// sonavel-de: the German program. It always starts with the open dialog.
#include "app/qt/run_sonavel.h"

int main(int argc, char** argv) { return sonavel::RunSonavel(argc, argv, sonavel::kGermanEdition); }

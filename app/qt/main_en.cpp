// sonavel: the English program. The first argument names the WAV file to open.
#include "app/qt/run_sonavel.h"

int main(int argc, char** argv) {
  return sonavel::RunSonavel(argc, argv, sonavel::kEnglishEdition);
}

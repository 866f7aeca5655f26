#pragma once

#include "controls/edition.h"

namespace sonavel {

// The whole program of one edition: application, main window, event loop.
int RunSonavel(int argc, char** argv, const Edition& edition);

}  // namespace sonavel

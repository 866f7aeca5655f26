#pragma once

#include <functional>
#include <string>

namespace sonavel::cli {

// The temporary files that outputs are written to before they replace their
// targets, kept in one list so that a program ended by a signal removes them.
// Each call holds the list's lock while it makes, renames or removes a file,
// so that no file is made or renamed behind the list's back.

// Call first in main, before any thread starts: SIGINT, SIGTERM and SIGHUP
// are then taken by one thread, which removes every temporary file and ends
// the program by the same signal. A signal ignored at the start stays
// ignored, as nohup and a shell's background jobs expect.
void RemoveTemporaryFilesOnSignals();

// A command that ends its work itself on a signal (listen closes its
// recording) registers `stop` here: the first SIGINT, SIGTERM or SIGHUP then
// calls it, on the signal thread, instead of ending the program; a second
// one ends it as usual.
void StopOnFirstSignal(std::function<void()> stop);

// mkstemp, with the name made kept in the list: the descriptor, or -1 with errno set.
int MakeTemporaryFile(std::string& name_template);
// rename, after which the name is no longer a temporary file: 0, or -1 with errno set.
int RenameTemporaryFile(const std::string& name, const std::string& target);
// unlink, and the name leaves the list.
void RemoveTemporaryFile(const std::string& name);

}  // namespace sonavel::cli

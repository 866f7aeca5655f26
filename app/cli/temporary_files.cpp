#include "app/cli/temporary_files.h"

#include <pthread.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>
#include <thread>

namespace sonavel::cli {
namespace {

struct TemporaryFiles {
  std::mutex lock;
  std::set<std::string> names;
  std::function<void()> stop;  // taken by the first signal
};

// Never destroyed: the signal thread may reach it while the program exits.
TemporaryFiles& List() {
  static TemporaryFiles* const files = new TemporaryFiles;
  return *files;
}

// Waits for one of `taken`, removes the files and dies of that signal, so
// that the caller sees the program ended by it, as without this thread.
[[noreturn]] void RemoveOnSignal(sigset_t taken) {
  int signal = 0;
  TemporaryFiles& files = List();
  for (;;) {
    while (sigwait(&taken, &signal) != 0) {
    }
    // Called under the lock, so that a command that takes its `stop` back
    // knows that it no longer runs.
    const std::lock_guard<std::mutex> hold(files.lock);
    if (!files.stop) break;
    std::function<void()> stop;
    stop.swap(files.stop);
    stop();
  }
  // Kept locked to the end: no file is made or renamed any more.
  files.lock.lock();
  for (const std::string& name : files.names) unlink(name.c_str());
  std::signal(signal, SIG_DFL);
  sigset_t only{};
  sigemptyset(&only);
  sigaddset(&only, signal);
  pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal);
  _exit(128 + signal);  // not reached: the default action ends the program
}

}  // namespace

void RemoveTemporaryFilesOnSignals() {
  sigset_t taken{};
  sigemptyset(&taken);
  bool any = false;
  for (const int signal : {SIGHUP, SIGINT, SIGTERM}) {
    struct sigaction was {};
    if (sigaction(signal, nullptr, &was) != 0 || was.sa_handler == SIG_IGN) continue;
    sigaddset(&taken, signal);
    any = true;
  }
  if (!any) return;
  // Threads inherit the mask, so only the thread that waits receives them.
  pthread_sigmask(SIG_BLOCK, &taken, nullptr);
  std::thread(RemoveOnSignal, taken).detach();
}

void StopOnFirstSignal(std::function<void()> stop) {
  TemporaryFiles& files = List();
  const std::lock_guard<std::mutex> hold(files.lock);
  files.stop = std::move(stop);
}

int MakeTemporaryFile(std::string& name_template) {
  TemporaryFiles& files = List();
  const std::lock_guard<std::mutex> hold(files.lock);
  const int fd = mkstemp(name_template.data());
  if (fd >= 0) files.names.insert(name_template);
  return fd;
}

int RenameTemporaryFile(const std::string& name, const std::string& target) {
  TemporaryFiles& files = List();
  const std::lock_guard<std::mutex> hold(files.lock);
  const int renamed = std::rename(name.c_str(), target.c_str());
  if (renamed == 0) files.names.erase(name);
  return renamed;
}

void RemoveTemporaryFile(const std::string& name) {
  TemporaryFiles& files = List();
  const std::lock_guard<std::mutex> hold(files.lock);
  unlink(name.c_str());
  files.names.erase(name);
}

}  // namespace sonavel::cli

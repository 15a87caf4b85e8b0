// The signals that end a run (SIGHUP, SIGTERM, SIGINT), held: they are
// blocked, so no handler runs and nothing is cut where it stands; the run
// takes the first one when it next looks (sigtimedwait without waiting),
// and a front end that blocks elsewhere has a thread that waits for it
// (sigwait) and wakes it.
#include <pthread.h>
#include <signal.h>
#include <time.h>

#include <atomic>

#include "host/system/system.hpp"

namespace {

bool held = false;
std::atomic<int> first{0};
void (*waker)() = nullptr;

sigset_t endsignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGHUP);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  return set;
}

void take(int signal) {
  int none = 0;
  first.compare_exchange_strong(none, signal);
}

void* waitforend(void*) {
  const sigset_t set = endsignals();
  int signal = 0;
  while (sigwait(&set, &signal) != 0 || signal == 0) {
  }
  take(signal);
  waker();
  return nullptr;
}

}  // namespace

void holdendsignals() {
  const sigset_t set = endsignals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  held = true;
}

int endsignal() {
  if (held && first.load() == 0) {
    const sigset_t set = endsignals();
    const timespec now{0, 0};
    const int signal = sigtimedwait(&set, nullptr, &now);
    if (signal > 0) take(signal);
  }
  return first.load();
}

bool wakeonendsignal(void (*wake)()) {
  static bool started = false;
  if (started) return true;
  waker = wake;
  pthread_t thread;
  if (pthread_create(&thread, nullptr, waitforend, nullptr) != 0) return false;
  pthread_detach(thread);
  started = true;
  return true;
}

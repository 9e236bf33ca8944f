/*
 * Turns SIGINT and SIGTERM into a wake-up of the run loop. The handler finds the active instance
 * through file-level variables: the constructor stores the eventfd there before it installs the
 * handlers, and the destructor clears it only after the old handlers are back. The loop's source
 * then drains the eventfd and stops the loop.
 */
#include "player/qvx_play/termination_signals.h"

#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>

#include "platform/base/run_loop.h"

namespace {

volatile sig_atomic_t g_signal_fd = -1;
volatile sig_atomic_t g_received = 0;
struct sigaction g_old_int;
struct sigaction g_old_term;

void OnTerminationSignal(int signal) {
  // write may change errno, which the interrupted code may be about to read.
  const int saved = errno;
  const int fd = g_signal_fd;
  // The first signal decides how the run ended.
  if (g_received == 0) g_received = signal;
  if (fd >= 0) {
    const uint64_t one = 1;
    // Async-signal-safe; a full counter still leaves the fd readable.
    [[maybe_unused]] ssize_t n = write(fd, &one, sizeof one);
  }
  errno = saved;
}

}  // namespace

TerminationSignalStopper::TerminationSignalStopper(platform::RunLoop& loop) : loop_(loop) {
  if (g_signal_fd >= 0) return;  // another one is active
  fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (fd_ < 0) return;
  source_ = loop_.AddFdSource(fd_, platform::RunLoop::kReadable, [this](int) {
    uint64_t count = 0;
    // The fd is non-blocking, so reading the drained counter fails and ends this loop instead of
    // hanging.
    while (read(fd_, &count, sizeof count) > 0) {
    }
    loop_.Stop();
  });
  g_signal_fd = fd_;
  g_received = 0;
  struct sigaction sa {};
  sa.sa_handler = OnTerminationSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(SIGINT, &sa, &g_old_int);
  sigaction(SIGTERM, &sa, &g_old_term);
  installed_ = true;
}

int TerminationSignalStopper::received() const { return installed_ ? static_cast<int>(g_received) : 0; }

TerminationSignalStopper::~TerminationSignalStopper() {
  if (installed_) {
    sigaction(SIGINT, &g_old_int, nullptr);
    sigaction(SIGTERM, &g_old_term, nullptr);
    g_signal_fd = -1;
  }
  if (source_ != 0) loop_.RemoveFdSource(source_);
  if (fd_ >= 0) close(fd_);
}

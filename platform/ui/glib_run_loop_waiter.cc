/*
 * Polls the run loop's descriptors and GLib's together, following GLib's fixed order of acquire,
 * prepare, query, poll, check, dispatch and release. When the context belongs to another thread,
 * the GLib steps are skipped and only the loop's own descriptors are polled.
 */
#include "platform/ui/glib_run_loop_waiter.h"

#include <cerrno>
#include <chrono>

namespace platform::ui {

namespace {

int TimeoutMs(Duration timeout) {
  // Negative means wait without limit, which poll spells -1. Otherwise 1500 microseconds becomes 2
  // ms, and the cap keeps the cast to int from overflowing.
  if (timeout < Duration::zero()) return -1;
  // Rounded up so a timer due in under a millisecond does not spin.
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(timeout).count();
  return ms > 1'000'000'000 ? 1'000'000'000 : int(ms);
}

}  // namespace

int GlibRunLoopWaiter::Wait(std::span<pollfd> fds, Duration timeout) {
  GMainContext* ctx = g_main_context_default();
  const bool owned = g_main_context_acquire(ctx);
  gint max_priority = G_PRIORITY_DEFAULT;
  gint glib_timeout = -1;
  int n_glib = 0;
  if (owned) {
    g_main_context_prepare(ctx, &max_priority);
    if (glib_fds_.size() < 8) glib_fds_.resize(8);
    for (;;) {
      n_glib = g_main_context_query(ctx, max_priority, &glib_timeout, glib_fds_.data(),
                                    gint(glib_fds_.size()));
      // The query returns how many entries it needs, even beyond the room given, so a short buffer
      // is grown and filled again.
      if (size_t(n_glib) <= glib_fds_.size()) break;
      glib_fds_.resize(size_t(n_glib));
    }
  }
  int ms = TimeoutMs(timeout);
  if (glib_timeout >= 0 && (ms < 0 || glib_timeout < ms)) ms = glib_timeout;

  all_.assign(fds.begin(), fds.end());
  for (int i = 0; i < n_glib; ++i)
    all_.push_back({glib_fds_[size_t(i)].fd, short(glib_fds_[size_t(i)].events), 0});
  int r = poll(all_.data(), nfds_t(all_.size()), ms);
  if (r < 0) {
    for (pollfd& p : all_) p.revents = 0;  // EINTR and the like: nothing ready
  }
  int ready = 0;
  // The loop's entries come first in all_, GLib's after them; only the loop's are counted in the
  // result.
  for (size_t i = 0; i < fds.size(); ++i) {
    fds[i].revents = all_[i].revents;
    if (fds[i].revents) ++ready;
  }
  if (owned) {
    for (int i = 0; i < n_glib; ++i)
      glib_fds_[size_t(i)].revents = gushort(all_[fds.size() + size_t(i)].revents);
    if (g_main_context_check(ctx, max_priority, glib_fds_.data(), n_glib))
      g_main_context_dispatch(ctx);
    g_main_context_release(ctx);
  }
  return ready;
}

}  // namespace platform::ui

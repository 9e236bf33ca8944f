/*
 * Keeps observers in one mutex-guarded list and calls them outside the lock. Post copies shared
 * handler pointers, so a handler outlives its own removal while it runs, and the live flag, tested
 * just before each call, carries a removal into deliveries already under way.
 */
#include "platform/base/notification_center.h"

#include <memory>

namespace platform {

NotificationCenter& NotificationCenter::Default() {
  static NotificationCenter* center = new NotificationCenter();
  return *center;
}

NotificationCenter::ObserverId NotificationCenter::AddObserver(const std::string& name, Handler handler) {
  // Ids start at 1, so 0 can mean no registration, as ScopedObserver reads it.
  if (!handler) return 0;
  std::lock_guard<std::mutex> lock(mutex_);
  const ObserverId id = next_id_++;
  entries_.push_back({id, name, std::make_shared<Registered>(std::move(handler))});
  return id;
}

void NotificationCenter::RemoveObserver(ObserverId id) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::erase_if(entries_, [id](const Entry& e) {
    if (e.id != id) return false;
    e.handler->live = false;  // a delivery under way skips it
    return true;
  });
}

void NotificationCenter::Post(const Notification& notification) {
  // Handlers run unlocked on a snapshot, so they may post or (un)register.
  std::vector<std::shared_ptr<Registered>> handlers;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const Entry& e : entries_)
      if (e.name.empty() || e.name == notification.name) handlers.push_back(e.handler);
  }
  for (const auto& h : handlers)
    if (h->live) h->fn(notification);
}

}  // namespace platform

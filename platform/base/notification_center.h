// An in-process notification centre: observers register for a name and get
// every post of it with its values. Posting is allowed from any thread and
// delivers synchronously on the posting thread, in registration order. An
// observer added during a delivery gets the next post; one removed during a
// delivery is not called again, not even by that delivery, so its owner may
// go with it. A removal from another thread may overlap a call in
// progress. Observers must be thread-safe if several threads post.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

namespace platform {

// One value of a notification's user information.
using NotificationValue = std::variant<bool, int64_t, double, std::string>;

struct Notification {
  std::string name;
  std::map<std::string, NotificationValue> values;
  // The object the notification is about (a view, a menu), borrowed for
  // the delivery; null when it names none.
  const void* object = nullptr;
  // A dictionary the observers may write into (a query answered before
  // Post returns); null when the poster wants no answer.
  std::map<std::string, NotificationValue>* reply = nullptr;

  // The value under key when it holds a T, else fallback.
  template <typename T>
  T Get(const std::string& key, T fallback) const {
    auto it = values.find(key);
    if (it == values.end()) return fallback;
    if (const T* v = std::get_if<T>(&it->second)) return *v;
    return fallback;
  }
};

class NotificationCenter {
 public:
  using ObserverId = uint64_t;
  using Handler = std::function<void(const Notification&)>;

  // The process's default centre.
  static NotificationCenter& Default();

  NotificationCenter() = default;
  NotificationCenter(const NotificationCenter&) = delete;
  NotificationCenter& operator=(const NotificationCenter&) = delete;

  // An empty name observes every notification. 0 for an empty handler.
  ObserverId AddObserver(const std::string& name, Handler handler);
  void RemoveObserver(ObserverId id);
  void Post(const Notification& notification);

 private:
  struct Registered {
    explicit Registered(Handler h) : fn(std::move(h)) {}
    Handler fn;
    std::atomic<bool> live{true};
  };
  struct Entry {
    ObserverId id;
    std::string name;
    std::shared_ptr<Registered> handler;
  };
  std::mutex mutex_;
  std::vector<Entry> entries_;
  ObserverId next_id_ = 1;
};

// Removes its observer when destroyed.
class ScopedObserver {
 public:
  ScopedObserver() = default;
  ScopedObserver(NotificationCenter& center, const std::string& name, NotificationCenter::Handler handler)
      : center_(&center), id_(center.AddObserver(name, std::move(handler))) {}
  ScopedObserver(ScopedObserver&& o) noexcept : center_(o.center_), id_(o.id_) { o.id_ = 0; }
  ScopedObserver& operator=(ScopedObserver&& o) noexcept {
    if (this != &o) {
      Reset();
      center_ = o.center_;
      id_ = o.id_;
      o.id_ = 0;
    }
    return *this;
  }
  ~ScopedObserver() { Reset(); }
  void Reset() {
    if (center_ && id_) center_->RemoveObserver(id_);
    id_ = 0;
  }

 private:
  NotificationCenter* center_ = nullptr;
  NotificationCenter::ObserverId id_ = 0;
};

}  // namespace platform

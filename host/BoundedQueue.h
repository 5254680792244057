// A first-in first-out queue of at most `capacity` items between threads,
// kept in a fixed ring so that passing items allocates nothing. Push waits
// while it is full, Pop while it is empty; Close wakes both for good: Push
// then refuses, Pop drains what is left and then says there is nothing more.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <vector>

namespace ffglhost {

template <class T>
class BoundedQueue {
 public:
  explicit BoundedQueue(std::size_t capacity) : slots_(capacity < 1 ? 1 : capacity) {}

  // False when the queue was closed (the item is dropped).
  bool Push(T item) {
    std::unique_lock<std::mutex> lock(mutex_);
    notFull_.wait(lock, [&] { return closed_ || count_ < slots_.size(); });
    if (closed_) return false;
    slots_[(head_ + count_) % slots_.size()] = std::move(item);
    ++count_;
    notEmpty_.notify_one();
    return true;
  }

  // Never waits: false when full or closed (the item is dropped).
  bool TryPush(T item) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (closed_ || count_ == slots_.size()) return false;
    slots_[(head_ + count_) % slots_.size()] = std::move(item);
    ++count_;
    notEmpty_.notify_one();
    return true;
  }

  // Null once the queue is closed and empty.
  std::optional<T> Pop() {
    std::unique_lock<std::mutex> lock(mutex_);
    notEmpty_.wait(lock, [&] { return closed_ || count_ > 0; });
    return TakeLocked();
  }

  // Null at once when empty.
  std::optional<T> TryPop() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return TakeLocked();
  }

  void Close() {
    const std::lock_guard<std::mutex> lock(mutex_);
    closed_ = true;
    notFull_.notify_all();
    notEmpty_.notify_all();
  }

 private:
  std::optional<T> TakeLocked() {
    if (count_ == 0) return std::nullopt;
    std::optional<T> item(std::move(slots_[head_]));
    head_ = (head_ + 1) % slots_.size();
    --count_;
    notFull_.notify_one();
    return item;
  }

  std::vector<T> slots_;
  std::size_t head_ = 0, count_ = 0;
  std::mutex mutex_;
  std::condition_variable notFull_, notEmpty_;
  bool closed_ = false;
};

}  // namespace ffglhost

#pragma once

// Weak handles to an object that callbacks may outlive: a task posted to the
// run loop, a timer, a closure a window or a drag keeps. The object owns a
// WeakPtrFactory; each callback captures a WeakPtr from it and finds nothing
// once the object is gone.
//
//   class Panel {
//     void later() {
//       loop_.post([this, weak = weak_.weak()] {
//         if (!weak) return;  // the panel went meanwhile
//         redraw();
//       });
//     }
//     base::WeakPtrFactory<Panel> weak_{this};  // last: its handles expire first
//   };
//
// Not thread-safe: make, read and drop handles on the object's own thread
// (the main thread's run loop). A handle never keeps the object alive.

#include <memory>

#include "Base/Check.hpp"

namespace base {

template <class T>
class WeakPtr {
 public:
  WeakPtr() = default;

  // The object, or null once it is gone (or for a handle made empty).
  T* get() const { return token_.expired() ? nullptr : object_; }
  explicit operator bool() const { return get() != nullptr; }
  // The object, which must still be there.
  T& operator*() const {
    T* object = get();
    QV_CHECK(object);
    return *object;
  }
  T* operator->() const { return &**this; }

 private:
  template <class>
  friend class WeakPtrFactory;
  WeakPtr(T* object, std::weak_ptr<const void> token) : object_(object), token_(std::move(token)) {}

  T* object_ = nullptr;
  std::weak_ptr<const void> token_;
};

template <class T>
class WeakPtrFactory {
 public:
  explicit WeakPtrFactory(T* object) : object_(object) { QV_CHECK(object); }
  WeakPtrFactory(const WeakPtrFactory&) = delete;
  WeakPtrFactory& operator=(const WeakPtrFactory&) = delete;
  // Every handle expires with the factory.
  ~WeakPtrFactory() = default;

  WeakPtr<T> weak() const { return WeakPtr<T>(object_, token_); }

  // Every handle made so far expires; handles made later work.
  void invalidate() { token_ = std::make_shared<int>(0); }

 private:
  T* object_;
  std::shared_ptr<const void> token_ = std::make_shared<int>(0);
};

}  // namespace base

#pragma once

// A contiguous sequence like std::vector that also keeps spare room before
// its first element, so that inserting at the front costs O(1) amortised
// as pushing at the back does. A Today list takes every new page at its top;
// with a plain vector each one moved the whole list down.
//
// The interface is the part of std::vector the model uses, with the same
// meaning; iterators are plain pointers, so a span over it works as over a
// vector. An insertion or removal in the middle moves the shorter side of
// the sequence (the front side when there is room before it), so taking a
// node out near the top is cheap too. Any insertion or removal may move
// elements, and a growth moves them all: iterators, pointers and references
// are invalidated as a vector's are, and more (a front insertion moves the
// start). A sequence only ever pushed at the back never keeps front room,
// and costs what a vector costs.
//
// The element type may be incomplete where the sequence is declared (a node
// holds a list of nodes); it must be complete, and moved without throwing,
// where the sequence is used.

#include <algorithm>
#include <compare>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

#include "Base/Check.hpp"

namespace sidebar {

template <class T>
class FrontVector {
 public:
  using value_type = T;
  using size_type = std::size_t;
  using difference_type = std::ptrdiff_t;
  using reference = T&;
  using const_reference = const T&;
  using pointer = T*;
  using const_pointer = const T*;
  using iterator = T*;
  using const_iterator = const T*;
  using reverse_iterator = std::reverse_iterator<iterator>;
  using const_reverse_iterator = std::reverse_iterator<const_iterator>;

  FrontVector() noexcept = default;
  // Each filling constructor delegates, so that a throw part-way frees what
  // was built.
  explicit FrontVector(size_type count) : FrontVector() { resize(count); }
  FrontVector(size_type count, const T& value) : FrontVector() {
    reserve(count);
    std::uninitialized_fill_n(begin_, count, value);
    end_ = begin_ + count;
  }
  template <std::input_iterator It>
  FrontVector(It first, It last) : FrontVector() {
    insert(end(), first, last);
  }
  FrontVector(std::initializer_list<T> values) : FrontVector(values.begin(), values.end()) {}
  FrontVector(const FrontVector& other) : FrontVector() {
    reserve(other.size());
    end_ = std::uninitialized_copy(other.begin_, other.end_, begin_);
  }
  FrontVector(FrontVector&& other) noexcept
      : buffer_(std::exchange(other.buffer_, nullptr)),
        begin_(std::exchange(other.begin_, nullptr)),
        end_(std::exchange(other.end_, nullptr)),
        limit_(std::exchange(other.limit_, nullptr)) {}
  ~FrontVector() { release(); }

  FrontVector& operator=(const FrontVector& other) {
    if (this != &other) assign(other.begin_, other.end_);
    return *this;
  }
  FrontVector& operator=(FrontVector&& other) noexcept {
    if (this != &other) {
      release();
      buffer_ = std::exchange(other.buffer_, nullptr);
      begin_ = std::exchange(other.begin_, nullptr);
      end_ = std::exchange(other.end_, nullptr);
      limit_ = std::exchange(other.limit_, nullptr);
    }
    return *this;
  }
  FrontVector& operator=(std::initializer_list<T> values) {
    assign(values.begin(), values.end());
    return *this;
  }

  template <std::input_iterator It>
  void assign(It first, It last) {
    clear();
    insert(end(), first, last);
  }
  void assign(std::initializer_list<T> values) { assign(values.begin(), values.end()); }

  iterator begin() noexcept { return begin_; }
  const_iterator begin() const noexcept { return begin_; }
  const_iterator cbegin() const noexcept { return begin_; }
  iterator end() noexcept { return end_; }
  const_iterator end() const noexcept { return end_; }
  const_iterator cend() const noexcept { return end_; }
  reverse_iterator rbegin() noexcept { return reverse_iterator(end_); }
  const_reverse_iterator rbegin() const noexcept { return const_reverse_iterator(end_); }
  reverse_iterator rend() noexcept { return reverse_iterator(begin_); }
  const_reverse_iterator rend() const noexcept { return const_reverse_iterator(begin_); }

  T* data() noexcept { return begin_; }
  const T* data() const noexcept { return begin_; }
  size_type size() const noexcept { return static_cast<size_type>(end_ - begin_); }
  bool empty() const noexcept { return begin_ == end_; }
  // As a vector's: how many elements fit before a push at the back grows.
  size_type capacity() const noexcept { return static_cast<size_type>(limit_ - begin_); }
  // How many elements fit before a push at the front grows.
  size_type frontCapacity() const noexcept { return static_cast<size_type>(end_ - buffer_); }

  T& operator[](size_type i) noexcept { return begin_[i]; }
  const T& operator[](size_type i) const noexcept { return begin_[i]; }
  T& at(size_type i) {
    QV_CHECK(i < size());
    return begin_[i];
  }
  const T& at(size_type i) const {
    QV_CHECK(i < size());
    return begin_[i];
  }
  T& front() noexcept { return *begin_; }
  const T& front() const noexcept { return *begin_; }
  T& back() noexcept { return end_[-1]; }
  const T& back() const noexcept { return end_[-1]; }

  // Room for `count` elements from the first one on, as a vector's; the
  // room before the first element stays.
  void reserve(size_type count) {
    if (count > capacity()) reallocate(count + spareFront(), spareFront());
  }
  void shrink_to_fit() {
    if (buffer_ != begin_ || end_ != limit_) reallocate(size(), 0);
  }
  void clear() noexcept {
    std::destroy(begin_, end_);
    end_ = begin_;
  }

  void push_back(const T& value) { emplace_back(value); }
  void push_back(T&& value) { emplace_back(std::move(value)); }
  template <class... Args>
  T& emplace_back(Args&&... args) {
    if (end_ == limit_) {
      T made(std::forward<Args>(args)...);  // the arguments may live in here
      T* slot = regrow(size(), 1, Side::back);
      return *::new (static_cast<void*>(slot)) T(std::move(made));
    }
    ::new (static_cast<void*>(end_)) T(std::forward<Args>(args)...);
    return *end_++;
  }
  void pop_back() noexcept { std::destroy_at(--end_); }

  void push_front(const T& value) { emplace_front(value); }
  void push_front(T&& value) { emplace_front(std::move(value)); }
  template <class... Args>
  T& emplace_front(Args&&... args) {
    if (begin_ == buffer_) {
      T made(std::forward<Args>(args)...);
      T* slot = regrow(0, 1, Side::front);
      return *::new (static_cast<void*>(slot)) T(std::move(made));
    }
    ::new (static_cast<void*>(begin_ - 1)) T(std::forward<Args>(args)...);
    return *--begin_;
  }
  void pop_front() noexcept { std::destroy_at(begin_++); }

  iterator insert(const_iterator at, const T& value) { return emplace(at, value); }
  iterator insert(const_iterator at, T&& value) { return emplace(at, std::move(value)); }
  iterator insert(const_iterator at, size_type count, const T& value) {
    FrontVector copies(count, value);
    return insertMoving(at, copies.begin_, copies.end_);
  }
  iterator insert(const_iterator at, std::initializer_list<T> values) {
    return insert(at, values.begin(), values.end());
  }
  template <std::input_iterator It>
  iterator insert(const_iterator at, It first, It last) {
    if constexpr (std::forward_iterator<It>) {
      // Straight from the source when it is not this sequence itself.
      const auto count = static_cast<size_type>(std::distance(first, last));
      if (count == 0) return const_cast<iterator>(at);
      // (Copying the sequence's own elements is safe here: nothing moves.)
      if (at == end_ && count <= spareBack()) {
        const iterator start = end_;
        end_ = std::uninitialized_copy(first, last, end_);
        return start;
      }
    }
    FrontVector copies;  // copied first: the source may be this sequence
    for (; first != last; ++first) copies.emplace_back(*first);
    return insertMoving(at, copies.begin_, copies.end_);
  }

  // Makes room at `at` by moving the shorter side of the sequence, then
  // builds the element there.
  template <class... Args>
  iterator emplace(const_iterator at, Args&&... args) {
    const auto i = static_cast<size_type>(at - begin_);
    if (i == 0 && begin_ != buffer_) return &emplace_front(std::forward<Args>(args)...);
    if (i == size() && end_ != limit_) return &emplace_back(std::forward<Args>(args)...);
    T made(std::forward<Args>(args)...);  // the arguments may live in here
    const iterator slot = openGap(i, 1);
    ::new (static_cast<void*>(slot)) T(std::move(made));
    return slot;
  }

  iterator erase(const_iterator at) { return erase(at, at + 1); }
  // Closes the gap from the shorter side.
  iterator erase(const_iterator first, const_iterator last) {
    const iterator from = const_cast<iterator>(first);
    const iterator to = const_cast<iterator>(last);
    const auto count = to - from;
    if (count == 0) return from;
    if (from - begin_ < end_ - to) {
      std::move_backward(begin_, from, to);
      std::destroy(begin_, begin_ + count);
      begin_ += count;
      return to;
    }
    std::move(to, end_, from);
    std::destroy(end_ - count, end_);
    end_ -= count;
    return from;
  }

  void resize(size_type count) {
    while (size() > count) pop_back();
    if (count > capacity()) reserve(count);
    while (size() < count) emplace_back();
  }
  void resize(size_type count, const T& value) {
    if (count <= size()) {
      while (size() > count) pop_back();
    } else {
      insert(end(), count - size(), value);
    }
  }

  void swap(FrontVector& other) noexcept {
    std::swap(buffer_, other.buffer_);
    std::swap(begin_, other.begin_);
    std::swap(end_, other.end_);
    std::swap(limit_, other.limit_);
  }
  friend void swap(FrontVector& a, FrontVector& b) noexcept { a.swap(b); }

  friend bool operator==(const FrontVector& a, const FrontVector& b) {
    return std::equal(a.begin_, a.end_, b.begin_, b.end_);
  }

 private:
  enum class Side { front, back };

  size_type spareFront() const noexcept { return static_cast<size_type>(begin_ - buffer_); }
  size_type spareBack() const noexcept { return static_cast<size_type>(limit_ - end_); }

  // Moves `count` elements in at `at`, from a range that is not this one.
  iterator insertMoving(const_iterator at, T* first, T* last) {
    const auto i = static_cast<size_type>(at - begin_);
    const auto count = static_cast<size_type>(last - first);
    if (count == 0) return begin_ + i;
    const iterator slot = openGap(i, count);
    std::uninitialized_move(first, last, slot);
    return slot;
  }

  // Leaves `count` unbuilt slots at index `i` and returns the first; every
  // element keeps its order around them. Only the shorter side ever moves:
  // moving the longer one because it has room would make every insertion at
  // the top of a list without front room cost the whole list.
  iterator openGap(size_type i, size_type count) {
    if (i < size() - i) {
      if (spareFront() < count) return regrow(i, count, Side::front);
      shiftFront(i, count);
    } else {
      if (spareBack() < count) return regrow(i, count, Side::back);
      shiftBack(i, count);
    }
    return begin_ + i;
  }

  // The first `i` elements move `count` places towards the front.
  void shiftFront(size_type i, size_type count) {
    static_assert(std::is_nothrow_move_constructible_v<T> && std::is_nothrow_move_assignable_v<T>);
    const iterator newBegin = begin_ - count;
    const size_type built = std::min(i, count);  // slots before begin_ that receive an element
    std::uninitialized_move(begin_, begin_ + built, newBegin);
    std::move(begin_ + built, begin_ + i, newBegin + built);
    // The slots of the gap that still hold (moved-from) elements are ended.
    std::destroy(begin_ + (i > count ? i - count : 0), begin_ + i);
    begin_ = newBegin;
  }

  // The elements from `i` on move `count` places towards the back.
  void shiftBack(size_type i, size_type count) {
    static_assert(std::is_nothrow_move_constructible_v<T> && std::is_nothrow_move_assignable_v<T>);
    const iterator from = begin_ + i;
    const auto tail = static_cast<size_type>(end_ - from);
    const size_type built = std::min(tail, count);  // slots after end_ that receive an element
    std::uninitialized_move(end_ - built, end_, end_ + count - built);
    std::move_backward(from, end_ - built, end_ + count - built);
    std::destroy(from, from + built);
    end_ += count;
  }

  // A new buffer with the gap of `count` at `i` in it, room for twice the
  // elements, and the new room given to the side that ran out (split with
  // the other side when that is the front, so a list that takes new nodes at
  // the top and loses them anywhere keeps room at both ends).
  iterator regrow(size_type i, size_type count, Side side) {
    const size_type needed = size() + count;
    const size_type capacity = std::max<size_type>(needed * 2, 4);
    const size_type spare = capacity - needed;
    size_type front = 0;
    if (side == Side::front) {
      front = spare / 2;
    } else if (spareFront() > 0) {
      front = std::min(spareFront(), spare / 2);
    }
    T* buffer = std::allocator<T>{}.allocate(capacity);
    T* begin = buffer + front;
    std::uninitialized_move(begin_, begin_ + i, begin);
    std::uninitialized_move(begin_ + i, end_, begin + i + count);
    const size_type n = size();
    release();
    buffer_ = buffer;
    begin_ = begin;
    end_ = begin + n + count;
    limit_ = buffer + capacity;
    return begin_ + i;
  }

  // The elements moved to a new buffer of `capacity` slots, `front` of them
  // before the first element.
  void reallocate(size_type capacity, size_type front) {
    static_assert(std::is_nothrow_move_constructible_v<T>);
    const size_type n = size();
    T* buffer = capacity == 0 ? nullptr : std::allocator<T>{}.allocate(capacity);
    T* begin = buffer + front;
    std::uninitialized_move(begin_, end_, begin);
    release();
    buffer_ = buffer;
    begin_ = begin;
    end_ = begin + n;
    limit_ = buffer + capacity;
  }

  void release() noexcept {
    std::destroy(begin_, end_);
    if (buffer_) std::allocator<T>{}.deallocate(buffer_, static_cast<size_type>(limit_ - buffer_));
    buffer_ = begin_ = end_ = limit_ = nullptr;
  }

  T* buffer_ = nullptr;  // the storage
  T* begin_ = nullptr;   // the first element
  T* end_ = nullptr;     // one past the last element
  T* limit_ = nullptr;   // one past the storage
};

// As std::erase_if for a vector: drops the elements that match, keeps the
// order of the others, and says how many went.
template <class T, class Pred>
std::size_t erase_if(FrontVector<T>& list, Pred pred) {
  const auto kept = std::remove_if(list.begin(), list.end(), pred);
  const auto count = static_cast<std::size_t>(list.end() - kept);
  list.erase(kept, list.end());
  return count;
}

}  // namespace sidebar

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
#include <cstdint>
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
    std::uninitialized_fill_n(elements(), count, value);
    grewBack(count);
  }
  template <std::input_iterator It>
  FrontVector(It first, It last) : FrontVector() {
    insert(end(), first, last);
  }
  FrontVector(std::initializer_list<T> values) : FrontVector(values.begin(), values.end()) {}
  FrontVector(const FrontVector& other) : FrontVector() {
    reserve(other.size());
    std::uninitialized_copy(other.elements(), other.elementsEnd(), elements());
    grewBack(other.size());
  }
  FrontVector(FrontVector&& other) noexcept
      : head_(std::exchange(other.head_, nullptr)) {}
  ~FrontVector() { release(); }

  FrontVector& operator=(const FrontVector& other) {
    if (this != &other) assign(other.elements(), other.elementsEnd());
    return *this;
  }
  FrontVector& operator=(FrontVector&& other) noexcept {
    if (this != &other) {
      release();
      head_ = std::exchange(other.head_, nullptr);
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

  iterator begin() noexcept { return elements(); }
  const_iterator begin() const noexcept { return elements(); }
  const_iterator cbegin() const noexcept { return elements(); }
  iterator end() noexcept { return elementsEnd(); }
  const_iterator end() const noexcept { return elementsEnd(); }
  const_iterator cend() const noexcept { return elementsEnd(); }
  reverse_iterator rbegin() noexcept { return reverse_iterator(elementsEnd()); }
  const_reverse_iterator rbegin() const noexcept { return const_reverse_iterator(elementsEnd()); }
  reverse_iterator rend() noexcept { return reverse_iterator(elements()); }
  const_reverse_iterator rend() const noexcept { return const_reverse_iterator(elements()); }

  T* data() noexcept { return elements(); }
  const T* data() const noexcept { return elements(); }
  size_type size() const noexcept { return head_ ? head_->size : 0; }
  bool empty() const noexcept { return size() == 0; }
  // As a vector's: how many elements fit before a push at the back grows.
  size_type capacity() const noexcept { return size() + spareBack(); }
  // How many elements fit before a push at the front grows.
  size_type frontCapacity() const noexcept { return spareFront() + size(); }

  T& operator[](size_type i) noexcept { return elements()[i]; }
  const T& operator[](size_type i) const noexcept { return elements()[i]; }
  T& at(size_type i) {
    QV_CHECK(i < size());
    return elements()[i];
  }
  const T& at(size_type i) const {
    QV_CHECK(i < size());
    return elements()[i];
  }
  T& front() noexcept { return *elements(); }
  const T& front() const noexcept { return *elements(); }
  T& back() noexcept { return elementsEnd()[-1]; }
  const T& back() const noexcept { return elementsEnd()[-1]; }

  // Room for `count` elements from the first one on, as a vector's; the
  // room before the first element stays.
  void reserve(size_type count) {
    if (count > capacity()) reallocate(count + spareFront(), spareFront());
  }
  void shrink_to_fit() {
    if (spareFront() != 0 || spareBack() != 0) reallocate(size(), 0);
  }
  void clear() noexcept {
    std::destroy(elements(), elementsEnd());
    shrankBack(size());
  }

  void push_back(const T& value) { emplace_back(value); }
  void push_back(T&& value) { emplace_back(std::move(value)); }
  template <class... Args>
  T& emplace_back(Args&&... args) {
    if (spareBack() == 0) {
      T made(std::forward<Args>(args)...);  // the arguments may live in here
      T* slot = regrow(size(), 1, Side::back);
      return *::new (static_cast<void*>(slot)) T(std::move(made));
    }
    T* slot = ::new (static_cast<void*>(elementsEnd())) T(std::forward<Args>(args)...);
    grewBack(1);
    return *slot;
  }
  void pop_back() noexcept {
    shrankBack(1);
    std::destroy_at(elementsEnd());
  }

  void push_front(const T& value) { emplace_front(value); }
  void push_front(T&& value) { emplace_front(std::move(value)); }
  template <class... Args>
  T& emplace_front(Args&&... args) {
    if (spareFront() == 0) {
      T made(std::forward<Args>(args)...);
      T* slot = regrow(0, 1, Side::front);
      return *::new (static_cast<void*>(slot)) T(std::move(made));
    }
    ::new (static_cast<void*>(elements() - 1)) T(std::forward<Args>(args)...);
    grewFront(1);
    return *elements();
  }
  void pop_front() noexcept {
    std::destroy_at(elements());
    shrankFront(1);
  }

  iterator insert(const_iterator at, const T& value) { return emplace(at, value); }
  iterator insert(const_iterator at, T&& value) { return emplace(at, std::move(value)); }
  iterator insert(const_iterator at, size_type count, const T& value) {
    FrontVector copies(count, value);
    return insertMoving(at, copies.elements(), copies.elementsEnd());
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
      if (at == elementsEnd() && count <= spareBack()) {
        const iterator start = elementsEnd();
        std::uninitialized_copy(first, last, start);
        grewBack(count);
        return start;
      }
    }
    FrontVector copies;  // copied first: the source may be this sequence
    for (; first != last; ++first) copies.emplace_back(*first);
    return insertMoving(at, copies.elements(), copies.elementsEnd());
  }

  // Makes room at `at` by moving the shorter side of the sequence, then
  // builds the element there.
  template <class... Args>
  iterator emplace(const_iterator at, Args&&... args) {
    const auto i = static_cast<size_type>(at - elements());
    if (i == 0 && spareFront() != 0) return &emplace_front(std::forward<Args>(args)...);
    if (i == size() && spareBack() != 0) return &emplace_back(std::forward<Args>(args)...);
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
    const auto n = static_cast<size_type>(count);
    if (from - elements() < elementsEnd() - to) {
      std::move_backward(elements(), from, to);
      std::destroy(elements(), elements() + count);
      shrankFront(n);
      return to;
    }
    std::move(to, elementsEnd(), from);
    std::destroy(elementsEnd() - count, elementsEnd());
    shrankBack(n);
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
    std::swap(head_, other.head_);
  }
  friend void swap(FrontVector& a, FrontVector& b) noexcept { a.swap(b); }

  friend bool operator==(const FrontVector& a, const FrontVector& b) {
    return std::equal(a.elements(), a.elementsEnd(), b.elements(), b.elementsEnd());
  }

 private:
  enum class Side { front, back };

  // The counts, at the start of the storage.
  struct alignas(__STDCPP_DEFAULT_NEW_ALIGNMENT__) Head {
    std::uint32_t size;   // the elements
    std::uint32_t front;  // free slots before the first element
    std::uint32_t back;   // free slots after the last one
  };
  T* slots() const noexcept { return reinterpret_cast<T*>(head_ + 1); }
  T* elements() const noexcept { return head_ ? slots() + head_->front : nullptr; }
  T* elementsEnd() const noexcept { return head_ ? slots() + head_->front + head_->size : nullptr; }
  size_type spareFront() const noexcept { return head_ ? head_->front : 0; }
  size_type spareBack() const noexcept { return head_ ? head_->back : 0; }
  // The element counts kept in 32 bits: a list of four billion nodes is
  // far beyond any layout the store reads.
  static std::uint32_t narrow(size_type n) {
    QV_CHECK(n <= UINT32_MAX);
    return static_cast<std::uint32_t>(n);
  }
  // Each moves the first or the last element's place by `n` within the
  // storage there is (none needs any when `n` is 0).
  void grewBack(size_type n) noexcept {
    if (n == 0) return;
    head_->size += static_cast<std::uint32_t>(n);
    head_->back -= static_cast<std::uint32_t>(n);
  }
  void shrankBack(size_type n) noexcept {
    if (n == 0) return;
    head_->size -= static_cast<std::uint32_t>(n);
    head_->back += static_cast<std::uint32_t>(n);
  }
  void grewFront(size_type n) noexcept {
    if (n == 0) return;
    head_->size += static_cast<std::uint32_t>(n);
    head_->front -= static_cast<std::uint32_t>(n);
  }
  void shrankFront(size_type n) noexcept {
    if (n == 0) return;
    head_->size -= static_cast<std::uint32_t>(n);
    head_->front += static_cast<std::uint32_t>(n);
  }

  // Moves `count` elements in at `at`, from a range that is not this one.
  iterator insertMoving(const_iterator at, T* first, T* last) {
    const auto i = static_cast<size_type>(at - elements());
    const auto count = static_cast<size_type>(last - first);
    if (count == 0) return elements() + i;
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
    return elements() + i;
  }

  // The first `i` elements move `count` places towards the front.
  void shiftFront(size_type i, size_type count) {
    static_assert(std::is_nothrow_move_constructible_v<T> && std::is_nothrow_move_assignable_v<T>);
    const iterator newBegin = elements() - count;
    const size_type built = std::min(i, count);  // slots before elements() that receive an element
    std::uninitialized_move(elements(), elements() + built, newBegin);
    std::move(elements() + built, elements() + i, newBegin + built);
    // The slots of the gap that still hold (moved-from) elements are ended.
    std::destroy(elements() + (i > count ? i - count : 0), elements() + i);
    grewFront(count);
  }

  // The elements from `i` on move `count` places towards the back.
  void shiftBack(size_type i, size_type count) {
    static_assert(std::is_nothrow_move_constructible_v<T> && std::is_nothrow_move_assignable_v<T>);
    const iterator from = elements() + i;
    const iterator end = elementsEnd();
    const auto tail = static_cast<size_type>(end - from);
    const size_type built = std::min(tail, count);  // slots after the end that receive an element
    std::uninitialized_move(end - built, end, end + count - built);
    std::move_backward(from, end - built, end + count - built);
    std::destroy(from, from + built);
    grewBack(count);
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
    Head* head = allocate(capacity);
    T* begin = reinterpret_cast<T*>(head + 1) + front;
    std::uninitialized_move(elements(), elements() + i, begin);
    std::uninitialized_move(elements() + i, elementsEnd(), begin + i + count);
    const size_type n = size();
    release();
    adopt(head, front, n + count, capacity);
    return elements() + i;
  }

  // The elements moved to a new buffer of `capacity` slots, `front` of them
  // before the first element.
  void reallocate(size_type capacity, size_type front) {
    static_assert(std::is_nothrow_move_constructible_v<T>);
    const size_type n = size();
    Head* head = capacity == 0 ? nullptr : allocate(capacity);
    if (head) std::uninitialized_move(elements(), elementsEnd(), reinterpret_cast<T*>(head + 1) + front);
    release();
    if (head) adopt(head, front, n, capacity);
  }

  static Head* allocate(size_type capacity) {
    static_assert(alignof(T) <= alignof(Head));
    narrow(capacity);
    return static_cast<Head*>(::operator new(sizeof(Head) + capacity * sizeof(T)));
  }

  void adopt(Head* head, size_type front, size_type size, size_type capacity) noexcept {
    head_ = head;
    head_->front = static_cast<std::uint32_t>(front);
    head_->size = static_cast<std::uint32_t>(size);
    head_->back = static_cast<std::uint32_t>(capacity - front - size);
  }

  void release() noexcept {
    if (!head_) return;
    std::destroy(elements(), elementsEnd());
    ::operator delete(head_);
    head_ = nullptr;
  }

  // One pointer, to the counts and the elements after them: a node holds a
  // list, most nodes' lists are empty, and nodes are most of a large
  // layout's memory.
  Head* head_ = nullptr;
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

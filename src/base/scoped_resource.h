// ScopedResource: the one owning wrapper that every handle kind builds on.
//
// A Traits class names the handle type, its invalid value(s) and how it is
// released:
//
//   struct FooTraits {
//     using Type = FOO;
//     static Type Invalid();           // the value of an empty wrapper
//     static bool IsValid(Type v);     // optional; default: v != Invalid()
//     static void Close(Type v);       // only called for valid values
//   };
//
// The wrapper is move-only and releases what it holds when destroyed, so
// "released on every path" holds by construction.
#pragma once

#include <utility>

namespace scoped_detail {

template <typename Traits>
auto IsValid(typename Traits::Type value, int) -> decltype(Traits::IsValid(value)) {
  return Traits::IsValid(value);
}
template <typename Traits>
bool IsValid(typename Traits::Type value, long) {
  return value != Traits::Invalid();
}

}  // namespace scoped_detail

template <typename Traits>
class ScopedResource {
 public:
  using Type = typename Traits::Type;

  ScopedResource() : value_(Traits::Invalid()) {}
  explicit ScopedResource(Type value) : value_(value) {}
  ~ScopedResource() { Reset(); }

  ScopedResource(const ScopedResource&) = delete;
  ScopedResource& operator=(const ScopedResource&) = delete;
  ScopedResource(ScopedResource&& other) noexcept : value_(other.Release()) {}
  ScopedResource& operator=(ScopedResource&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }

  static bool IsValidValue(Type value) { return scoped_detail::IsValid<Traits>(value, 0); }
  bool IsValid() const { return IsValidValue(value_); }
  explicit operator bool() const { return IsValid(); }

  Type Get() const { return value_; }

  // Gives up ownership without releasing.
  Type Release() {
    Type value = value_;
    value_ = Traits::Invalid();
    return value;
  }

  void Reset(Type value = Traits::Invalid()) {
    Type old = value_;
    value_ = value;
    if (IsValidValue(old)) Traits::Close(old);
  }

  // Releases what is held and answers the address for an out parameter.
  Type* Receive() {
    Reset();
    return &value_;
  }

 private:
  Type value_;
};

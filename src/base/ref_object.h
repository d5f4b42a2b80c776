// Base of the system's reference-counted heap objects.
#pragma once

#include <atomic>
#include <cstdint>

class CRefObject {
 public:
  CRefObject() = default;
  CRefObject(const CRefObject&) = delete;
  CRefObject& operator=(const CRefObject&) = delete;

  // Declared first so that it takes the first virtual slot.
  virtual ~CRefObject() = default;

  // Answers the new count.
  virtual int32_t AddRef() { return ++refCount_; }

  // Answers the new count; at zero the object destroys itself.
  virtual int32_t Release() {
    const int32_t count = --refCount_;
    if (count == 0) delete this;
    return count;
  }

  int32_t RefCount() const { return refCount_.load(); }

 private:
  std::atomic<int32_t> refCount_{0};
};

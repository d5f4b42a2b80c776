// ComPtr: owns one reference to a COM interface. ScopedCoInitialize pairs
// CoInitializeEx with CoUninitialize on the same thread.
#pragma once

#include <objbase.h>
#include <unknwn.h>

// Holds at most one reference: copies AddRef, Reset and destruction Release, moves hand the
// reference over without touching the count.
template <typename T>
class ComPtr {
 public:
  ComPtr() = default;
  // Takes over a reference the caller already owns.
  static ComPtr Attach(T* pointer) {
    ComPtr result;
    result.pointer_ = pointer;
    return result;
  }
  ~ComPtr() { Reset(); }
  ComPtr(const ComPtr& other) : pointer_(other.pointer_) {
    if (pointer_) pointer_->AddRef();
  }
  ComPtr& operator=(const ComPtr& other) {
    // AddRef before Reset so that assigning a ComPtr to itself cannot drop the last reference and
    // then use a freed object.
    if (other.pointer_) other.pointer_->AddRef();
    Reset();
    pointer_ = other.pointer_;
    return *this;
  }
  ComPtr(ComPtr&& other) noexcept : pointer_(other.pointer_) { other.pointer_ = nullptr; }
  ComPtr& operator=(ComPtr&& other) noexcept {
    if (this != &other) {
      Reset();
      pointer_ = other.pointer_;
      other.pointer_ = nullptr;
    }
    return *this;
  }

  T* Get() const { return pointer_; }
  T* operator->() const { return pointer_; }
  explicit operator bool() const { return pointer_ != nullptr; }

  void Reset() {
    if (pointer_) {
      T* pointer = pointer_;
      // Cleared before Release, so code run by a final Release that reaches this ComPtr finds it
      // empty.
      pointer_ = nullptr;
      pointer->Release();
    }
  }

  // For out parameters: releases what is held and answers the slot.
  T** Receive() {
    // Releases first, so a call that fills the slot does not leak the reference held before.
    Reset();
    return &pointer_;
  }
  void** ReceiveVoid() { return reinterpret_cast<void**>(Receive()); }

  template <typename U>
  HRESULT As(ComPtr<U>* out) const {
    // With nothing held, `out` is left untouched.
    if (!pointer_) return E_POINTER;
    // `out` has already dropped its old reference; on failure QueryInterface leaves it null.
    return pointer_->QueryInterface(__uuidof(U), out->ReceiveVoid());
  }

 private:
  T* pointer_ = nullptr;
};

class ScopedCoInitialize {
 public:
  explicit ScopedCoInitialize(DWORD model = COINIT_APARTMENTTHREADED)
      : result_(::CoInitializeEx(nullptr, model)) {}
  ~ScopedCoInitialize() {
    // S_FALSE also counts as success and needs balancing; a failure such as RPC_E_CHANGED_MODE
    // gets no CoUninitialize.
    if (SUCCEEDED(result_)) ::CoUninitialize();
  }
  // Not copyable, so CoUninitialize cannot run twice for one initialization.
  ScopedCoInitialize(const ScopedCoInitialize&) = delete;
  ScopedCoInitialize& operator=(const ScopedCoInitialize&) = delete;
  bool Succeeded() const { return SUCCEEDED(result_); }
  HRESULT Result() const { return result_; }

 private:
  HRESULT result_;
};

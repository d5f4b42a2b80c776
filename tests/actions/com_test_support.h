// What the tests of the COM kinds share: a thread that joined COM before the
// work runs, as the setup worker may have; stand-in objects whose lives are
// counted, so a test sees every path release what it took; and telling Wine
// from Windows where a test records what the platform answers.
#pragma once

#include <windows.h>

#include <objbase.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "action_test_support.h"
#include "actions/action.h"
#include "actions/action_factory.h"
#include "actions/win/com_objects.h"
#include "base/win/scoped_handle.h"
#include "script/script_node.h"

namespace com_test {

// True under Wine, whose ntdll has an export Windows lacks.
inline bool IsWine() {
  return ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

// How a caller's thread had joined COM, and whether it still had afterwards.
struct CallerCom {
  HRESULT joined = E_FAIL;  // what the caller's own CoInitializeEx answered
  bool stillJoined = false;  // the same call answered S_FALSE after the work
};

// The two ways a caller's thread may have joined COM.
struct ComModel {
  const char* name;
  DWORD model;
};
constexpr ComModel kCallerModels[] = {{"apartment", COINIT_APARTMENTTHREADED},
                                      {"multithreaded", COINIT_MULTITHREADED}};

struct ComCallerJob {
  DWORD model;
  const std::function<void()>* work;
  CallerCom result;
};

inline DWORD WINAPI RunComCallerJob(void* parameter) {
  ComCallerJob& job = *static_cast<ComCallerJob*>(parameter);
  job.result.joined = ::CoInitializeEx(nullptr, job.model);
  (*job.work)();
  const HRESULT again = ::CoInitializeEx(nullptr, job.model);
  job.result.stillJoined = again == S_FALSE;
  if (SUCCEEDED(again)) ::CoUninitialize();
  // Only what is still there is the caller's to undo.
  if (job.result.stillJoined && SUCCEEDED(job.result.joined)) ::CoUninitialize();
  return 0;
}

// Runs `work` on a new thread that joined COM with `model` first, and looks
// whether the thread is still joined afterwards, so that work which tears
// down its caller's COM shows.
inline CallerCom RunAsComCaller(DWORD model, const std::function<void()>& work) {
  ComCallerJob job{model, &work, {}};
  ScopedHandle thread(::CreateThread(nullptr, 0, RunComCallerJob, &job, 0, nullptr));
  if (!thread || ::WaitForSingleObject(thread.Get(), action_test::kPatience) != WAIT_OBJECT_0) {
    ADD_FAILURE() << "the COM caller's thread did not finish";
  }
  return job.result;
}

// Stand-in objects alive in this process.
inline LONG& LiveStandIns() {
  static LONG live = 0;
  return live;
}

// IUnknown of a stand-in for `Interface`, answering that interface's id.
template <typename Interface>
class StandIn : public Interface {
 public:
  explicit StandIn(REFIID id) : id_(id) { ++LiveStandIns(); }
  virtual ~StandIn() { --LiveStandIns(); }
  StandIn(const StandIn&) = delete;
  StandIn& operator=(const StandIn&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
    if (!object) return E_POINTER;
    if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, id_)) {
      AddRef();
      *object = static_cast<Interface*>(this);
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (!left) delete this;
    return left;
  }

 private:
  IID id_;
  ULONG references_ = 1;
};

// A source whose every creation fails with one code.
class FailingSource : public CComObjectSource {
 public:
  explicit FailingSource(HRESULT failure) : failure_(failure) {}
  HRESULT Create(REFCLSID, REFIID, void** object) override {
    *object = nullptr;
    return failure_;
  }

 private:
  HRESULT failure_;
};

// A factory of the given kinds whose objects come from one source, finding
// a kind by its element name as the real factory does.
template <typename... Kinds>
class KindsOver : public CActionFactory {
 public:
  explicit KindsOver(CComObjectSource* objects) : CActionFactory(Empty{}), objects_(objects) {}

  CAction* CreateAction(CScriptNode* node) override {
    const char* name = node ? node->GetName() : nullptr;
    CAction* action = nullptr;
    if (name) (void)((action = Matching<Kinds>(name, node)) || ...);
    return action;
  }

 private:
  template <typename Kind>
  CAction* Matching(const char* name, CScriptNode* node) {
    const Kind named(nullptr, *objects_);
    return std::strcmp(named.KindName(), name) == 0 ? new Kind(node, *objects_) : nullptr;
  }

  CComObjectSource* objects_;
};

}  // namespace com_test

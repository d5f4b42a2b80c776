/*
 * Supplies one shared object source that creates each requested object in-process with
 * CoCreateInstance and no outer aggregating object.
 */
#include "actions/win/com_objects.h"

namespace {

class CSystemComObjects : public CComObjectSource {
 public:
  HRESULT Create(REFCLSID classId, REFIID interfaceId, void** object) override {
    return ::CoCreateInstance(classId, nullptr, CLSCTX_INPROC_SERVER, interfaceId, object);
  }
};

}  // namespace

CComObjectSource& SystemComObjects() {
  static CSystemComObjects objects;
  return objects;
}

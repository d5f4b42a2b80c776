// SetAppTaskScheduler: creates, deletes, runs or ends one scheduled task by
// name; a created task starts a program of the product during the day.
#pragma once

#include "actions/action.h"
#include "actions/win/com_objects.h"

class CSetAppTaskSchedulerAction : public CAction {
 public:
  // `objects` gives the scheduler; tests pass one that records.
  explicit CSetAppTaskSchedulerAction(CScriptNode* node,
                                      CComObjectSource& objects = SystemComObjects())
      : CAction(node), objects_(objects) {}
  const char* KindName() const override { return "SetAppTaskScheduler"; }

 protected:
  [[nodiscard]] ResultCode ReadKindAttributes() override;
  void CompleteDescription(CDualString* text) const override;
  [[nodiscard]] ResultCode ExecuteKind() override;

 private:
  // Missing leaves the field as it was; present must not be empty.
  [[nodiscard]] ResultCode ReadNonEmptyIfPresent(const char* name, CDualString* out) const;
  bool IsCreate() const;

  CComObjectSource& objects_;
  CDualString name_;
  CDualString type_;
  CDualString param_;
  CDualString appPath_;
  CDualString description_;
  CDualString interval_;
  int32_t intervalMinutes_ = 0;
};

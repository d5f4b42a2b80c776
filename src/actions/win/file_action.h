// File: copies one file, or the contents of a directory, into place;
// optionally only when the installed file is not newer, and optionally
// registering the copied file as a COM server.
#pragma once

#include "actions/action.h"
#include "actions/win/redirection_off.h"

class CFileAction : public CAction {
 public:
  explicit CFileAction(CScriptNode* node) : CAction(node) {}
  const char* KindName() const override { return "File"; }
  [[nodiscard]] ResultCode Execute(CSetupContext* context) override;
  bool ReadsPackageOnlyThrough(CPackedFiles* packed) override;
  bool MayChangeAssociations() const override { return register_; }

 protected:
  [[nodiscard]] ResultCode ReadKindAttributes() override;
  void CompleteDescription(CDualString* text) const override;
  [[nodiscard]] ResultCode ExecuteKind() override;

 private:
  [[nodiscard]] ResultCode CopyDirectory() const;
  [[nodiscard]] ResultCode CopyOneFile(bool use64) const;

  // The package's files not yet written, while it serves them.
  CPackedFiles* Packed() const;

  ScopedRedirectionOff redirectionOff_;
  CPackedFiles* packed_ = nullptr;
  CDualString dest_;
  CDualString src_;
  bool register_ = false;
  bool cmpVer_ = false;
  CDualString os_;
};

/*
 * Reads a File action's Dest, Src, Register, CmpVer and os attributes, then copies either one file
 * or, when Src ends in "*" or "\", a directory's contents into Dest. Execute keeps the setup
 * context's package so the copy helpers read packed sources from it while it serves them.
 * ReadsPackageOnlyThrough judges, from the same attributes, whether the package alone supplies the
 * source. Registration follows only a successful single-file copy.
 */
#include "actions/win/file_action.h"

#include <windows.h>

#include <shlwapi.h>

#include <string>

#include "actions/win/com_server.h"
#include "actions/win/file_operations.h"
#include "actions/win/target_windows.h"
#include "base/file_system.h"
#include "base/packed_files.h"
#include "base/setup_context.h"
#include "script/script_node.h"

namespace {

bool EndsWith(const CDualString& text, wchar_t c) {
  return !text.IsEmpty() && text.WideString().back() == c;
}

}  // namespace

ResultCode CFileAction::ReadKindAttributes() {
  ResultCode result = ReadRequiredText("Dest", &dest_);
  if (result != kOk) return result;
  result = ReadRequiredText("Src", &src_);
  if (result != kOk) return result;
  register_ = ReadBool("Register", false);
  cmpVer_ = ReadBool("CmpVer", false);
  ReadOptionalText("os", &os_);
  return kOk;
}

void CFileAction::CompleteDescription(CDualString* text) const {
  ReplacePlaceholders(text, {{L"$[src]", src_.Wide()}, {L"$[dest]", dest_.Wide()}});
  if (register_) text->Append(L"Register=\"True\"");
  if (cmpVer_) text->Append(L"CmpVer=\"True\"");
}

ResultCode CFileAction::Execute(CSetupContext* context) {
  // A null context leaves no package, so every source is then read from disk.
  packed_ = context ? context->packedFiles : nullptr;
  return CAction::Execute(context);
}

bool CFileAction::ReadsPackageOnlyThrough(CPackedFiles* packed) {
  if (!packed || ReadAttributes(0) != kOk) return false;
  if (packed->Mentions(dest_.Wide()) || packed->Mentions(os_.Wide())) return false;
  const bool directory = EndsWith(src_, L'*') || EndsWith(src_, L'\\');
  std::wstring source = src_.WideString();
  // Only a trailing "*" is dropped: "bin\*" is looked up as "bin\" and must be a directory in the
  // package, while "bin\x.dll" must be a file there.
  if (source.back() == L'*') source.pop_back();
  return packed->Find(source.c_str()) ==
         (directory ? CPackedFiles::Kind::kDirectory : CPackedFiles::Kind::kFile);
}

ResultCode CFileAction::ExecuteKind() {
  if (IsMeantForOtherWindows(os_)) return kOk;
  const bool use64 = IsMeantFor64BitOnly(os_);
  if (EndsWith(src_, L'*') || EndsWith(src_, L'\\')) return CopyDirectory();
  return CopyOneFile(use64);
}

// "dir\*" copies the contents of dir; a Dest written the same way loses its
// last character too, whatever it is.
ResultCode CFileAction::CopyDirectory() const {
  std::wstring source = src_.WideString();
  std::wstring target = dest_.WideString();
  if (source.back() == L'*') {
    source.pop_back();
    target.pop_back();
  }
  if (::GetFileAttributesW(target.c_str()) == INVALID_FILE_ATTRIBUTES) {
    const ResultCode created = CreateDirectoryChain(target.c_str());
    if (created != kOk) return created;
  }
  return CopyDirectoryTree(source.c_str(), target.c_str(), Packed());
}

ResultCode CFileAction::CopyOneFile(bool use64) const {
  std::wstring directory = dest_.WideString();
  // PathRemoveFileSpecW shortens the string in place, so c_str() then ends at "D:\b" for
  // "D:\b\x.dll". A Dest with nothing to remove is bad data.
  if (!::PathRemoveFileSpecW(&directory[0])) return kErrBadData;
  const ResultCode created = CreateDirectoryChain(directory.c_str());
  if (created != kOk) return created;
  const ResultCode copied = CopyFileReplacing(src_.Wide(), dest_.Wide(), cmpVer_, nullptr, Packed());
  if (copied != kOk) return copied;
  // A newer installed file kept under CmpVer also returns kOk, so it is whatever file stands at
  // Dest that gets registered.
  if (register_) return RegisterComServer(dest_.Wide(), use64, true);
  return kOk;
}

CPackedFiles* CFileAction::Packed() const {
  return packed_ && packed_->Serving() ? packed_ : nullptr;
}

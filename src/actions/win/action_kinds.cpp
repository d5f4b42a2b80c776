// The action kinds of this program, in lookup order. A kind joins with its
// include and its line in the table; a kind that is not built has no line,
// and its elements yield no action.
#include "actions/action_factory.h"
#include "actions/cert/win/reg_cert_file_action.h"
#include "actions/cert/win/un_reg_cert_action.h"
#include "actions/registry/win/add_register_action.h"
#include "actions/registry/win/del_register_action.h"
#include "actions/registry/win/run_reg_file_action.h"
#include "actions/shortcut/win/create_shortcut_action.h"
#include "actions/task/win/set_app_task_scheduler_action.h"
#include "actions/trusted_site/win/add_trusted_site_action.h"
#include "actions/trusted_site/win/del_trusted_site_action.h"
#include "actions/win/del_dir_action.h"
#include "actions/win/del_file_action.h"
#include "actions/win/file_action.h"
#include "actions/win/kill_process_action.h"
#include "actions/win/start_process_action.h"

namespace {

struct KindEntry {
  const char* elementName;
  ActionCreator creator;
};

const KindEntry kKinds[] = {
    {"KillProcess", CreateActionOf<CKillProcessAction>},
    {"StartProcess", CreateActionOf<CStartProcessAction>},
    {"File", CreateActionOf<CFileAction>},
    {"DelFile", CreateActionOf<CDelFileAction>},
    {"DelDir", CreateActionOf<CDelDirAction>},
    {"CreateShortcut", CreateActionOf<CCreateShortcutAction>},
    {"AddRegister", CreateActionOf<CAddRegisterAction>},
    {"RunRegFile", CreateActionOf<CRunRegFileAction>},
    {"DelRegister", CreateActionOf<CDelRegisterAction>},
    {"AddTrustedSite", CreateActionOf<CAddTrustedSiteAction>},
    {"DelTrustedSite", CreateActionOf<CDelTrustedSiteAction>},
    {"RegCertFile", CreateActionOf<CRegCertFileAction>},
    {"UnRegCert", CreateActionOf<CUnRegCertAction>},
    {"SetAppTaskScheduler", CreateActionOf<CSetAppTaskSchedulerAction>},
};

}  // namespace

void RegisterActionKinds(CActionFactory* factory) {
  for (const KindEntry& kind : kKinds) factory->RegisterKind(kind.elementName, kind.creator);
}

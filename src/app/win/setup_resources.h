/* Resource and control ids of the setup program, shared by res/setup.rc. */
#pragma once

#define IDD_SETUP_DIALOG 102
#define IDI_SETUP_ICON 128

#define IDC_LOGO_FRAME 1000
#define IDC_MESSAGE_TEXT 1001
#define IDC_INSTALL_BUTTON 1002
#define IDC_CANCEL_BUTTON 1003
#define IDC_UNINSTALL_BUTTON 1004
#define IDC_FINISH_BUTTON 1005
#define IDC_PROGRESS_BAR 1008

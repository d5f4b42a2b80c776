// The setup dialog run inside this test program, which is itself a setup
// executable: it carries the program's resources (dialog 102, icon 128) and
// the five-action package. Wine answers no other process's WM_GETICON or
// WM_QUERYDRAGICON, so the window's icons are read from here.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/win/setup_dlg.h"
#include "app/win/setup_resources.h"
#include "base/win/scoped_handle.h"
#include "engine/win/setup_engine.h"

namespace {

constexpr DWORD kPatience = 30000;  // ms
constexpr int kInstallButton = 1002;

DWORD WINAPI RunDialog(void* dialog) {
  (void)static_cast<CSetupDlg*>(dialog)->RunModal();
  return 0;
}

BOOL CALLBACK FindSetupDialog(HWND window, LPARAM found) {
  if (!::IsWindowVisible(window) || !::GetDlgItem(window, kInstallButton)) return TRUE;
  *reinterpret_cast<HWND*>(found) = window;
  return FALSE;
}

// The rows of one bitmap as 32-bit pixels, top row first.
std::vector<uint32_t> BitmapPixels(HBITMAP bitmap) {
  BITMAP shape = {};
  if (!bitmap || !::GetObjectW(bitmap, sizeof shape, &shape)) return {};
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = shape.bmWidth;
  info.bmiHeader.biHeight = -shape.bmHeight;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  std::vector<uint32_t> pixels(static_cast<size_t>(shape.bmWidth) * shape.bmHeight);
  ScopedWindowDC screen(nullptr);
  if (!::GetDIBits(screen.Get(), bitmap, 0, shape.bmHeight, pixels.data(), &info,
                   DIB_RGB_COLORS)) {
    return {};
  }
  return pixels;
}

struct IconImage {
  int width = 0;
  std::vector<uint32_t> colour;
  std::vector<uint32_t> mask;
  bool operator==(const IconImage& other) const {
    return width == other.width && colour == other.colour && mask == other.mask;
  }
};

IconImage ImageOf(HICON icon) {
  IconImage image;
  ICONINFO info = {};
  if (!icon || !::GetIconInfo(icon, &info)) return image;
  ScopedBitmap colour(info.hbmColor), mask(info.hbmMask);
  BITMAP shape = {};
  if (::GetObjectW(mask.Get(), sizeof shape, &shape)) image.width = shape.bmWidth;
  image.colour = BitmapPixels(colour.Get());
  image.mask = BitmapPixels(mask.Get());
  return image;
}

// The application icon is the window's big and small icon and the answer
// to WM_QUERYDRAGICON, each the group icon of the program's resources at
// the system's size.
TEST(SetupDialog, TheWindowCarriesTheApplicationIcon) {
  CSetupEngine* engine = GetEngine();
  ASSERT_NE(nullptr, engine);
  engine->SetRunState(ModeInstall, false, false, false);
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
  ASSERT_TRUE(::InitCommonControlsEx(&controls));
  CSetupDlg dialog(::GetModuleHandleW(nullptr), engine);
  DWORD threadId = 0;
  ScopedHandle thread(::CreateThread(nullptr, 0, RunDialog, &dialog, 0, &threadId));
  ASSERT_TRUE(thread);
  HWND window = nullptr;
  // The wait on the dialog's thread also ends this often to look for it.
  for (DWORD waited = 0; !window && waited < kPatience; waited += 20) {
    if (::WaitForSingleObject(thread.Get(), 20) == WAIT_OBJECT_0) break;
    ::EnumThreadWindows(threadId, FindSetupDialog, reinterpret_cast<LPARAM>(&window));
  }
  ASSERT_NE(nullptr, window) << "the dialog did not open";

  const HICON big = reinterpret_cast<HICON>(::SendMessageW(window, WM_GETICON, ICON_BIG, 0));
  const HICON small = reinterpret_cast<HICON>(::SendMessageW(window, WM_GETICON, ICON_SMALL, 0));
  const HICON dragged = reinterpret_cast<HICON>(::SendMessageW(window, WM_QUERYDRAGICON, 0, 0));
  EXPECT_EQ(big, dragged);
  const struct {
    const char* which;
    HICON icon;
    int widthMetric, heightMetric;
  } cases[] = {{"big", big, SM_CXICON, SM_CYICON}, {"small", small, SM_CXSMICON, SM_CYSMICON}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.which);
    ASSERT_NE(nullptr, c.icon);
    ScopedIcon resource(static_cast<HICON>(::LoadImageW(
        ::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_SETUP_ICON), IMAGE_ICON,
        ::GetSystemMetrics(c.widthMetric), ::GetSystemMetrics(c.heightMetric), 0)));
    ASSERT_TRUE(resource);
    const IconImage expected = ImageOf(resource.Get());
    EXPECT_EQ(::GetSystemMetrics(c.widthMetric), expected.width);
    ASSERT_EQ(static_cast<size_t>(expected.width * expected.width), expected.colour.size());
    // The shield, not just any picture: the images are stored both as
    // bitmaps and as PNG, and a frame read wrongly still makes an icon.
    const int middle = expected.width / 2;
    EXPECT_EQ(0u, expected.colour.front() >> 24);
    EXPECT_EQ(0xFFu, expected.colour[middle * expected.width + middle] >> 24);
    EXPECT_TRUE(expected == ImageOf(c.icon));
  }

  ::PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(thread.Get(), kPatience));
}

}  // namespace

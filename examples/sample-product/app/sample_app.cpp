// The sample product's program: a window that shows the product's name.
//   SampleApp.exe            the window, until it is closed
//   SampleApp.exe /selftest  creates the product's COM object, as a user's
//                            program would, and notes in selftest.txt beside
//                            itself whether that worked; the installation
//                            runs this to prove its COM registration
#include <windows.h>

#include <objbase.h>

#include <string>

#include "base/win/com_ptr.h"
#include "base/win/scoped_handle.h"
#include "sample_names.h"

namespace {

constexpr wchar_t kWindowClass[] = L"SampleProductWindow";

// Answers the executable's directory without the trailing backslash: for C:\Apps\SampleApp.exe it
// is C:\Apps. Only the length GetModuleFileNameW reports is copied, so the zero-filled rest of the
// buffer stays out of the string.
std::wstring OwnDirectory() {
  wchar_t path[MAX_PATH] = {};
  const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring text(path, length);
  return text.substr(0, text.rfind(L'\\'));
}

// Answers 0 when the object was created and the note written, 1 when either failed, and 2 when
// selftest.txt could not be opened.
int SelfTest() {
  HRESULT created = E_FAIL;
  {
    // Locals are destroyed in reverse order, so the object is released before COM is
    // uninitialized, and both happen before the file is written; only the HRESULT leaves this
    // scope.
    ScopedCoInitialize com;
    ComPtr<IUnknown> object;
    // Only an in-process server is asked for, the kind of registration DllRegisterServer writes.
    created = ::CoCreateInstance(sample::kComClassId, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                 object.ReceiveVoid());
  }
  const std::string note = SUCCEEDED(created) ? "com: ok\r\n" : "com: failed\r\n";
  // CREATE_ALWAYS replaces the note of an earlier run, so an old "ok" cannot remain after a
  // failing run.
  ScopedHandle file(::CreateFileW((OwnDirectory() + L"\\selftest.txt").c_str(), GENERIC_WRITE, 0,
                                  nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return 2;
  DWORD written = 0;
  const BOOL wrote =
      ::WriteFile(file.Get(), note.data(), static_cast<DWORD>(note.size()), &written, nullptr);
  // && binds tighter than ?:, so the answer is 0 only when both the write and the creation
  // succeeded.
  return wrote && SUCCEEDED(created) ? 0 : 1;
}

// WM_PAINT draws the product name centred on one line. WM_DESTROY posts the quit message that ends
// the loop in ShowWindowOfTheProduct.
LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      ScopedPaint paint(window);
      RECT client;
      ::GetClientRect(window, &client);
      ::DrawTextW(paint.Get(), sample::kProductName, -1, &client,
                  DT_CENTER | DT_VCENTER | DT_SINGLELINE);
      return 0;
    }
    case WM_DESTROY:
      ::PostQuitMessage(0);
      return 0;
    default:
      return ::DefWindowProcW(window, message, wParam, lParam);
  }
}

// Answers 1 when the class cannot be registered or the window cannot be created. Otherwise it
// answers 0 after the loop ends.
int ShowWindowOfTheProduct(HINSTANCE instance, int show) {
  WNDCLASSEXW windowClass = {sizeof windowClass};
  windowClass.lpfnWndProc = WindowProcedure;
  windowClass.hInstance = instance;
  windowClass.hIcon = ::LoadIconW(instance, MAKEINTRESOURCEW(1));
  windowClass.hCursor = ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  windowClass.lpszClassName = kWindowClass;
  if (!::RegisterClassExW(&windowClass)) return 1;
  HWND window = ::CreateWindowExW(0, kWindowClass, sample::kProductName, WS_OVERLAPPEDWINDOW,
                                  CW_USEDEFAULT, CW_USEDEFAULT, 400, 200, nullptr, nullptr,
                                  instance, nullptr);
  if (!window) return 1;
  ::ShowWindow(window, show);
  MSG message;
  // GetMessageW answers 0 for WM_QUIT and -1 on error; the > 0 test ends the loop in both cases.
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
  return 0;
}

}  // namespace

// "/selftest" anywhere in the command line, in exactly this letter case, runs the self test
// instead of showing the window.
int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR commandLine, int show) {
  if (commandLine && wcsstr(commandLine, L"/selftest")) return SelfTest();
  return ShowWindowOfTheProduct(instance, show);
}

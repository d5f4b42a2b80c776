// Names the dialog tests and their helper program share.
#pragma once

namespace ui_test {

// Set by the helper when the setup's list has reached it.
constexpr wchar_t kReachedEvent[] = L"SetupUiTest.Reached";
// Set by the test to let the helper, and with it the list, go on.
constexpr wchar_t kGoEvent[] = L"SetupUiTest.Go";

}  // namespace ui_test

// The password prompt when its dialog cannot be made (the tests carry no
// "PW_DIALOG" template): the error box "Error creating PW dialog", with no
// owner, and the prompt ends as cancelled.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "screens/password_dialog.h"

namespace vorlane::screens {
namespace {

struct Box {
  std::string caption;
  std::string text;
  bool owned = true;
  int buttons = 0;
};

BOOL CALLBACK CountButton(HWND child, LPARAM count) {
  char name[32] = {};
  ::GetClassNameA(child, name, sizeof name);
  if (::lstrcmpiA(name, "Button") == 0) ++*reinterpret_cast<int*>(count);
  return TRUE;
}

// Waits for this process's message box, reads it and presses OK.
Box AnswerTheBox() {
  Box box;
  for (int i = 0; i < 400; ++i) {
    HWND found = nullptr;
    for (HWND window = ::FindWindowExA(nullptr, nullptr, "#32770", nullptr); window;
         window = ::FindWindowExA(nullptr, window, "#32770", nullptr)) {
      DWORD process = 0;
      ::GetWindowThreadProcessId(window, &process);
      if (process == ::GetCurrentProcessId() && ::IsWindowVisible(window)) found = window;
    }
    if (found) {
      char text[256] = {};
      ::GetWindowTextA(found, text, sizeof text);
      box.caption = text;
      ::GetDlgItemTextA(found, 0xFFFF, text, sizeof text);
      box.text = text;
      box.owned = ::GetWindow(found, GW_OWNER) != nullptr;
      ::EnumChildWindows(found, CountButton, reinterpret_cast<LPARAM>(&box.buttons));
      ::PostMessageA(found, WM_COMMAND, IDOK, 0);
      return box;
    }
    ::Sleep(50);
  }
  return box;
}

TEST(PasswordDialog, WithoutItsTemplateTheErrorBoxShowsAndThePromptIsCancelled) {
  ASSERT_EQ(::FindResourceA(::GetModuleHandleA(nullptr), "PW_DIALOG", MAKEINTRESOURCEA(5)), nullptr)
      << "the test program carries no dialog template";
  Box box;
  std::thread answer([&box] { box = AnswerTheBox(); });
  TfrmPWDialog dialog("Secret", "Type the word");
  EXPECT_EQ(dialog.Ask(nullptr), std::nullopt);
  answer.join();
  EXPECT_EQ(box.caption, "Error");
  EXPECT_EQ(box.text, "Error creating PW dialog");
  EXPECT_FALSE(box.owned);
  EXPECT_EQ(box.buttons, 1) << "OK alone";
}

}  // namespace
}  // namespace vorlane::screens

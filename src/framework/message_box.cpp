#include "framework/message_box.h"

#include <string>

#include "framework/application.h"

namespace vorlane::framework {

int ShowMessageBox(HWND owner, std::string_view text, std::string_view caption, UINT type) {
  std::string textCopy(text);
  std::string captionCopy(caption);
  return ::MessageBoxA(owner, textCopy.c_str(), captionCopy.c_str(), type);
}

void ShowMessage(std::string_view text) {
  Application& application = Application::Instance();
  ShowMessageBox(::GetActiveWindow(), text, application.Title(), MB_OK);
}

}  // namespace vorlane::framework

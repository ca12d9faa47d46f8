#pragma once
// The wait window shown while the payload is extracted: single border, no
// title-bar buttons, client area 277 x 57 centred on the screen, one bold
// label (Label1, 248 x 35 at 13, 12).

#include <windows.h>

#include <string>

#include "framework/form.h"
#include "win_shared/handles.h"

namespace vorlane::screens {

class TfrmWait : public framework::Form {
 public:
  static constexpr int kClientWidth = 277;
  static constexpr int kClientHeight = 57;
  static constexpr RECT kLabelBounds = {13, 12, 13 + 248, 12 + 35};

  TfrmWait(std::string caption, std::string message);
  ~TfrmWait() override;

  [[nodiscard]] HWND Label1() const noexcept { return label_; }

 protected:
  void CreateParamsHook(framework::CreateParams& params) override;
  void WndProc(framework::Message& message) override;

 private:
  std::string caption_;
  std::string message_;
  HWND label_ = nullptr;  // child window, destroyed with the form
  framework::Font boldFont_;
};

}  // namespace vorlane::screens

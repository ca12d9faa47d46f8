#pragma once
// The password prompt: the modeless dialog "PW_DIALOG" owned by the main
// window, run in a private message loop so the rest of the program keeps
// receiving its messages. Enter in the input box accepts like OK; Esc does
// nothing; the close box and Cancel cancel.

#include <windows.h>

#include <optional>
#include <string>

namespace vorlane::screens {

inline constexpr int kPasswordEditId = 101;
inline constexpr int kPasswordOkId = 102;
inline constexpr int kPasswordCancelId = 103;
inline constexpr int kPasswordLabelId = 4;
// OK reads no more of the input box than this.
inline constexpr int kMaxTypedPassword = 1024;

class TfrmPWDialog {
 public:
  TfrmPWDialog(std::string caption, std::string prompt) : caption_(std::move(caption)), prompt_(std::move(prompt)) {}
  ~TfrmPWDialog();
  TfrmPWDialog(const TfrmPWDialog&) = delete;
  TfrmPWDialog& operator=(const TfrmPWDialog&) = delete;

  // Shows the dialog and waits; the typed text, or nullopt for a cancel
  // (also when the dialog could not be made: "Error creating PW dialog").
  [[nodiscard]] std::optional<std::string> Ask(HWND owner);

  // The one dialog object while a prompt runs, or null.
  [[nodiscard]] static TfrmPWDialog* Current() noexcept;

 private:
  static INT_PTR CALLBACK DialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK EditProc(HWND edit, UINT msg, WPARAM wParam, LPARAM lParam);
  void Initialise(HWND dialog);
  void Accept();

  std::string caption_;
  std::string prompt_;
  HWND dialog_ = nullptr;
  HWND edit_ = nullptr;
  HICON icon_ = nullptr;
  HFONT font_ = nullptr;
  WNDPROC editOldProc_ = nullptr;
  short width_ = 0;
  short height_ = 0;
  std::string typed_;
  int result_ = 0;  // 1: accepted with OK or Enter
};

// Asks with the settings' caption and prompt (one dialog object at a time).
[[nodiscard]] std::optional<std::string> AskForPassword(HWND owner, const std::string& caption,
                                                        const std::string& prompt);

}  // namespace vorlane::screens

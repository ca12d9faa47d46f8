#pragma once
// The Setup dialog, TSetupFrm: one check box and label per preference the
// author left to the user, under the program's icon and the author's header,
// in the author's fonts and colours. Shown without being modal; closing it
// hands the boxes to the owner when something was changed.
//
// Control ids, for whoever looks at the dialog from outside: icon 1, header
// 2, separator 3, the option boxes 101 to 109 and their labels 201 to 209 in
// the order of the preference table (mouse, keyboard, display right-click,
// sound, MIDI, desktop icon, tray, always on top, run on startup).

#include <windows.h>

#include <array>
#include <functional>

#include "core/prefs/preferences.h"
#include "core/prefs/setup_dialog_layout.h"
#include "core/settings/settings_record.h"
#include "framework/controls.h"
#include "framework/form.h"

namespace vorlane::prefs {

inline constexpr int kSetupIconId = 1;
inline constexpr int kSetupHeaderId = 2;
inline constexpr int kSetupSeparatorId = 3;
inline constexpr int kSetupFirstBoxId = 101;
inline constexpr int kSetupFirstLabelId = 201;

// The option boxes' states, in PreferenceTable() order.
using SetupChoices = std::array<bool, kPreferenceCount>;

class TSetupFrm : public framework::Form {
 public:
  // owner: the main window, which owns the dialog and whose stay-on-top
  // style the dialog takes. The record and the preferences are read here
  // only.
  TSetupFrm(HWND owner, const settings::SettingsRecord& record, const Preferences& preferences);
  ~TSetupFrm() override;

  // Raised as the dialog closes, when an option was changed: the boxes as
  // they stood (hidden ones included); the dialog's window is gone by then.
  std::function<void(const SetupChoices& choices)> OnApply;
  // Raised after that, whether or not anything changed.
  std::function<void()> OnClosed;

  [[nodiscard]] bool OptionsChanged() const noexcept { return optionsChanged_; }
  [[nodiscard]] SetupChoices Choices() const;
  [[nodiscard]] const SetupLayoutState& Layout() const noexcept { return layout_; }

 protected:
  void CreateParamsHook(framework::CreateParams& params) override;
  void WndProc(framework::Message& message) override;

 private:
  void CreateControls();
  void ApplyFont(framework::Label& label, std::uint32_t fontOffset);
  void RunLayout();
  void FormShow();
  void FormClose(framework::CloseAction& action);
  void SetClientSize(int width, int height);
  void CentreOnScreen();

  HWND owner_;
  const settings::SettingsRecord& record_;
  const Preferences& preferences_;

  framework::Image icon_;
  framework::Label header_;
  framework::ColourBar separator_;
  std::array<framework::CheckBox, kPreferenceCount> boxes_;
  std::array<framework::Label, kPreferenceCount> labels_;
  framework::Brush background_;

  SetupLayoutState layout_;
  bool optionsChanged_ = false;
  bool layoutRunning_ = false;
  bool closing_ = false;
};

}  // namespace vorlane::prefs

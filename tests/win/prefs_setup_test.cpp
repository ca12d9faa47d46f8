// The preferences against the real registry and the Setup dialog as real
// windows, in-process: values of the wrong type, a key the user may not
// open, the dialog's forced boxes, label clicks, Esc, the options-changed
// flag, the owner's stay-on-top style, and the main window's toggles and
// setup-only mode.
#include <gtest/gtest.h>
#include <aclapi.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/main_form.h"
#include "control_test_support.h"
#include "core/items/item_rules.h"
#include "core/prefs/preferences.h"
#include "core/settings/offsets.h"
#include "desktop/sound_control.h"
#include "framework/application.h"
#include "framework/text.h"
#include "main_form_fixture.h"
#include "prefs/registry_preference_store.h"
#include "prefs/setup_form.h"
#include "support/payload_builder.h"
#include "support/swf_writer.h"

namespace vorlane::prefs {
namespace {

using framework::Application;

// The process id keeps runs at the same time apart: "Types" in process 1234 becomes
// Software\VorlaneTests\Types1234. An id can come round again, so the tests delete the key before
// use as well as after.
std::string TestKeyPath(const std::string& name) {
  return "Software\\VorlaneTests\\" + name + std::to_string(::GetCurrentProcessId());
}

// The result is dropped because a key that does not exist is the normal case for the first call of
// a test. Subkeys and values go with the key.
void DeleteKey(const std::string& path) { ::RegDeleteTreeA(HKEY_CURRENT_USER, path.c_str()); }

// Writes past the store, with the type and byte count exactly as given, so a test can plant a
// value the store itself would not write, such as a REG_DWORD of two bytes. A failed assertion
// leaves this helper only; the calling test runs on.
void SetRaw(const std::string& path, const char* name, DWORD type, const void* data, DWORD size) {
  HKEY key = nullptr;
  ASSERT_EQ(::RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  ::RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), size);
  ::RegCloseKey(key);
}

TEST(PrefsRegistryStore, OnlyFourByteDwordsCount) {
  const std::string path = TestKeyPath("Types");
  DeleteKey(path);
  {
    RegistryPreferenceStore store(path);
    ASSERT_TRUE(store.Opened());
    // A value that was never written reads as no value, which callers can tell from a stored 0.
    EXPECT_FALSE(store.Read("Mute").has_value());
    EXPECT_TRUE(store.Write("Mute", 1));
    // A negative number checks that the sign survives the unsigned registry type: -7 is held as
    // 0xFFFFFFF9 and must come back as -7.
    EXPECT_TRUE(store.Write("AudioMute", -7));
    EXPECT_EQ(store.Read("Mute"), 1);
    EXPECT_EQ(store.Read("AudioMute"), -7);
  }
  const DWORD one = 1;
  const unsigned long long wide = 1;
  const BYTE two[2] = {1, 0};
  // Each value from here on would read as 1 if its bytes were taken loosely. "Quad" has the right
  // number in eight bytes, "Binary" the right four bytes under the wrong type, and "Short" the
  // right type with two bytes, so the store has to check both the type and the length.
  SetRaw(path, "Text", REG_SZ, "1", 2);
  SetRaw(path, "Quad", REG_QWORD, &wide, sizeof wide);
  SetRaw(path, "Binary", REG_BINARY, &one, sizeof one);
  SetRaw(path, "Short", REG_DWORD, two, sizeof two);
  SetRaw(path, "BigEndian", REG_DWORD_BIG_ENDIAN, &one, sizeof one);
  RegistryPreferenceStore store(path);
  for (const char* name : {"Text", "Quad", "Binary", "Short", "BigEndian"})
    EXPECT_FALSE(store.Read(name).has_value()) << name;
  // An application identifier can be far longer than a path.
  const std::string marker(1000, 'm');
  // A thousand characters is well past the 260 of MAX_PATH, so a name copied through a path-sized
  // buffer would not survive this write and read.
  EXPECT_TRUE(store.Write(marker, 1));
  EXPECT_EQ(store.Read(marker), 1);
  DeleteKey(path);
}

// A key whose access list lets nobody in: no store, so the defaults and
// policies stand and nothing is written.
TEST(PrefsRegistryStore, KeyThatCannotBeOpenedGivesNoStore) {
  const std::string path = TestKeyPath("Denied");
  DeleteKey(path);
  HKEY key = nullptr;
  // Full access is needed on this handle because the access list is replaced through it below.
  // Rights are checked when a key is opened, so the handle keeps working until it is closed.
  ASSERT_EQ(::RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  // The stored 0 is the opposite of the default 1 set in the record below. If the value were read
  // after all, the last check would see 0.
  const DWORD zero = 0;
  ::RegSetValueExA(key, "MouseInteraction", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&zero), sizeof zero);
  // A list with no entries grants nobody access, whereas a null list would grant everybody full
  // access. The bare header is large enough because no entry is ever added.
  ACL emptyAcl{};
  ASSERT_TRUE(::InitializeAcl(&emptyAcl, sizeof emptyAcl, ACL_REVISION));
  ASSERT_EQ(::SetSecurityInfo(key, SE_REGISTRY_KEY, DACL_SECURITY_INFORMATION, nullptr, nullptr, &emptyAcl, nullptr),
            static_cast<DWORD>(ERROR_SUCCESS));
  ::RegCloseKey(key);

  RegistryPreferenceStore store(path);
  EXPECT_FALSE(store.Opened());
  EXPECT_FALSE(store.Read("MouseInteraction").has_value());
  EXPECT_FALSE(store.Write("MouseInteraction", 1));
  settings::SettingsRecord record;
  // Policy 2 leaves each option to the user. A forced policy would settle the value by itself and
  // hide whether the registry or the default had been used.
  for (const auto& info : PreferenceTable()) record.SetInt32(info.policyOffset, 2);
  record.SetByte(settings::kDefaultMouseInteraction, 1);
  record.SetByte(settings::kWriteDefaultsOnce, 1);
  Preferences prefs;
  // A null store is how Load is told that there is no registry key. MouseInteraction then comes
  // from the record's default, 1.
  Load(prefs, record, store.Opened() ? &store : nullptr);
  EXPECT_EQ(prefs.MouseInteraction, 1);

  // Let the owner back in to remove the key.
  HKEY owner = nullptr;
  // The owner of a key may change its access list even when the list grants nothing, so WRITE_DAC
  // is the one right asked for. The null list set next opens the key to everybody, and DeleteKey
  // can then remove it.
  if (::RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, WRITE_DAC, &owner) == ERROR_SUCCESS) {
    ::SetSecurityInfo(owner, SE_REGISTRY_KEY, DACL_SECURITY_INFORMATION, nullptr, nullptr, nullptr, nullptr);
    ::RegCloseKey(owner);
  }
  DeleteKey(path);
}

// --- The dialog ---

class SetupFormTest : public ::testing::Test {
 protected:
  // The starting point for the dialog tests is that each option is the user's and each preference
  // is 1, so a test changes only what it looks at. The owner gets its window here because the
  // dialogs are constructed with its handle. The quit state belongs to the one process-wide
  // application and is cleared on both sides of a test.
  void SetUp() override {
    Application::Instance().Initialize();
    Application::Instance().ResetQuitState();
    owner_.CreateHandle();
    for (const auto& info : PreferenceTable()) record_.SetInt32(info.policyOffset, 2);
    record_.SetText(settings::kSetupCaption, "Setup test");
    record_.SetInt32(settings::kSetupWidth, 360);
    record_.SetInt32(settings::kSetupHeight, 260);
    for (std::size_t i = 0; i < kPreferenceCount; ++i) prefs_.At(i) = 1;
  }
  void TearDown() override { Application::Instance().ResetQuitState(); }

  // Box, label, PreferenceTable() entry and prefs_.At() share one index, and the control ids run
  // on from the first: option 7 has the box kSetupFirstBoxId + 7.
  static HWND Box(TSetupFrm& form, std::size_t i) { return ::GetDlgItem(form.Handle(), kSetupFirstBoxId + int(i)); }
  static HWND Label(TSetupFrm& form, std::size_t i) {
    return ::GetDlgItem(form.Handle(), kSetupFirstLabelId + int(i));
  }
  static bool Checked(HWND box) { return ::SendMessageA(box, BM_GETCHECK, 0, 0) == BST_CHECKED; }
  // Reads the control's own style bit. IsWindowVisible would also be false while the dialog itself
  // is hidden, and the forced-options test never shows its dialog.
  static bool Shown(HWND control) { return (::GetWindowLongA(control, GWL_STYLE) & WS_VISIBLE) != 0; }
  // The messages are sent straight to the control, so neither the real pointer nor the foreground
  // window matters, and the click has been handled when this returns.
  static void Click(HWND control) {
    ::SendMessageA(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    ::SendMessageA(control, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
  }

  framework::Form owner_;
  settings::SettingsRecord record_;
  Preferences prefs_;
};

TEST_F(SetupFormTest, ForcedOptionsAreHiddenWithTheirForcedValue) {
  const struct {
    // In these rows the values above 1 (2 and 7) leave the option to the user, and 1 or less hides
    // it. A forced 1 checks the box and a forced 0 clears it, except for sound, where the box
    // means muted and 0 therefore checks it.
    std::size_t option;
    std::int32_t policy;
    bool shown;
    bool checked;
  } cases[] = {
      {0, 2, true, true},     // the user's: from the preference
      {1, 0, false, false},   // keyboard forced off
      {2, 1, false, true},    // display right-click forced on
      {3, 0, false, true},    // sound forced off: muted
      {4, -1, false, false},  // MIDI with a negative policy: forced (AudioMute 2), never offered
      {5, 7, true, false},   // the user's: Desktop_Icon 0
      {6, 1, false, true},
      {7, INT32_MIN, false, false},
      {8, 0, false, false},   // start-up not allowed
  };
  for (const auto& c : cases) record_.SetInt32(PreferenceTable()[c.option].policyOffset, c.policy);
  // Option 5 is shown with preference 0 and option 0 with preference 1, so a dialog that checked
  // each visible box regardless would fail on option 5.
  prefs_.Desktop_Icon = 0;
  // Show is not called: the constructor alone has to create the controls and set their state, the
  // caption and the window styles.
  TSetupFrm form(owner_.Handle(), record_, prefs_);
  for (const auto& c : cases) {
    EXPECT_EQ(Shown(Box(form, c.option)), c.shown) << c.option;
    EXPECT_EQ(Shown(Label(form, c.option)), c.shown) << c.option;
    EXPECT_EQ(Checked(Box(form, c.option)), c.checked) << c.option;
    // Boxes without text are no Tab stops.
    EXPECT_EQ(::GetWindowLongA(Box(form, c.option), GWL_STYLE) & WS_TABSTOP, 0) << c.option;
  }
  EXPECT_EQ(framework::WindowText(form.Handle()), "Setup test");
  const LONG style = ::GetWindowLongA(form.Handle(), GWL_STYLE);
  EXPECT_TRUE(style & WS_SYSMENU);
  EXPECT_FALSE(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME));
  EXPECT_FALSE(::GetWindowLongA(form.Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_EQ(::GetWindow(form.Handle(), GW_OWNER), owner_.Handle());
}

TEST_F(SetupFormTest, LabelClicksToggleTheirBoxAndOnlyAChangeIsApplied) {
  ::SetWindowPos(owner_.Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // A list rather than a flag, so that applying the same choices twice would be noticed.
  std::vector<SetupChoices> applied;
  int closed = 0;
  {
    TSetupFrm form(owner_.Handle(), record_, prefs_);
    form.OnApply = [&](const SetupChoices& choices) { applied.push_back(choices); };
    form.OnClosed = [&] { ++closed; };
    // The owner was made topmost before the dialog was constructed, and the style is read before
    // Show, so it has to be in place from construction.
    EXPECT_TRUE(::GetWindowLongA(form.Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST);
    form.Show();
    EXPECT_FALSE(form.OptionsChanged());
    Click(Label(form, 3));
    EXPECT_FALSE(Checked(Box(form, 3)));
    EXPECT_TRUE(form.OptionsChanged());
    // A second click on the same label puts box 3 back. Box 7 is then the one option that differs
    // from the preferences when the dialog closes.
    Click(Label(form, 3));
    EXPECT_TRUE(Checked(Box(form, 3)));
    Click(Box(form, 7));
    EXPECT_FALSE(Checked(Box(form, 7)));
    // Esc in a control of the dialog, through the message loop, closes it.
    ::SetFocus(Box(form, 7));
    ::PostMessageA(Box(form, 7), WM_KEYDOWN, VK_ESCAPE, 0);
    // The key press was posted, so it is handled only while messages are pumped here. Afterwards
    // the window is gone although the form object lives on to the end of the block.
    Application::Instance().ProcessMessages();
    EXPECT_FALSE(form.HandleAllocated());
  }
  // Checked after the form object has been destroyed, so anything its destructor might apply or
  // report would be counted too.
  ASSERT_EQ(applied.size(), 1u);
  EXPECT_EQ(closed, 1);
  SetupChoices expected{};
  expected.fill(true);
  expected[7] = false;
  EXPECT_EQ(applied[0], expected);

  // Shown again: the flag starts cleared, and closing unchanged applies nothing.
  TSetupFrm form(owner_.Handle(), record_, prefs_);
  // prefs_ still holds 1 for each option, since the first dialog handed its choices to the
  // callback alone. OnClosed is left unset, so closing has to work without it.
  form.OnApply = [&](const SetupChoices& choices) { applied.push_back(choices); };
  form.Show();
  form.Close();
  EXPECT_EQ(applied.size(), 1u);
  ::SetWindowPos(owner_.Handle(), HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

TEST_F(SetupFormTest, FontsFaceAndMinimumSize) {
  // The height -11 and the size 12 disagree on purpose of the check below: the label's font must
  // follow the size. At 96 pixels per inch, (12 * 96 + 36) / 72 gives 16 after truncation, so
  // lfHeight is -16. The 36 is half the divisor and rounds to the nearest pixel.
  settings::Font font{0x000000C0, -11, "Tahoma", 1, 12, 1 | 2};
  record_.SetFont(settings::kFontSoundLabel, font);
  // Ten by ten is far below what the controls need, so the dialog has to replace the record's size
  // with its minimum.
  record_.SetInt32(settings::kSetupWidth, 10);
  record_.SetInt32(settings::kSetupHeight, 10);
  TSetupFrm form(owner_.Handle(), record_, prefs_);
  form.Show();
  LOGFONTA logical{};
  // WM_GETFONT answers null for a control that still uses the system font, so a null here means
  // the label was given no font.
  HFONT handle = reinterpret_cast<HFONT>(::SendMessageA(Label(form, 3), WM_GETFONT, 0, 0));
  ASSERT_NE(handle, nullptr);
  ASSERT_NE(::GetObjectA(handle, sizeof logical, &logical), 0);
  EXPECT_STREQ(logical.lfFaceName, "Tahoma");
  EXPECT_EQ(logical.lfHeight, -(12 * framework::ScreenPixelsPerInch() + 36) / 72);
  EXPECT_EQ(logical.lfWeight, FW_BOLD);
  EXPECT_TRUE(logical.lfItalic);
  RECT client = form.ClientBounds();
  EXPECT_GE(client.right, kSetupMinimumClientWidth);
  EXPECT_GE(client.bottom, form.Layout().minimumClientHeight);
  // Every option visible: the last row's labels lie inside the client area.
  RECT label{};
  ::GetWindowRect(Label(form, 8), &label);
  ::MapWindowPoints(nullptr, form.Handle(), reinterpret_cast<POINT*>(&label), 2);
  EXPECT_LE(label.bottom, client.bottom);
}

}  // namespace
}  // namespace vorlane::prefs

// --- The main window's toggles and setup-only mode ---

namespace vorlane::app {
namespace {

using framework::Application;

class PrefsMainFormTest : public testing::MainFormFixture {
 protected:
  void SetUp() override {
    MainFormFixture::SetUp();
    // A fatal failure in the base fixture returns only from its own SetUp, so it has to be asked
    // for here before going on.
    if (HasFatalFailure()) return;
    // The key is derived from the running program's path. The form's writes land there too, which
    // is what lets Stored() see them, and it is cleared before and after each test.
    keyPath_ = prefs::PreferencesKeyPath(framework::ExecutablePath());
    ::RegDeleteTreeA(HKEY_CURRENT_USER, keyPath_.c_str());
    saved_ = prefs::Current();
  }
  void TearDown() override {
    MainFormFixture::TearDown();
    ::RegDeleteTreeA(HKEY_CURRENT_USER, keyPath_.c_str());
    ::DeleteFileA(payload_.c_str());
    desktop::soundOff() = false;
    // The preferences are process-wide; the other tests expect them as they were.
    prefs::Current() = saved_;
  }

  // Writes a program file holding the settings record and a one-frame movie, and returns options
  // that point to it, so the form gets its settings by reading a payload. The name is fixed for
  // the process: a second call overwrites the first file, and TearDown deletes the last.
  StartupOptions Program(const settings::SettingsRecord& record, std::vector<std::string> arguments) {
    char folder[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, folder);
    payload_ = std::string(folder) + "vorlane_prefs" + std::to_string(::GetCurrentProcessId()) + ".exe";
    testing::Movie movie(200, 100, 12, 1);
    movie.ShowFrame();
    std::vector<std::uint8_t> recordBytes(record.Bytes().begin(), record.Bytes().end());
    testing::PayloadBuilder builder;
    builder.Session("DurOdavi", {testing::ItemSpec("settings.ini", recordBytes, items::kTagSettings),
                                 testing::ItemSpec("movie.swf", movie.Build(), items::kTagMovie)});
    std::ofstream out(payload_, std::ios::binary);
    out.write(reinterpret_cast<const char*>(builder.Bytes().data()), static_cast<std::streamsize>(builder.Bytes().size()));
    out.close();
    StartupOptions options;
    options.arguments = std::move(arguments);
    // Parsed from options.arguments because the parameter has just been moved from.
    options.commandLine = startup::ParseCommandLine(options.arguments);
    options.payloadFile = payload_;
    return options;
  }

  // Opens a new store for each question, so the answer comes from the registry and not from
  // anything the form keeps in memory. No value means the name was never written.
  std::optional<std::int32_t> Stored(const char* name) {
    prefs::RegistryPreferenceStore store(keyPath_);
    return store.Read(name);
  }

  static settings::SettingsRecord UserChoosesAll() {
    settings::SettingsRecord record;
    for (const auto& info : prefs::PreferenceTable()) record.SetInt32(info.policyOffset, 2);
    record.SetInt32(settings::kSetupWidth, 360);
    record.SetInt32(settings::kSetupHeight, 260);
    return record;
  }

  std::string keyPath_;
  std::string payload_;
  prefs::Preferences saved_;
};

TEST_F(PrefsMainFormTest, TogglesSaveTheFourAndForcedOnesSnapBack) {
  settings::SettingsRecord record = UserChoosesAll();
  record.SetInt32(settings::kPolicySound, 0);
  {
    prefs::RegistryPreferenceStore store(keyPath_);
    ASSERT_TRUE(store.Write("Mute", 0));  // whatever the registry holds
  }
  TfrmMain form(Program(record, {}));
  // The message is evaluated only when the assertion fails, so front() is not called on an empty
  // list.
  ASSERT_TRUE(reports_.empty()) << reports_.front();
  EXPECT_EQ(prefs::Current().Mute, 1);

  // Sound forced off: the toggle writes its flip, the load forces it back.
  desktop::soundOff() = false;
  // Mute goes from 1 to 0, the 0 is saved, and loading again under policy 0 makes it 1. That is
  // why the registry shows 0 below while the current preference and the sound switch both say
  // muted.
  form.ToggleSound();
  EXPECT_EQ(prefs::Current().Mute, 1);
  EXPECT_TRUE(desktop::soundOff());
  EXPECT_EQ(Stored("Mute"), 0);
  EXPECT_EQ(Stored("AudioMute"), 0);
  EXPECT_EQ(Stored("AlwaysOnTop"), 0);
  EXPECT_EQ(Stored("WindowsStartup"), 0);
  // A toggle saves Mute, AudioMute, AlwaysOnTop and WindowsStartup, and no value appears for
  // MouseInteraction. Closing the setup dialog, tested below, saves the full table.
  EXPECT_FALSE(Stored("MouseInteraction").has_value());

  form.ToggleAlwaysOnTop();
  EXPECT_EQ(prefs::Current().AlwaysOnTop, 1);
  EXPECT_EQ(Stored("AlwaysOnTop"), 1);
  EXPECT_TRUE(::GetWindowLongA(form.Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST);
  form.ToggleAlwaysOnTop();
  EXPECT_EQ(Stored("AlwaysOnTop"), 0);
  EXPECT_FALSE(::GetWindowLongA(form.Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST);

  form.ToggleMidi();
  EXPECT_EQ(prefs::Current().AudioMute, 1);
  form.ToggleWindowsStartup();
  EXPECT_EQ(prefs::Current().WindowsStartup, 1);
  EXPECT_EQ(Stored("WindowsStartup"), 1);
}

TEST_F(PrefsMainFormTest, OneDialogAtATimeAndSetupOnlyEndsWithIt) {
  {
    TfrmMain form(Program(UserChoosesAll(), {}));
    form.OpenSetupDialog();
    // The second call must find the first dialog still open. The count below walks the top-level
    // windows of the dialog's class and expects one visible.
    form.OpenSetupDialog();
    EXPECT_TRUE(form.SetupDialogVisible());
    int dialogs = 0;
    for (HWND window = ::FindWindowExA(nullptr, nullptr, "TSetupFrm", nullptr); window;
         window = ::FindWindowExA(nullptr, window, "TSetupFrm", nullptr))
      if (::IsWindowVisible(window)) ++dialogs;
    EXPECT_EQ(dialogs, 1);
    form.DiscardSetupDialog();
    EXPECT_FALSE(form.SetupDialogVisible());
    EXPECT_FALSE(Stored("Mute").has_value());  // discarded: nothing applied

    // Applied on closing: all nine saved, loaded, and the window made topmost.
    form.OpenSetupDialog();
    HWND dialog = ::FindWindowA("TSetupFrm", nullptr);
    ASSERT_NE(dialog, nullptr);
    // Label 7 belongs to the stay-on-top option, as the stored AlwaysOnTop confirms. The click and
    // the close are sent, not posted, so the choices are saved and loaded by the time the checks
    // run.
    HWND onTop = ::GetDlgItem(dialog, prefs::kSetupFirstLabelId + 7);
    ::SendMessageA(onTop, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    ::SendMessageA(onTop, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    ::SendMessageA(dialog, WM_CLOSE, 0, 0);
    EXPECT_FALSE(form.SetupDialogVisible());
    EXPECT_EQ(Stored("AlwaysOnTop"), 1);
    EXPECT_EQ(prefs::Current().AlwaysOnTop, 1);
    EXPECT_TRUE(::GetWindowLongA(form.Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST);
    for (const auto& info : prefs::PreferenceTable())
      EXPECT_TRUE(Stored(std::string(info.name).c_str()).has_value()) << info.name;
  }

  TfrmMain form(Program(UserChoosesAll(), {"/c"}));
  ASSERT_TRUE(form.setupOnly);
  // The application keeps a pointer to a local form, so it is taken back at the end of the test
  // before the form is destroyed.
  Application::Instance().SetMainForm(&form);
  form.RunShowStep();
  EXPECT_FALSE(form.SetupDialogVisible());  // not before the delay
  ASSERT_TRUE(testing::PumpUntil([&] { return form.SetupDialogVisible(); }));
  HWND dialog = ::FindWindowA("TSetupFrm", nullptr);
  ASSERT_NE(dialog, nullptr);
  ::SendMessageA(dialog, WM_CLOSE, 0, 0);
  EXPECT_FALSE(form.SetupDialogVisible());
  // The closed dialog ends the program through the message queue, so the terminated state is
  // checked only after pumping.
  Application::Instance().ProcessMessages();
  EXPECT_TRUE(Application::Instance().Terminated());
  Application::Instance().SetMainForm(nullptr);
}

}  // namespace
}  // namespace vorlane::app

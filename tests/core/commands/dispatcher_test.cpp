/*
 * Feeds command and argument texts to a CommandDispatcher and compares the handler calls it makes,
 * in order, with the expected list. A Fixture joins the dispatcher to recording handlers, command
 * state, a settings record, a menu item list, a file table in memory and a registry in which no
 * key opens. Its Run empties the call log, dispatches once and returns the log, while state,
 * settings, items and files carry over to the next Run. Tests that keep one Fixture therefore
 * depend on the order of their calls, whereas RunRouteCases builds a new one for each row.
 */
#include "core/commands/dispatcher.h"

#include <gtest/gtest.h>

#include <map>

#include "core/settings/settings_record.h"

namespace vorlane::commands {
namespace {

// Records every operation the dispatcher asks for, in order; queries
// (version, DDE names, full-screen state, variables) answer from fields.
class RecordingHandlers : public CommandHandlers {
 public:
  // An entry reads Name(argument), or the bare name for an operation without an argument.
  // Fixture::Run clears the list before each dispatch.
  std::vector<std::string> calls;
  // Underscore escapes are decoded when this is true; when false, a text such as
  // `vcommand_3asetup` is launched as it stands.
  bool version6 = true;
  // Kept up to date by EnterFullScreen and LeaveFullScreen below, so a later command sees the
  // effect of an earlier one.
  bool fullScreen = false;
  // The answer OfferToPlugins gives. True ends the command right after the offer.
  bool pluginHandles = false;
  // When not empty, it overwrites the offered text, and the dispatcher goes on with the new one.
  std::string pluginReplacement;
  // Holds a value by default, with names as DdeNames builds them. Calling reset() is a different
  // case, in which there is no block to take names from.
  std::optional<DdeNames> dde = DdeNames{};
  // The transparent comparator lets find take a string_view without building a string first.
  std::map<std::string, std::string, std::less<>> variables;
  // SetVariable fails for exactly this name. The default is a lone control character, so calls
  // succeed until a test puts an ordinary name here.
  std::string failingVariable = "\x01";

  std::optional<std::string> GetVariable(std::string_view name) override {
    // Logged before the lookup, so a query for an unknown variable shows up too.
    calls.push_back("GetVariable(" + std::string(name) + ")");
    const auto it = variables.find(name);
    if (it == variables.end()) return std::nullopt;
    return it->second;
  }
  bool SetVariable(std::string_view name, std::string_view value) override {
    // Recorded before the refusal below, so a failed assignment still appears in the log although
    // nothing is stored.
    Record("SetVariable", std::string(name) + "=" + std::string(value));
    if (name == failingVariable) return false;
    variables[std::string(name)] = std::string(value);
    return true;
  }
  void SetScale(std::string_view scale) override { Record("SetScale", scale); }
  bool PlayerIsVersion6() override { return version6; }
  void ReleaseSender() override { calls.push_back("ReleaseSender"); }
  bool OfferToPlugins(std::string& text) override {
    // Logs the text as the dispatcher offered it. `text` is passed in and out, and the replacement
    // is written after this.
    Record("OfferToPlugins", text);
    if (!pluginReplacement.empty()) text = pluginReplacement;
    return pluginHandles;
  }
  void Launch(std::string_view commandLine) override { Record("Launch", commandLine); }
  std::optional<DdeNames> KeyLockDdeNames() override { return dde; }
  void SendDdeExecute(const DdeNames& names, std::string_view command) override {
    // Service, topic and command are joined by "|", so one string comparison covers all three.
    Record("SendDdeExecute", names.service + "|" + names.topic + "|" + std::string(command));
  }
  void SetCaption(std::string_view caption) override { Record("SetCaption", caption); }
  void CloseMainWindow() override { calls.push_back("CloseMainWindow"); }
  void RestoreApplication() override { calls.push_back("RestoreApplication"); }
  void PostEngineCommand(std::int32_t code) override { Record("PostEngineCommand", std::to_string(code)); }
  void OpenSetupDialog() override { calls.push_back("OpenSetupDialog"); }
  bool IsFullScreen() override { return fullScreen; }
  void EnterFullScreen() override {
    calls.push_back("EnterFullScreen");
    fullScreen = true;
  }
  void LeaveFullScreen() override {
    calls.push_back("LeaveFullScreen");
    fullScreen = false;
  }
  void ShowBalloon(const BalloonRequest& b) override {
    // Logs the icon and the flags worked out from it side by side, so that a row such as 2|18
    // checks both.
    Record("ShowBalloon", b.text + "|" + b.title + "|" + std::to_string(b.icon) + "|" + std::to_string(b.InfoFlags()));
  }
  void SetBounceSteps(std::int32_t speed) override { Record("SetBounceSteps", std::to_string(speed)); }
  // This and the handlers below log their argument unparsed, which lets tests see that the
  // dispatcher passes it on with blanks and case intact.
  void WindowClickToMove(std::string_view a) override { Record("WindowClickToMove", a); }
  void WindowSetRect(std::string_view a) override { Record("WindowSetRect", a); }
  void WindowSetSize(std::string_view a) override { Record("WindowSetSize", a); }
  void WindowSetPosition(std::string_view a) override { Record("WindowSetPosition", a); }
  void WindowHide(std::string_view a) override { Record("WindowHide", a); }
  void WindowShow(std::string_view a) override { Record("WindowShow", a); }
  void WindowStayOnTop(std::string_view a) override { Record("WindowStayOnTop", a); }
  void SetPlayerBehavior(std::string_view a) override { Record("SetPlayerBehavior", a); }
  void WindowAlign(std::string_view a) override { Record("WindowAlign", a); }
  void WindowGetRect(std::string_view a) override { Record("WindowGetRect", a); }
  void WindowGetPosition(std::string_view a) override { Record("WindowGetPosition", a); }
  void GetCursorPosition(std::string_view a) override { Record("GetCursorPosition", a); }
  void GetMouseButtons(std::string_view a) override { Record("GetMouseButtons", a); }
  void WindowGetSize(std::string_view a) override { Record("WindowGetSize", a); }
  void SetBoundsFunction(std::string_view a) override { Record("SetBoundsFunction", a); }
  void GetDesktopRectangle(std::string_view a) override { Record("GetDesktopRectangle", a); }
  void GetWorkArea(std::string_view a) override { Record("GetWorkArea", a); }
  void GetPlayerRectangle(std::string_view a) override { Record("GetPlayerRectangle", a); }
  void GetNrWindows(std::string_view a) override { Record("GetNrWindows", a); }
  void GetWindowRectangle(std::string_view a) override { Record("GetWindowRectangle", a); }
  void MovePlayerTo(std::string_view a) override { Record("MovePlayerTo", a); }
  void MovePlayerBy(std::string_view a) override { Record("MovePlayerBy", a); }

 private:
  void Record(std::string_view name, std::string_view argument) {
    calls.push_back(std::string(name) + "(" + std::string(argument) + ")");
  }
};

// A registry in which opening a key fails each time by returning null. The tests thus reach the
// path for a missing key and touch no real registry.
class NoRegistry : public RegistryAccess {
 public:
  // Counts attempts for reading and writing together.
  int opens = 0;
  // The `lazy` flag of each attempt to open for writing, in order; reads leave no entry.
  std::vector<bool> lazyWrites;
  std::unique_ptr<RegistryKey> OpenForWrite(RegistryRoot, const std::string&, bool lazy) override {
    ++opens;
    lazyWrites.push_back(lazy);
    return nullptr;
  }
  std::unique_ptr<RegistryKey> OpenForRead(RegistryRoot, const std::string&) override {
    ++opens;
    return nullptr;
  }
};

struct Fixture {
  RecordingHandlers handlers;
  CommandState state;
  settings::SettingsRecord settings;
  CustomItemList items;
  MemoryFileTable files;
  NoRegistry registry;
  // Must stay last: members are built in order of declaration, and the dispatcher is constructed
  // from those above it.
  CommandDispatcher dispatcher{handlers, state, settings, items, files, registry};
  std::vector<std::string> Run(std::string_view command, std::string_view arguments) {
    handlers.calls.clear();
    dispatcher.Dispatch(command, arguments);
    return handlers.calls;
  }
};

using Calls = std::vector<std::string>;

// `calls` is the complete log expected, so an empty list states that the dispatcher asked nothing
// of the handlers. It says nothing of command state or settings.
struct RouteCase {
  std::string_view command;
  std::string_view arguments;
  bool version6;
  Calls calls;
};

void RunRouteCases(const std::vector<RouteCase>& cases) {
  for (const auto& c : cases) {
    // Built anew for each row, so full-screen state or settings left by one row cannot change the
    // next.
    Fixture f;
    f.handlers.version6 = c.version6;
    EXPECT_EQ(f.Run(c.command, c.arguments), c.calls) << '"' << c.command << "\" '" << c.arguments << "'";
  }
}

// Pins the byte offsets at which the commands read and write the settings record. The three
// movement parameters are neighbouring 32-bit fields, four bytes apart, so a shift of one would
// overlap another.
TEST(Dispatcher, SettingsFieldsAreTheCommandsOwn) {
  EXPECT_EQ(kOffsetFullScreenForced, 14u);
  EXPECT_EQ(kOffsetMovementMode, 16u);
  EXPECT_EQ(kOffsetFollowMouseParameter, 4516u);
  EXPECT_EQ(kOffsetOnTopParameter, 4520u);
  EXPECT_EQ(kOffsetBouncingParameter, 4524u);
  EXPECT_EQ(kOffsetDisplayModeSelector, 32260u);
}

// `v:` and `vcommand:` release the sender before anything else; `vw:` and `vcommandw:` skip that
// step. Command and prefix match in any case, but the rest of the text reaches the plug-ins as
// written. The plain setup command opens the dialog without an offer, and "do" with an unprefixed
// text does nothing.
TEST(Dispatcher, SetupThroughEveryPrefixForm) {
  const Calls released = {"ReleaseSender", "OfferToPlugins(setup)", "OpenSetupDialog"};
  const Calls Setup = {"OfferToPlugins(setup)", "OpenSetupDialog"};
  RunRouteCases({
      {"exec", "vcommand:setup", true, released},
      {"EXEC ", "VCommand:Setup", true, {"ReleaseSender", "OfferToPlugins(Setup)", "OpenSetupDialog"}},
      {"exec", "v:setup", true, released},
      {"exec", "vw:setup", true, Setup},
      {"exec", "vcommandw:setup", false, Setup},
      {"do", "v:setup", true, released},
      {"setup", "anything at all", true, {"OpenSetupDialog"}},
      {"other", "v:setup", true, {}},
      {"do", "setup", true, {}},
  });
}

// An escape is an underscore and two hex digits: `_3a` is the colon, which turns
// `vcommand_3asetup` into `vcommand:setup`.
TEST(Dispatcher, UnderscoreEscapesOnlyOnVersion6Players) {
  RunRouteCases({
      {"exec", "vcommand_3asetup", true, {"ReleaseSender", "OfferToPlugins(setup)", "OpenSetupDialog"}},
      {"exec", "vcommand_3asetup", false, {"Launch(vcommand_3asetup)"}},
      {"exec", "vcommandw_3asetup", true, {"OfferToPlugins(setup)", "OpenSetupDialog"}},
      // "do" never decodes.
      {"do", "vcommand_3asetup", true, {}},
      // Decoding that reveals no prefix leaves the text alone for the launch.
      {"exec", "my_20prog.exe", true, {"Launch(my_20prog.exe)"}},
  });
}

// With the default names `dde:::whatever` is taken as the DDE form and consumed, while the quoted
// text in the row after it is launched. An empty exec still reaches Launch, with an empty command
// line.
TEST(Dispatcher, ExecLaunchesUnlessPrefixedOrDdeForm) {
  RunRouteCases({
      {"exec", "notepad.exe readme.txt", true, {"Launch(notepad.exe readme.txt)"}},
      {"exec", "dde:::whatever", true, {}},
      {"exec", "dde:::\"cmd\"", true, {"Launch(dde:::\"cmd\")"}},
      {"exec", "", true, {"Launch()"}},
  });
}

// With no names to compare against, a DDE text is consumed without a launch; other texts are
// launched as usual.
TEST(Dispatcher, WithoutTheLockBlockDdeTextsAreNeverLaunched) {
  Fixture f;
  f.handlers.dde.reset();
  EXPECT_EQ(f.Run("exec", "dde:Srv:Top:\"x\""), Calls{});
  EXPECT_EQ(f.Run("exec", "tool.exe"), Calls{"Launch(tool.exe)"});
}

TEST(Dispatcher, ExecOfTheDdeFormSendsTheExecuteStringToTheLockNames) {
  Fixture f;
  f.handlers.dde = DdeNames{"Srv", "Top"};
  EXPECT_EQ(f.Run("exec", "dde:Srv:Top:[run(\"x\")]"), Calls{"SendDdeExecute(Srv|Top|[run(\"x\")])"});
  // "DDE" matches in any case, and the blank after the last colon is not part of the string sent.
  EXPECT_EQ(f.Run("EXEC ", "DDE:Srv:Top: \"a\" b"), Calls{"SendDdeExecute(Srv|Top|\"a\" b)"});
  // Other names are not the DDE form: the text is launched as "exec" does.
  EXPECT_EQ(f.Run("exec", "dde:Other:Top:x"), Calls{"Launch(dde:Other:Top:x)"});
  // Only "exec" sends; another command with such a text goes on to the plain table.
  EXPECT_EQ(f.Run("setdragnotification", "dde:Srv:Top:x"), Calls{});
  EXPECT_EQ(f.Run("do", "dde:Srv:Top:x"), Calls{});
  // Empty names (the library put none there) and no block: consumed, nothing sent.
  f.handlers.dde = DdeNames{};
  EXPECT_EQ(f.Run("exec", "dde:::x"), Calls{});
  f.handlers.dde.reset();
  EXPECT_EQ(f.Run("exec", "dde:Srv:Top:x"), Calls{});
}

TEST(Dispatcher, PlugInsSeeTheTextAndMayReplaceOrHandleIt) {
  Fixture f;
  f.handlers.pluginReplacement = "minimize";
  // The replacement goes on through the prefixed table, so a text the table does not know ends as
  // minimize.
  EXPECT_EQ(f.Run("exec", "v:myplugin.do"),
            (Calls{"ReleaseSender", "OfferToPlugins(myplugin.do)", "PostEngineCommand(142)"}));
  f.handlers.pluginHandles = true;
  // The replacement from above is still set, yet no engine command follows: a plug-in that handles
  // the text ends the command.
  EXPECT_EQ(f.Run("exec", "v:setup"), (Calls{"ReleaseSender", "OfferToPlugins(setup)"}));
}

// Words match in any case but must be complete, so `minimize2` finds no row. `nofullscreen` asks
// to leave although the fixture starts out of full-screen. A row that expects nothing but the
// offer made no handler call afterwards.
TEST(Dispatcher, PrefixedTable) {
  RunRouteCases({
      {"exec", "vw:setcaption:My Title", true, {"OfferToPlugins(setcaption:My Title)", "SetCaption(my title)"}},
      {"exec", "vw:writevars:x", true, {"OfferToPlugins(writevars:x)"}},
      {"exec", "vw:readvars:x", true, {"OfferToPlugins(readvars:x)"}},
      {"exec", "vw:MINIMIZE", true, {"OfferToPlugins(MINIMIZE)", "PostEngineCommand(142)"}},
      {"exec", "vw:minimize2", true, {"OfferToPlugins(minimize2)"}},
      {"exec", "vw:nofullscreen", true, {"OfferToPlugins(nofullscreen)", "LeaveFullScreen"}},
      {"exec", "vw:fullscreen", true, {"OfferToPlugins(fullscreen)", "EnterFullScreen"}},
      {"exec", "vw:unknown", true, {"OfferToPlugins(unknown)"}},
  });
}

// The plug-ins get the text in its original case and the caption comes out in lower case, so the
// lowering must come after the offer.
TEST(Dispatcher, CaptionKeepsTheRestOfTheTextLowerCased) {
  Fixture f;
  EXPECT_EQ(f.Run("exec", "vcommand:setcaption:My Title"),
            (Calls{"ReleaseSender", "OfferToPlugins(setcaption:My Title)", "SetCaption(my title)"}));
}

TEST(Dispatcher, PredefinedMovementSwitch) {
  Fixture f;
  (void)f.Run("do", "v:DisablePredefinedMovement");
  // The flag records suspension, so disabling movement sets it and enabling clears it.
  EXPECT_TRUE(f.state.movementSuspended);
  (void)f.Run("do", "v:enablepredefinedmovement");
  EXPECT_FALSE(f.state.movementSuspended);
}

// Most handlers here are reached by two command names. The argument mixes case and blanks on
// purpose: any trimming, splitting or lowering on the way would change the logged text.
TEST(Dispatcher, WindowCommandsAndQueriesReachTheirHandlers) {
  struct Case {
    std::string_view command;
    std::string_view handler;
  };
  const Case cases[] = {
      {"rur.win.clicktomove", "WindowClickToMove"}, {"durodavi.dragwindow", "WindowClickToMove"},
      {"rur.win.setrect", "WindowSetRect"},         {"durodavi.setrect", "WindowSetRect"},
      {"rur.win.setwh", "WindowSetSize"},           {"durodavi.setsize", "WindowSetSize"},
      {"rur.win.setxy", "WindowSetPosition"},       {"durodavi.setpos", "WindowSetPosition"},
      {"rur.win.hide", "WindowHide"},               {"durodavi.hide", "WindowHide"},
      {"rur.win.show", "WindowShow"},               {"durodavi.show", "WindowShow"},
      {"rur.win.ontop", "WindowStayOnTop"},         {"durodavi.stayontop", "WindowStayOnTop"},
      {"setplayerbehavior", "SetPlayerBehavior"},   {"rur.win.pos", "WindowAlign"},
      {"durodavi.windowpos", "WindowAlign"},        {"rur.win.getrect", "WindowGetRect"},
      {"durodavi.getrect", "WindowGetRect"},        {"rur.win.getxy", "WindowGetPosition"},
      {"durodavi.getpos", "WindowGetPosition"},     {"durodavi.getcursorpos", "GetCursorPosition"},
      {"durodavi.getmousebuttons", "GetMouseButtons"}, {"rur.win.getwh", "WindowGetSize"},
      {"durodavi.getsize", "WindowGetSize"},        {"rur.event.spritebound", "SetBoundsFunction"},
      {"durodavi.setboundsfunction", "SetBoundsFunction"}, {"getdesktoprectangle", "GetDesktopRectangle"},
      {"getworkarea", "GetWorkArea"},               {"getplayerrectangle", "GetPlayerRectangle"},
      {"getnrwindows", "GetNrWindows"},             {"getwindowrectangle", "GetWindowRectangle"},
      {"moveplayerto", "MovePlayerTo"},             {"moveplayerby", "MovePlayerBy"},
  };
  for (const auto& c : cases) {
    Fixture f;
    const std::string expected = std::string(c.handler) + "(A, b,C)";
    EXPECT_EQ(f.Run(c.command, "A, b,C"), Calls{expected}) << c.command;
    // The same row reached through "morpheus" gets the inner argument text.
    EXPECT_EQ(f.Run("morpheus", std::string(c.command) + " A, b,C"), Calls{expected}) << c.command;
    // Blanks before the command and a line break after it are dropped before the lookup.
    EXPECT_EQ(f.Run(std::string("  ") + std::string(c.command) + "\n", "A, b,C"), Calls{expected}) << c.command;
  }
}

// The argument is split at its first blank into a new command and a new argument, and the table
// goes on from there without starting over. So `allowscale false` makes no call, and a nested
// morpheus is not unpacked. A leading blank leaves an empty command. The empty list for
// setdragnotification means just that no handler was called; the next test looks at what it
// stores.
TEST(Dispatcher, MorpheusRewritesOnlyTheRowsAfterIt) {
  RunRouteCases({
      {"morpheus", "rur.win.setxy 10,20", true, {"WindowSetPosition(10,20)"}},
      {"morpheus", "RUR.WIN.SETXY 10,20", true, {"WindowSetPosition(10,20)"}},
      {"morpheus", "setmovement none", true, {}},
      {"morpheus", "setup", true, {}},  // no blank: empty command text
      {"morpheus", " rur.win.hide", true, {}},
      {"morpheus", "quit now", true, {"CloseMainWindow"}},
      {"morpheus", "allowscale false", true, {}},
      {"morpheus", "morpheus rur.win.hide x", true, {}},
      {"morpheus", "setdragnotification dragged", true, {}},
  });
}

TEST(Dispatcher, MorpheusNotificationsStoreTheInnerArgument) {
  Fixture f;
  (void)f.Run("morpheus", "setdragnotification dragged now");
  // The split is at the first blank alone, so later blanks stay in the stored name.
  EXPECT_EQ(f.state.dragVariable, "dragged now");
  (void)f.Run("morpheus", "setmenunotification 77,menuPick");
  EXPECT_EQ(f.state.menuKey, 77);
  EXPECT_EQ(f.state.menuVariable, "menuPick");
}

TEST(Dispatcher, SetMovementAndGetMovement) {
  Fixture f;
  (void)f.Run("setmovement", "Follow_The Mouse_Cursor,abc");
  // Blanks, underscores and case are ignored in the mode's name, so this text means
  // followthemousecursor, mode 4.
  EXPECT_EQ(f.settings.Int32(kOffsetMovementMode), 4);
  // "abc" is not a number, and the parameter falls back to 5.
  EXPECT_EQ(f.settings.Int32(kOffsetFollowMouseParameter), 5);
  // The argument names two variables: the first receives the mode's name, the second its
  // parameter.
  EXPECT_EQ(f.Run("getmovement", "m,p"), (Calls{"SetVariable(m=followthemousecursor)", "SetVariable(p=5)"}));

  struct Case {
    std::string_view arguments;
    std::int32_t mode;
    // 0 marks a mode without a parameter field, and the check of that field is then skipped.
    std::uint32_t parameterOffset;
    std::int32_t parameter;
    Calls calls;
    std::string_view name;
    std::string_view reported;
  };
  // `$10` is read as hexadecimal 16, and a blank before the 8 does no harm. Bouncing without a
  // number gets 5. Just the bouncing rows call a handler, SetBounceSteps, with the value stored.
  const Case cases[] = {
      {"bouncing,12", 3, kOffsetBouncingParameter, 12, {"SetBounceSteps(12)"}, "bouncing", "12"},
      {"On Top Of Other Windows,$10", 2, kOffsetOnTopParameter, 16, {}, "ontopofotherwindows", "16"},
      {"followthemousecursor, 8", 4, kOffsetFollowMouseParameter, 8, {}, "followthemousecursor", "8"},
      {"bouncing", 3, kOffsetBouncingParameter, 5, {"SetBounceSteps(5)"}, "bouncing", "5"},
      {"RANDOM,9", 1, 0, 0, {}, "random", "0"},
      {"throwing,9", 5, 0, 0, {}, "throwing", "0"},
      {"none", 0, 0, 0, {}, "none", "0"},
  };
  // One Fixture serves all rows, so the record still holds parameters from earlier ones. Random,
  // throwing and none must report 0 all the same.
  for (const auto& c : cases) {
    EXPECT_EQ(f.Run("setmovement", c.arguments), c.calls) << c.arguments;
    EXPECT_EQ(f.settings.Int32(kOffsetMovementMode), c.mode) << c.arguments;
    if (c.parameterOffset != 0) EXPECT_EQ(f.settings.Int32(c.parameterOffset), c.parameter) << c.arguments;
    EXPECT_EQ(f.Run("getmovement", "m,p"), (Calls{"SetVariable(m=" + std::string(c.name) + ")",
                                                  "SetVariable(p=" + std::string(c.reported) + ")"}))
        << c.arguments;
  }
  (void)f.Run("setmovement", "dancing,3");
  EXPECT_EQ(f.settings.Int32(kOffsetMovementMode), 0);
  // The modes with names run from 0 to 5. For 6 there is nothing to report, and neither variable
  // is set.
  f.settings.SetInt32(kOffsetMovementMode, 6);
  EXPECT_EQ(f.Run("getmovement", "m,p"), Calls{});
  f.settings.SetInt32(kOffsetMovementMode, 1);
  // With a single name given, the second is empty and the call for it is still made.
  EXPECT_EQ(f.Run("getmovement", "m"), (Calls{"SetVariable(m=random)", "SetVariable(=0)"}));
  // A failed SetVariable ends the answer there.
  f.handlers.failingVariable = "bad";
  EXPECT_EQ(f.Run("getmovement", "bad,p"), Calls{"SetVariable(bad=random)"});
}

TEST(Dispatcher, MenuItemCommandsEditTheCustomList) {
  Fixture f;
  (void)f.Run("addmenuitems", "Open, Save,open,,");
  // Of the five pieces, "open" repeats a caption in another case and the last two are empty, so
  // two items remain. " Save" was trimmed.
  ASSERT_EQ(f.items.Items().size(), 2u);
  EXPECT_EQ(f.items.Items()[0].caption, "Open");
  EXPECT_EQ(f.items.Items()[1].caption, "Save");
  (void)f.Run("checkmenuitems", " save ,missing");
  // The unknown caption in the same list is skipped and does not stop the others.
  EXPECT_TRUE(f.items.Items()[1].checked);
  (void)f.Run("uncheckmenuitems", "SAVE");
  EXPECT_FALSE(f.items.Items()[1].checked);
  (void)f.Run("renmenuitem", " Open , Load ");
  // Both captions are trimmed, and the item keeps its place in the list.
  EXPECT_EQ(f.items.Items()[0].caption, "Load");
  (void)f.Run("renmenuitem", "Load,");
  // An empty new caption changes nothing.
  EXPECT_EQ(f.items.Items()[0].caption, "Load");
  (void)f.Run("delmenuitems", "load,nothing");
  // One deletion succeeds and the unknown name is ignored, which moves Save to index 0.
  ASSERT_EQ(f.items.Items().size(), 1u);
  EXPECT_EQ(f.items.Items()[0].caption, "Save");
}

TEST(Dispatcher, KeyFieldsAndNotificationNames) {
  struct Case {
    std::string_view arguments;
    std::int32_t key;
  };
  // A single character gives its character code, so "9" is 57 and not 9. "65" is read as a decimal
  // number and "$41" as a hexadecimal one, 4 * 16 + 1 = 65.
  const Case cases[] = {{"A", 65}, {"65", 65}, {"$41", 65}, {"6A", 65}, {"9", 57}};
  Fixture f;
  for (const auto& c : cases) {
    (void)f.Run("setdragnotificationkey", c.arguments);
    EXPECT_EQ(f.state.dragKey, c.key) << c.arguments;
  }
  (void)f.Run("setresizenotificationkey", "x20");
  (void)f.Run("setdocknotificationkey", "D");
  (void)f.Run("setmovenotificationkey", "$0D");
  // "x20" is hexadecimal as well: 2 * 16 = 32.
  EXPECT_EQ(f.state.resizeKey, 32);
  EXPECT_EQ(f.state.dockKey, 68);
  EXPECT_EQ(f.state.moveKey, 13);

  (void)f.Run("setdragnotification", "_root.drag, x");
  (void)f.Run("setwidthnotification", "w");
  (void)f.Run("setheightnotification", "h");
  (void)f.Run("setdocknotification", "dock");
  (void)f.Run("setmovenotificationhorizontal", "dx");
  (void)f.Run("setmovenotificationvertical", "dy");
  // The whole argument is the variable's name; it is not split at the comma or trimmed.
  EXPECT_EQ(f.state.dragVariable, "_root.drag, x");
  EXPECT_EQ(f.state.widthVariable, "w");
  EXPECT_EQ(f.state.heightVariable, "h");
  EXPECT_EQ(f.state.dockVariable, "dock");
  EXPECT_EQ(f.state.moveXVariable, "dx");
  EXPECT_EQ(f.state.moveYVariable, "dy");
  (void)f.Run("setdragnotification", "");
  // An empty argument clears the stored name.
  EXPECT_EQ(f.state.dragVariable, "");
}

TEST(Dispatcher, MenuNotificationKeyIsNumberOrVariable) {
  Fixture f;
  f.handlers.variables["k"] = "88.5";
  // "k" is not a number, so the key comes from the variable of that name.
  EXPECT_EQ(f.Run("setmenunotification", "k,choice"), Calls{"GetVariable(k)"});
  // The fraction of 88.5 is cut off, not rounded up.
  EXPECT_EQ(f.state.menuKey, 88);
  EXPECT_EQ(f.state.menuVariable, "choice");
  (void)f.Run("setmenunotification", "0");
  // A single digit is a number here, unlike in setdragnotificationkey, where "9" means the
  // character.
  EXPECT_EQ(f.state.menuKey, 0);
  // Leaving out the second field clears the name stored by the call before.
  EXPECT_EQ(f.state.menuVariable, "");
}

TEST(Dispatcher, FullScreenSizesStoreTheCustomModeOnce) {
  Fixture f;
  // Any value but -1 will do; it makes the write by the command visible.
  f.settings.SetInt32(kOffsetDisplayModeSelector, 3);
  EXPECT_EQ(f.Run("fullscreen", "800,600"), Calls{"EnterFullScreen"});
  // CustomDisplayMode is inherited from the handler base class and is not overridden here, so
  // storing a mode leaves no entry in the call log.
  EXPECT_EQ(f.handlers.CustomDisplayMode().width, 800);
  EXPECT_EQ(f.handlers.CustomDisplayMode().height, 600);
  EXPECT_EQ(f.handlers.CustomDisplayMode().depth, 0);
  // -1 selects the custom mode just stored.
  EXPECT_EQ(f.settings.Int32(kOffsetDisplayModeSelector), -1);
  f.settings.SetInt32(kOffsetDisplayModeSelector, 3);
  EXPECT_EQ(f.Run("fullscreen", "800,600"), Calls{});
  // Same size and already full-screen: the selector is not written again, so the 3 set above
  // survives.
  EXPECT_EQ(f.settings.Int32(kOffsetDisplayModeSelector), 3);
  // A new size while full-screen: leave, store, enter again.
  EXPECT_EQ(f.Run("fullscreen", " 640, 480,16 "), (Calls{"LeaveFullScreen", "EnterFullScreen"}));
  EXPECT_EQ(f.handlers.CustomDisplayMode().depth, 16);
  // Fields are not trimmed: a blank after the digits makes a variable name.
  EXPECT_EQ(f.Run("fullscreen", "320 ,200"), Calls{"GetVariable(320 )"});
  // The width variable is unknown, so the size is not stored and the earlier one stays.
  EXPECT_EQ(f.handlers.CustomDisplayMode().width, 640);
  // Bits 0 never counts as a difference.
  EXPECT_EQ(f.Run("fullscreen", "640,480"), Calls{});
}

TEST(Dispatcher, FullScreenWordsAndSizes) {
  struct Case {
    std::string_view arguments;
    bool active;
    bool forced;
    Calls calls;
    // Expected custom width after the command, where 0 means that no size was stored.
    std::int32_t width;
  };
  // A text that is neither "true" nor "false" is read as sizes, and fields that are not numbers
  // are looked up as variables. So "maybe" causes two queries, one for its width and one for the
  // empty height, and full-screen is entered without a stored size.
  const Case cases[] = {
      {"TRUE ", true, false, {"EnterFullScreen"}, 0},   // asked even when active
      {"true", false, true, {}, 0},                      // offset 14 forbids the plain request
      {"false", true, false, {"LeaveFullScreen"}, 0},
      {"", false, false, {"EnterFullScreen"}, 0},
      {"", true, false, {}, 0},
      {"0,600", false, false, {"EnterFullScreen"}, 0},   // a zero size is not stored
      {"w,h,b", false, false, {"GetVariable(w)", "GetVariable(h)", "GetVariable(b)", "EnterFullScreen"}, 1024},
      {"maybe", false, false, {"GetVariable(maybe)", "GetVariable()", "EnterFullScreen"}, 0},
  };
  for (const auto& c : cases) {
    Fixture f;
    f.handlers.variables = {{"w", "1024"}, {"h", "768.2"}, {"b", "32"}};
    f.handlers.fullScreen = c.active;
    f.settings.SetByte(kOffsetFullScreenForced, c.forced ? 1 : 0);
    EXPECT_EQ(f.Run("fullscreen", c.arguments), c.calls) << c.arguments;
    EXPECT_EQ(f.handlers.CustomDisplayMode().width, c.width) << c.arguments;
  }
}

TEST(Dispatcher, PrefixedFullScreenOptionText) {
  Fixture f;
  f.settings.SetByte(kOffsetFullScreenForced, 1);  // not consulted on this path
  // The text after `fullscreen,` is read as width, height and bits; the forced byte set above
  // would stop a plain "true".
  EXPECT_EQ(f.Run("do", "vw:fullscreen,1024,768,32"), (Calls{"OfferToPlugins(fullscreen,1024,768,32)", "EnterFullScreen"}));
  EXPECT_EQ(f.handlers.CustomDisplayMode().width, 1024);
  EXPECT_EQ(f.handlers.CustomDisplayMode().height, 768);
  EXPECT_EQ(f.handlers.CustomDisplayMode().depth, 32);
  EXPECT_EQ(f.settings.Int32(kOffsetDisplayModeSelector), -1);
  // A new Fixture, since f already holds a stored width and the check below needs to start from 0.
  Fixture g;
  EXPECT_EQ(g.Run("do", "vw:fullscreen800,600"), (Calls{"OfferToPlugins(fullscreen800,600)", "EnterFullScreen"}));
  // Without the comma after the word, full-screen is entered but the sizes are not read.
  EXPECT_EQ(g.handlers.CustomDisplayMode().width, 0);
}

TEST(Dispatcher, ToggleAllowScaleQuitRestoreMinimizeTrace) {
  struct Case {
    std::string_view command;
    std::string_view arguments;
    bool active;
    bool forced;
    Calls calls;
  };
  // The forced byte stops the toggle from entering full-screen but not from leaving it. allowscale
  // accepts "true" and "false" in any case and with blanks around them, and ignores other words.
  const Case cases[] = {
      {"togglefullscreen", "", true, true, {"LeaveFullScreen"}},
      {"togglefullscreen", "", false, false, {"EnterFullScreen"}},
      {"togglefullscreen", "", false, true, {}},
      {"allowscale", " False", false, false, {"SetScale(noScale)"}},
      {"allowscale", "true", false, false, {"SetScale(showAll)"}},
      {"allowscale", "yes", false, false, {}},
      {"quit", "", false, false, {"CloseMainWindow"}},
      {"restore", "", false, false, {"RestoreApplication"}},
      {"minimize", "", false, false, {"PostEngineCommand(142)"}},
      {"trace", "hello", false, false, {}},
      {"unknowncommand", "x", false, false, {}},
  };
  for (const auto& c : cases) {
    Fixture f;
    f.handlers.fullScreen = c.active;
    f.settings.SetByte(kOffsetFullScreenForced, c.forced ? 1 : 0);
    EXPECT_EQ(f.Run(c.command, c.arguments), c.calls) << c.command << " " << c.arguments;
  }
}

// Index 0 is joystick 1 and index 1 is joystick 2. Each command changes its own flag and leaves
// the other alone.
TEST(Dispatcher, JoystickFlags) {
  Fixture f;
  (void)f.Run("joystick2disabled", "");
  EXPECT_EQ(f.state.joystickDisabled, (std::array<bool, 2>{false, true}));
  (void)f.Run("joystick1disabled", "");
  EXPECT_EQ(f.state.joystickDisabled, (std::array<bool, 2>{true, true}));
  (void)f.Run("joystick2enabled", "");
  (void)f.Run("joystick1enabled", "");
  EXPECT_EQ(f.state.joystickDisabled, (std::array<bool, 2>{false, false}));
}

TEST(Dispatcher, BalloonArguments) {
  // Both texts are longer than the limits, so the last row shows the cuts at 255 and 63
  // characters.
  const std::string longText(300, 't');
  const std::string longTitle(100, 'T');
  // Log fields are text, title, icon and flags. The icon words none, warning and error give 0, 2
  // and 3; a missing or unknown word gives 1. "false" in the fourth field adds 16 to the flags, so
  // a warning has 2 + 16 = 18. Blanks in text and title are kept.
  RunRouteCases({
      {"balloon", "Done,Backup,Warning,false", true, {"ShowBalloon(Done|Backup|2|18)"}},
      {"balloon", "Done,Backup,none,TRUE", true, {"ShowBalloon(Done|Backup|0|0)"}},
      {"balloon", "Done,Backup,ERROR", true, {"ShowBalloon(Done|Backup|3|3)"}},
      {"balloon", "Done", true, {"ShowBalloon(Done||1|1)"}},
      {"balloon", " a , b ,odd,False", true, {"ShowBalloon( a | b |1|17)"}},
      {"balloon", longText + "," + longTitle, true,
       {"ShowBalloon(" + std::string(255, 't') + "|" + std::string(63, 'T') + "|1|1)"}},
  });
}

TEST(Dispatcher, RegistryCommandsWriteLazilyUnlessWaitingAndReadIntoTheFile) {
  Fixture f;
  (void)f.Run("exec", "vcommand:readreg:HKEY_CURRENT_USER\\Software\\Example\\Level=1");
  // The key could not be opened, so the file says nothing was found and carries the default given
  // after the equals sign.
  EXPECT_EQ(f.files.ContentOf("ReadReg.txt"), "RegFound=nothing&RegValue=1");
  (void)f.Run("exec", "v:READREG:Software\\X\\Y=Mixed Case");
  // The command word matches in any case while the default keeps its own. The file is found under
  // a name in other case too.
  EXPECT_EQ(f.files.ContentOf("readreg.txt"), "RegFound=nothing&RegValue=Mixed Case");
  // The second read replaced the content of the first, so there is still one file.
  EXPECT_EQ(f.files.Count(), 1u);
  EXPECT_EQ(f.registry.opens, 2);
  (void)f.Run("exec", "vw:writereg:Software\\X\\Y=1");
  (void)f.Run("exec", "vcommandw:writereg:Software\\X\\Y=1");
  (void)f.Run("exec", "v:writereg:Software\\X\\Y=1");
  (void)f.Run("do", "vcommand:WriteReg:Software\\X\\Y=1");
  // The two `w` prefixes wait, so their writes are not lazy; `v:` and `vcommand:` write lazily.
  // The log holds writes alone, so the reads above do not appear.
  EXPECT_EQ(f.registry.lazyWrites, (std::vector<bool>{false, false, true, true}));
}

}  // namespace
}  // namespace vorlane::commands

namespace vorlane::commands {
namespace {

TEST(Dispatcher, BadInputIsIgnoredOrHandledByTheRules) {
  const std::string commas(5000, ',');
  // The length is given because the text starts with a null byte, at which a plain literal would
  // end.
  const std::string binary("\x00\xff\x01_\x7f,\x80", 7);
  const std::string longText(100000, 'x');
  // After `_3` comes another underscore instead of a hex digit, so no escape is complete.
  const std::string unbalanced = "vcommand_3" + std::string(50, '_');
  struct Case {
    std::string command;
    std::string arguments;
  };
  const Case cases[] = {
      {"addmenuitems", commas},      {"balloon", commas},         {"fullscreen", commas},
      {"setmenunotification", commas}, {"exec", unbalanced},     {"exec", "v:" + longText},
      {binary, binary},              {"morpheus", binary},        {"setmovement", binary},
      {"exec", "vw:readreg:" + commas}, {"exec", "vw:writereg:" + binary}, {longText, longText},
      {"exec", "_" + longText},      {"getmovement", commas},
  };
  // Nothing is compared in this loop; it shows that the inputs are survived. Each is sent twice,
  // so that the second pass meets the state left by the first.
  for (const auto& c : cases) {
    Fixture f;
    f.handlers.variables = {{"", "7"}};
    f.dispatcher.Dispatch(c.command, c.arguments);
    f.dispatcher.Dispatch(c.command, c.arguments);
  }
  Fixture f;
  (void)f.Run("addmenuitems", commas);
  EXPECT_TRUE(f.items.Items().empty());
  // The incomplete escapes reveal no prefix, and the text is launched unchanged.
  EXPECT_EQ(f.Run("exec", unbalanced), Calls{"Launch(" + unbalanced + ")"});
  // Registry work is not recorded by the handlers, so the offer to the plug-ins is the one entry
  // to expect.
  EXPECT_EQ(f.Run("exec", "vw:writereg:" + commas), Calls{"OfferToPlugins(writereg:" + commas + ")"});
}

}  // namespace
}  // namespace vorlane::commands

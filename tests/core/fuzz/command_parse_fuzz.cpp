// Arbitrary command and argument texts through every text rule and the whole
// dispatcher. Input: command text, a zero byte, argument text, a zero byte,
// the answer every GetVariable gives (all optional).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/commands/dispatcher.h"
#include "core/commands/launch_line.h"
#include "core/settings/settings_record.h"

namespace {

using namespace vorlane::commands;

// Splits one input into command, arguments and answer, then runs them through a single dispatcher
// whose handlers are in-memory stubs. The stubs derive their replies from the answer text and from
// name lengths, so the input itself picks the success and failure branches. Handlers, command
// state, settings, items and files are shared by all the Dispatch calls, so what an early command
// changes is still there for the later ones.
class FuzzHandlers : public CommandHandlers {
 public:
  std::string answer;
  bool version6 = false;
  bool fullScreen = false;
  std::optional<std::string> GetVariable(std::string_view name) override {
    // A length divisible by three, zero included, counts as missing: "abc" gets nullopt, "ab" gets
    // the answer.
    if (name.size() % 3 == 0) return std::nullopt;
    return answer;
  }
  bool PlayerIsVersion6() override { return version6; }
  std::optional<DdeNames> KeyLockDdeNames() override {
    // An odd length means no names; an even one is cut in half, so "abcd" gives "ab" and "cd", and
    // an empty answer gives two empty names.
    if (answer.size() % 2) return std::nullopt;
    return DdeNames{answer.substr(0, answer.size() / 2), answer.substr(answer.size() / 2)};
  }
  bool IsFullScreen() override { return fullScreen; }
  void EnterFullScreen() override { fullScreen = true; }
  void LeaveFullScreen() override { fullScreen = false; }
  void Launch(std::string_view commandLine) override {
    // Nothing is started here: the line is only read, processed and checked. Names resolve to
    // themselves unless their length divides by three, when the answer replaces them.
    const auto resolve = [this](std::string_view name) { return name.size() % 3 ? std::string(name) : answer; };
    if (const auto line = ReadLaunchLine(commandLine, resolve)) (void)ProcessCommandLine(*line), (void)MayLaunch(*line);
  }
};

// Fixed folders that mix endings: one without a trailing backslash, two with one, and one empty.
class Folders : public AliasFolders {
 public:
  std::string EngineFolder() override { return "C:\\e"; }
  std::string Documents() override { return {}; }
  std::string ApplicationData() override { return "C:\\a\\"; }
  std::string WorkingFolder() override { return "C:\\t\\"; }
};

// Every open returns null, so callers must cope with a key that can't be opened.
class EmptyRegistry : public RegistryAccess {
 public:
  std::unique_ptr<RegistryKey> OpenForWrite(RegistryRoot, const std::string&, bool) override { return nullptr; }
  std::unique_ptr<RegistryKey> OpenForRead(RegistryRoot, const std::string&) override { return nullptr; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t first = input.find('\0');
  const std::string_view command = input.substr(0, first);
  std::string_view arguments;
  std::string_view answer;
  // Without a zero byte, the substr above takes the whole input as the command, and both other
  // texts stay empty.
  if (first != std::string_view::npos) {
    const std::string_view rest = input.substr(first + 1);
    const std::size_t second = rest.find('\0');
    arguments = rest.substr(0, second);
    if (second != std::string_view::npos) answer = rest.substr(second + 1);
  }

  FuzzHandlers handlers;
  handlers.answer = std::string(answer);
  handlers.version6 = size % 2 == 0;
  CommandState state;
  vorlane::settings::SettingsRecord settings;
  CustomItemList items;
  MemoryFileTable files;
  EmptyRegistry registry;
  CommandDispatcher dispatcher(handlers, state, settings, items, files, registry);
  dispatcher.Dispatch(command, arguments);
  // The fixed names below reach these commands without the input having to spell them.
  dispatcher.Dispatch("morpheus", std::string(command) + " " + std::string(arguments));
  dispatcher.Dispatch("exec", "v:" + std::string(arguments));
  dispatcher.Dispatch("fullscreen", arguments);
  dispatcher.Dispatch("addmenuitems", arguments);
  dispatcher.Dispatch("setmovement", arguments);
  dispatcher.Dispatch("getmovement", arguments);

  // The rules are also called directly; the size varies their numeric argument, from 1 to 7 for
  // aliases and 1 to 5 for escapes.
  Folders folders;
  (void)ExpandAlias(arguments, 1 + size % 7, handlers.version6, folders);
  (void)DecodeEscapes(arguments, 1 + size % 5);
  (void)ParseRegistrySpec(arguments);
  (void)ReadLeadingInteger(arguments);
  (void)ReadKeyField(arguments, 0);
  (void)files.Lookup(arguments);
  return 0;
}

#include "core/commands/movie_text.h"

#include <algorithm>
#include <array>

#include "core/commands/text_rules.h"

namespace vorlane::commands {
namespace {

int HexValue(char c) noexcept {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

struct PrefixForm {
  std::string_view text;
  bool wait;
};
constexpr std::array<PrefixForm, 4> kPrefixes{{
    {"vcommandw:", true},
    {"vw:", true},
    {"vcommand:", false},
    {"v:", false},
}};

enum class Alias { Local, MyDoc, MyAppData, MySol, VTemp };
struct AliasWord {
  std::string_view word;
  Alias alias;
};
constexpr std::array<AliasWord, 5> kAliases{{
    {"local", Alias::Local},
    {"mydoc", Alias::MyDoc},
    {"myappdata", Alias::MyAppData},
    {"mysol", Alias::MySol},
    {"vtemp", Alias::VTemp},
}};

std::string FolderOf(Alias alias, AliasFolders& folders) {
  switch (alias) {
    case Alias::Local: return folders.EngineFolder();
    case Alias::MyDoc: return folders.Documents();
    case Alias::MyAppData: return folders.ApplicationData();
    case Alias::MySol: return SharedObjectFolder(folders.ApplicationData());
    case Alias::VTemp: return WithoutTrailingSeparator(folders.WorkingFolder());
  }
  return {};
}

// Position (0-based) of the first alias, in table order, whose first
// occurrence followed by the mark lies at or after start0.
struct Found {
  std::size_t position;
  std::size_t length;  // alias plus mark
  Alias alias;
};
std::optional<Found> FindAlias(const std::string& lowered, std::size_t start0, std::string_view mark) {
  for (const auto& entry : kAliases) {
    std::string needle(entry.word);
    needle += mark;
    const std::size_t at = lowered.find(needle);
    if (at != std::string::npos && at >= start0) return Found{at, needle.size(), entry.alias};
  }
  return std::nullopt;
}

}  // namespace

CommandPrefix FindCommandPrefix(std::string_view text) noexcept {
  for (const auto& prefix : kPrefixes)
    if (StartsWithIgnoreCase(text, prefix.text)) return {prefix.text.size(), prefix.wait};
  return {};
}

std::string DecodeEscapes(std::string_view text, std::size_t start) {
  const std::size_t from = start == 0 ? 0 : std::min(start - 1, text.size());
  std::string out(text.substr(0, from));
  out.reserve(text.size());
  for (std::size_t i = from; i < text.size();) {
    if (text[i] == '_' && text.size() - i >= 3) {
      const int high = HexValue(text[i + 1]);
      const int low = HexValue(text[i + 2]);
      if (high < 0 || low < 0) return std::string(text);
      out.push_back(static_cast<char>(high * 16 + low));
      i += 3;
    } else {
      out.push_back(text[i]);
      ++i;
    }
  }
  return out;
}

bool IsDdeForm(std::string_view text, const std::optional<DdeNames>& names) {
  if (!StartsWithIgnoreCase(text, "dde:")) return false;
  if (!names) return true;
  std::string_view rest = text.substr(4);
  const auto consume = [&rest](const std::string& name) {
    if (rest.size() < name.size() + 1 || rest.substr(0, name.size()) != name || rest[name.size()] != ':')
      return false;
    rest.remove_prefix(name.size() + 1);
    return true;
  };
  if (!consume(names->service) || !consume(names->topic)) return false;
  rest = TrimControl(rest);
  std::string_view parameters = " ";
  if (!rest.empty() && rest.front() == '"') {
    rest.remove_prefix(1);
    const std::size_t close = rest.find('"');
    parameters = close == std::string_view::npos ? std::string_view{} : rest.substr(close + 1);
  }
  return !parameters.empty();
}

std::optional<std::string> DdeExecuteText(std::string_view text, const std::optional<DdeNames>& names) {
  if (!names || names->service.empty() || names->topic.empty() || !IsDdeForm(text, names)) return std::nullopt;
  const std::size_t namesLength = 4 + names->service.size() + 1 + names->topic.size() + 1;
  return std::string(TrimControl(text.substr(namesLength)));
}

std::optional<std::string> ExpandAlias(std::string_view path, std::size_t start, bool version6,
                                       AliasFolders& folders) {
  const std::size_t start0 = start == 0 ? 0 : start - 1;
  std::string working(path);
  if (version6) {
    if (const auto escaped = FindAlias(LowerAscii(working), start0, "_25"))
      working = DecodeEscapes(working, escaped->position + 1);
  }
  const auto found = FindAlias(LowerAscii(working), start0, "%");
  if (!found) return std::nullopt;
  std::string remainder = working.substr(found->position + found->length);
  for (char& c : remainder)
    if (c == '/') c = '\\';
  const std::string folder = FolderOf(found->alias, folders);
  if (folder.empty()) return remainder;
  if (remainder.empty() || remainder.front() != '\\') remainder.insert(remainder.begin(), '\\');
  return folder + remainder;
}

std::string SharedObjectFolder(std::string_view applicationData) {
  if (applicationData.empty()) return {};
  return std::string(applicationData) + "\\Macromedia\\Flash Player\\localhost";
}

std::string WithoutTrailingSeparator(std::string_view folder) {
  while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) folder.remove_suffix(1);
  return std::string(folder);
}

}  // namespace vorlane::commands

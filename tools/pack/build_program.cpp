// pack build: the engine's image followed by one session "DurOdavi" that
// holds the settings record, the movie and the further items. The program
// is written to a temporary file beside the output and renamed into place
// only when complete, so an error never leaves a partial program.

#include <chrono>
#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "core/items/item_rules.h"
#include "pack/rules/description.h"
#include "core/player/player_choice.h"
#include "core/payload/container.h"
#include "file_streams.h"
#include "pack_commands.h"

namespace vorlane::pack {
namespace {

namespace fs = std::filesystem;

// FILETIME of the Unix epoch.
constexpr std::uint64_t kUnixEpochFileTime = 116444736000000000ull;

std::uint64_t FromSystemTime(std::chrono::system_clock::time_point time) {
  const auto ticks = std::chrono::duration_cast<std::chrono::duration<std::int64_t, std::ratio<1, 10000000>>>(
                         time.time_since_epoch())
                         .count();
  return static_cast<std::uint64_t>(static_cast<std::int64_t>(kUnixEpochFileTime) + ticks);
}

fs::path Resolve(const fs::path& base, const std::string& path) {
  const fs::path p(path);
  return p.is_absolute() ? p : base / p;
}

bool ReadText(const fs::path& path, std::string& text, std::string& error) {
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  if (ec) {
    error = "cannot read \"" + path.string() + "\": " + ec.message();
    return false;
  }
  if (size > kMaxDescriptionSize) {
    error = "\"" + path.string() + "\" is larger than " + std::to_string(kMaxDescriptionSize) + " bytes";
    return false;
  }
  std::ifstream file(path, std::ios::binary);
  std::ostringstream content;
  content << file.rdbuf();
  if (!file && !file.eof()) {
    error = "cannot read \"" + path.string() + "\"";
    return false;
  }
  text = content.str();
  return true;
}

// True when writing output would replace one of the inputs.
bool SameFile(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  return fs::exists(a, ec) && fs::exists(b, ec) && fs::equivalent(a, b, ec);
}

void AppendItem(container::SessionWriter& writer, const PackItem& item, const fs::path& source) {
  container::ItemHeader header;
  header.fileName = item.fileName;
  header.directory = item.directory;
  header.tag = item.tag;
  header.lastWriteTime = FileTimeOf(fs::last_write_time(source));
  FileSource data(source);
  if (data.Size() > 0x7FFFFFFFu) throw std::runtime_error("\"" + source.string() + "\" is too large for an item");
  writer.AddItem(std::move(header), data);
}

std::vector<std::uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("cannot read \"" + path.string() + "\"");
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (file.bad()) throw std::runtime_error("cannot read \"" + path.string() + "\"");
  return bytes;
}

// The author's icon and version details, read and checked before anything
// is written. Errors name the description's line.
bool ReadAuthoring(const Description& description, const fs::path& base, std::vector<pe::IconImage>& icon,
                   std::vector<DescriptionError>& errors) {
  if (description.iconPath.empty()) return true;
  const fs::path path = Resolve(base, description.iconPath);
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) {
    errors.push_back({description.iconLine, "icon: no such file: \"" + path.string() + "\""});
    return false;
  }
  constexpr std::uintmax_t kMaxIconFile = 16 << 20;
  if (fs::file_size(path, ec) > kMaxIconFile) {
    errors.push_back({description.iconLine, "icon: \"" + path.string() + "\" is larger than 16 MB"});
    return false;
  }
  try {
    icon = pe::ParseIconFile(ReadBytes(path));
  } catch (const std::exception& e) {
    errors.push_back({description.iconLine, "icon: \"" + path.string() + "\": " + e.what()});
    return false;
  }
  return true;
}

// The engine's image with the author's resources, or unchanged without them.
std::vector<std::uint8_t> EngineImage(const fs::path& engine, const Description& description,
                                      const std::vector<pe::IconImage>& icon) {
  std::vector<std::uint8_t> image = ReadBytes(engine);
  if (icon.empty() && !description.hasVersion) return image;
  std::vector<pe::Resource> resources = pe::ReadResources(image);
  if (!icon.empty()) pe::SetIconGroup(resources, pe::ResourceId::Name(u"MAINICON"), icon);
  if (description.hasVersion) pe::SetVersion(resources, description.version);
  return pe::ReplaceResources(image, resources);
}

}  // namespace

std::uint64_t FileTimeOf(fs::file_time_type time) {
  return FromSystemTime(std::chrono::time_point_cast<std::chrono::system_clock::duration>(
      std::chrono::file_clock::to_sys(time)));
}

std::uint64_t FileTimeNow() { return FromSystemTime(std::chrono::system_clock::now()); }

// The library packed as the built-in player: the description's, or the
// stand-in control beside the engine. Errors name the description's line.
bool BuiltInPlayerLibrary(const Description& description, const fs::path& base, const fs::path& engine,
                          fs::path& library, std::vector<DescriptionError>& errors) {
  if (!player::OrderUsesBuiltIn(description.playerOrder)) return true;
  const bool named = !description.playerLibrary.empty();
  library = named ? Resolve(base, description.playerLibrary) : engine.parent_path() / items::kBuiltInPlayerFileName;
  std::error_code ec;
  if (!fs::is_regular_file(library, ec)) {
    const int line = named ? description.playerLibraryLine : description.playerLine;
    errors.push_back({line, "player: no player library at \"" + library.string() + "\"" +
                                (named ? "" : " (name one with player_library = file)")});
    return false;
  }
  return true;
}

int BuildProgram(const fs::path& descriptionPath, const fs::path& output, const fs::path& engine) {
  std::string text;
  std::string error;
  if (!ReadText(descriptionPath, text, error)) {
    std::fprintf(stderr, "pack: %s\n", error.c_str());
    return kExitBadInput;
  }
  Description description;
  std::vector<DescriptionError> errors;
  const fs::path base = descriptionPath.parent_path();
  std::vector<pe::IconImage> icon;
  if (ParseDescription(text, description, errors)) {
    (void)CheckItemFiles(description, base, errors);
    (void)ReadAuthoring(description, base, icon, errors);
  }
  fs::path playerLibrary;
  if (errors.empty()) (void)BuiltInPlayerLibrary(description, base, engine, playerLibrary, errors);
  if (!errors.empty()) {
    for (const auto& e : errors) {
      std::fprintf(stderr, "pack: %s: %s\n", descriptionPath.string().c_str(), FormatError(e).c_str());
    }
    return kExitBadInput;
  }
  std::error_code ec;
  if (!fs::is_regular_file(engine, ec)) {
    std::fprintf(stderr, "pack: no engine at \"%s\" (give one with --engine)\n", engine.string().c_str());
    return kExitBadInput;
  }
  std::vector<fs::path> inputs = {engine, descriptionPath, Resolve(base, description.movie.sourcePath)};
  for (const auto& item : description.items) inputs.push_back(Resolve(base, item.sourcePath));
  if (!playerLibrary.empty()) inputs.push_back(playerLibrary);
  for (const auto& input : inputs) {
    if (SameFile(input, output)) {
      std::fprintf(stderr, "pack: the output \"%s\" would replace the input \"%s\"\n", output.string().c_str(),
                   input.string().c_str());
      return kExitBadInput;
    }
  }

  fs::path temporary;
  try {
    temporary = TemporaryBeside(output, "pack");
    {
      std::vector<std::uint8_t> image;
      try {
        image = EngineImage(engine, description, icon);
      } catch (const pe::PeError& e) {
        throw std::runtime_error("the engine \"" + engine.string() + "\" cannot take the icon and version details: " +
                                 e.what());
      }
      FileStream out(temporary);
      out.Write(image.data(), image.size());

      container::SessionWriter writer(out);
      container::ItemHeader settings;
      settings.fileName = kSettingsFileName;
      settings.tag = kSettingsTag;
      settings.lastWriteTime = FileTimeNow();
      writer.AddItem(std::move(settings), description.record.Bytes());
      AppendItem(writer, description.movie, Resolve(base, description.movie.sourcePath));
      for (const auto& item : description.items) AppendItem(writer, item, Resolve(base, item.sourcePath));
      if (!playerLibrary.empty()) {
        // The order travels in the item's folder text; the engine reads it there.
        PackItem player;
        player.tag = items::kTagBuiltInPlayer;
        player.fileName = items::kBuiltInPlayerFileName;
        player.directory = description.playerOrder;
        AppendItem(writer, player, playerLibrary);
      }
      writer.Finish(kDefaultSession);
      out.Close();
    }
    // The program may be started directly: it gets the engine's permissions.
    fs::permissions(temporary, fs::status(engine).permissions(), ec);
    fs::rename(temporary, output);
  } catch (const std::exception& e) {
    if (!temporary.empty()) fs::remove(temporary, ec);
    std::fprintf(stderr, "pack: %s\n", e.what());
    return kExitBadInput;
  }
  return kExitOk;
}

}  // namespace vorlane::pack

// pack describe: a packed program back to a settings description with its
// movie and items beside it, so that pack build of that description gives
// the same record and items. Everything is written into a temporary folder
// beside the target and renamed into place at the end; an error leaves
// nothing behind.

#include <algorithm>
#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

#include "core/items/item_rules.h"
#include "pack/rules/describe.h"
#include "core/player/player_choice.h"
#include "pack/rules/description.h"
#include "core/payload/container.h"
#include "file_streams.h"
#include "pack_commands.h"

namespace vorlane::pack {
namespace {

namespace fs = std::filesystem;

struct FoundItem {
  std::string tag;
  std::string fileName;
  std::string directory;
  std::string relativePath;  // where describe put its file, relative to the output folder
};

class DescribeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A name the folder can hold: not empty, no separators, no drive, not "." or "..".
bool PlainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\:") == std::string::npos;
}

// What the description's item syntax can carry unchanged: no '|' (it
// separates the parts), no blank at either end (parts are trimmed).
bool Expressible(const std::string& text) {
  if (text.find('|') != std::string::npos || text.find_first_of("\n\r") != std::string::npos) return false;
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; };
  return text.empty() || (!blank(text.front()) && !blank(text.back()));
}

// The folder text as the parser stores it: backslashes, ending in one.
std::string NormalisedFolder(std::string folder) {
  std::replace(folder.begin(), folder.end(), '/', '\\');
  if (!folder.empty() && folder.back() != '\\' && folder.back() != ':') folder.push_back('\\');
  return folder;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Extracts one session into folder: the settings record into memory (when
// settings is given), every other item into a file of its own.
struct SessionContent {
  bool hasSettings = false;
  std::vector<std::uint8_t> settings;
  bool hasMovie = false;
  FoundItem movie;
  bool hasPlayer = false;
  FoundItem player;  // the built-in player
  std::vector<FoundItem> items;
  std::vector<std::string> notes;
};

SessionContent ExtractSession(const fs::path& program, const std::string& session, const fs::path& folder,
                              bool isMain) {
  SessionContent content;
  TOxaExeAppender reader;
  reader.UseCurrentExeOnExtract = false;
  reader.ExeFile = program.string();
  MemoryStream settingsStream;
  std::set<std::string> used;
  int index = 0;
  reader.OnExtractFile = [&](TOxaExeAppender& sender, std::string& fileName, std::string& directory, bool& ignore) {
    ++index;
    FoundItem item{sender.ItemTag, fileName, sender.ItemDirectory, {}};
    if (isMain && !content.hasSettings && item.tag == kSettingsTag) {
      content.hasSettings = true;
      if (sender.ItemSize > static_cast<std::int32_t>(settings::kRecordSize)) {
        content.notes.push_back("the settings item holds " + std::to_string(sender.ItemSize) +
                                " bytes; the engine reads the first " + std::to_string(settings::kRecordSize));
      }
      sender.ExtractStream = &settingsStream;
      return;
    }
    if (!PlainName(fileName)) throw DescribeError("the item file name " + Quoted(fileName) + " is not a plain file name");
    const bool movie = isMain && !content.hasMovie && item.tag == kMovieTag;
    const bool player = isMain && !content.hasPlayer && item.tag == items::kTagBuiltInPlayer;
    std::string relative;
    if (player) {
      relative = "player/" + fileName;
    } else if (!isMain) {
      relative = std::to_string(index) + "/" + fileName;
    } else if (movie) {
      relative = fileName;
      used.insert(fileName);
    } else {
      relative = "items/" + fileName;
      if (!used.insert(relative).second) relative = "items/" + std::to_string(index) + "/" + fileName;
      used.insert(relative);
    }
    item.relativePath = relative;
    const fs::path target = folder / fs::path(relative);
    fs::create_directories(target.parent_path());
    fileName = target.filename().string();
    directory = target.parent_path().string();
    (void)ignore;
    if (movie) {
      content.hasMovie = true;
      content.movie = item;
    } else if (player) {
      content.hasPlayer = true;
      content.player = item;
    } else {
      content.items.push_back(item);
    }
  };
  reader.Extract(session);
  content.settings = std::move(settingsStream.Bytes());
  return content;
}

void WriteText(const fs::path& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary);
  file << text;
  file.close();
  if (!file) throw DescribeError("cannot write " + Quoted(path.string()));
}

// Checks that the description gives back what was read: the same record
// byte for byte and the same items. A mismatch is a fault of describe, but
// it must never pass silently.
void CheckRoundTrip(const std::string& text, const settings::SettingsRecord& record, const SessionContent& content,
                    const fs::path& folder) {
  Description parsed;
  std::vector<DescriptionError> errors;
  if (!ParseDescription(text, parsed, errors) || !CheckItemFiles(parsed, folder, errors)) {
    throw DescribeError("the description does not read back: " + FormatError(errors.front()));
  }
  const auto a = parsed.record.Bytes();
  const auto b = record.Bytes();
  if (!std::equal(a.begin(), a.end(), b.begin())) {
    throw DescribeError("the settings record cannot be described exactly");
  }
  if (parsed.items.size() != content.items.size() || parsed.movie.fileName != content.movie.fileName) {
    throw DescribeError("the items cannot be described exactly");
  }
  for (std::size_t i = 0; i < parsed.items.size(); ++i) {
    const PackItem& got = parsed.items[i];
    const FoundItem& want = content.items[i];
    if (got.tag != want.tag || got.fileName != want.fileName || got.directory != NormalisedFolder(want.directory)) {
      throw DescribeError("the item " + Quoted(want.fileName) + " cannot be described exactly");
    }
  }
}

std::vector<std::uint8_t> ReadPrefix(const fs::path& path, std::uint64_t size) {
  std::ifstream file(path, std::ios::binary);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(file.gcount()));
  return bytes;
}

// The program's icon and version details where they are the author's: a
// version resource (the engine has none), an icon group unlike the
// reference engine's. Images that are not PE files have neither.
std::vector<std::string> Authoring(const fs::path& program, std::uint64_t imageSize, const fs::path& engine,
                                   const fs::path& folder) {
  std::vector<std::string> lines;
  constexpr std::uint64_t kMaxImage = 256u << 20;
  if (imageSize == 0 || imageSize > kMaxImage) return lines;
  std::vector<pe::Resource> resources;
  try {
    resources = pe::ReadResources(ReadPrefix(program, imageSize));
  } catch (const pe::PeError&) {
    return lines;
  }
  for (const pe::Resource& r : resources) {
    if (r.type == pe::ResourceId::Number(pe::kVersionType)) {
      try {
        lines = DescribeVersion(pe::ParseVersionResource(r.data));
      } catch (const pe::PeError& e) {
        std::fprintf(stderr, "pack: note: the version resource is not read: %s\n", e.what());
      }
      break;
    }
  }
  const pe::ResourceId group = pe::ResourceId::Name(u"MAINICON");
  const std::vector<pe::IconImage> icon = pe::IconGroupImages(resources, group);
  if (icon.empty()) return lines;
  std::vector<pe::IconImage> reference;
  std::error_code ec;
  if (fs::is_regular_file(engine, ec)) {
    try {
      std::ifstream file(engine, std::ios::binary);
      std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
      reference = pe::IconGroupImages(pe::ReadResources(bytes), group);
    } catch (const pe::PeError&) {
    }
  }
  auto same = [](const pe::IconImage& a, const pe::IconImage& b) {
    return a.width == b.width && a.height == b.height && a.bitCount == b.bitCount && a.data == b.data;
  };
  if (std::equal(icon.begin(), icon.end(), reference.begin(), reference.end(), same)) return lines;
  const std::vector<std::uint8_t> file = pe::IconFileOf(icon);
  std::ofstream out(folder / "icon.ico", std::ios::binary);
  out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  out.close();
  if (!out) throw DescribeError("cannot write the icon file");
  lines.insert(lines.begin(), "icon = icon.ico");
  return lines;
}

}  // namespace

int DescribeCommand(const fs::path& program, const fs::path& output, const fs::path& engine) {
  std::error_code ec;
  if (!fs::is_regular_file(program, ec)) {
    std::fprintf(stderr, "pack: no such file: \"%s\"\n", program.string().c_str());
    return kExitBadInput;
  }
  if (fs::exists(output, ec) && !(fs::is_directory(output, ec) && fs::is_empty(output, ec))) {
    std::fprintf(stderr, "pack: \"%s\" exists and is not an empty folder\n", output.string().c_str());
    return kExitBadInput;
  }
  fs::path temporary;
  try {
    std::vector<container::SessionInfo> sessions;
    {
      FileSource source(program);
      sessions = container::ListSessions(source);
    }
    temporary = TemporaryBeside(output, "describe");
    fs::create_directories(temporary);
    // Reads with the engine's reader, so a damaged payload gets its exact message.
    SessionContent content = ExtractSession(program, kDefaultSession, temporary, true);
    if (!content.hasSettings) throw DescribeError("the payload has no settings record (\"Ini information\")");
    if (!content.hasMovie) throw DescribeError("the payload has no movie (\"Main Flash Movie\")");
    settings::SettingsRecord record;
    record.Load(content.settings);

    for (const FoundItem& item : content.items) {
      if (!Expressible(item.tag) || !Expressible(item.fileName) || !Expressible(item.directory)) {
        throw DescribeError("the item " + Quoted(item.fileName) + " (tag " + Quoted(item.tag) +
                            ") has a '|' or blanks at an end, which a description cannot hold");
      }
      if (item.tag == kSettingsTag || item.tag == kMovieTag) {
        throw DescribeError("the payload has a second item tagged " + Quoted(item.tag));
      }
      if (NormalisedFolder(item.directory) != item.directory) {
        content.notes.push_back("the folder text " + Quoted(item.directory) + " of " + Quoted(item.fileName) +
                                " is written as " + Quoted(NormalisedFolder(item.directory)));
      }
    }
    if (!content.movie.directory.empty()) {
      content.notes.push_back("the movie's folder text " + Quoted(content.movie.directory) + " is not kept");
    }

    // Other sessions are kept aside, each as the reader reaches it by name.
    std::string comment = "Described from " + program.filename().string() + " by pack describe.\n";
    std::set<std::string> reached;
    bool mainSeen = false;
    for (const container::SessionInfo& session : sessions) {
      if (session.name == kDefaultSession && !mainSeen) {
        mainSeen = true;
        continue;
      }
      const std::string label = Quoted(session.name) + " (" + std::to_string(session.itemCount) + " items)";
      if (!reached.insert(session.name).second || session.name == kDefaultSession) {
        content.notes.push_back("an earlier session " + label + " shares its name with a later one and is not read");
        continue;
      }
      const std::string folderName = "sessions/" + std::to_string(reached.size());
      (void)ExtractSession(program, session.name, temporary / folderName, false);
      content.notes.push_back("the session " + label + " is not part of the program's description; its items are in " +
                              folderName + "/");
    }
    for (const std::string& note : content.notes) {
      comment += "Note: " + note + ".\n";
      std::fprintf(stderr, "pack: note: %s\n", note.c_str());
    }

    std::vector<DescribedItem> items;
    for (const FoundItem& item : content.items) items.push_back({item.tag, item.relativePath, item.directory});
    std::uint64_t imageSize = 0;
    if (!sessions.empty()) {
      imageSize = sessions.front().start;
      for (const auto& session : sessions) imageSize = std::min(imageSize, session.start);
    }
    std::vector<std::string> authoring = Authoring(program, imageSize, engine, temporary);
    if (content.hasPlayer) {
      const auto order = player::NormalisedPlayerOrder(content.player.directory);
      if (!order || *order != content.player.directory || !player::OrderUsesBuiltIn(*order) ||
          content.player.fileName != items::kBuiltInPlayerFileName) {
        throw DescribeError("the built-in player item (order " + Quoted(content.player.directory) +
                            ") is not one the packer writes");
      }
      authoring.push_back("player = " + *order);
      authoring.push_back("player_library = " + content.player.relativePath);
    }
    const std::string text = DescribeProgram(record, comment, content.movie.relativePath, items, authoring);
    CheckRoundTrip(text, record, content, temporary);
    std::string stem = program.stem().string();
    if (stem.empty()) stem = "program";
    WriteText(temporary / (stem + ".settings"), text);
    if (fs::exists(output, ec)) fs::remove(output, ec);
    fs::rename(temporary, output);
    std::printf("%s\n", (output / (stem + ".settings")).string().c_str());
  } catch (const PayloadError& e) {
    if (!temporary.empty()) fs::remove_all(temporary, ec);
    std::fprintf(stderr, "%s\n", e.what());
    return kExitBadInput;
  } catch (const std::exception& e) {
    if (!temporary.empty()) fs::remove_all(temporary, ec);
    std::fprintf(stderr, "pack: %s\n", e.what());
    return kExitBadInput;
  }
  return kExitOk;
}

}  // namespace vorlane::pack

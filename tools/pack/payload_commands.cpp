// pack list and pack extract: both walk the payload with the engine's own
// reader, so what they show is what the engine will see.

#include <algorithm>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>

#include "core/payload/container.h"
#include "pack_commands.h"

namespace vorlane::pack {
namespace {

namespace fs = std::filesystem;

// Both commands call this from inside OnExtractFile, while the reader's Item fields still describe
// the item at hand.
std::string ItemLine(const TOxaExeAppender& reader) {
  return reader.ItemTag + "\t" + reader.ItemFileName + "\t" + std::to_string(reader.ItemSize) + "\t" +
         std::to_string(reader.ItemStoredSize);
}

// Reader errors carry the reader's exact text; others get the packer's prefix.
int ReportFailure(const std::exception& e, bool fromReader) {
  if (fromReader) {
    std::fprintf(stderr, "%s\n", e.what());
  } else {
    std::fprintf(stderr, "pack: %s\n", e.what());
  }
  return kExitBadInput;
}

// An item's file name must stay inside the extraction folder.
std::optional<std::string> UnsafeName(const std::string& name) {
  if (name.empty()) return "an item has an empty file name";
  if (name.front() == '/' || name.front() == '\\') return "the item file name \"" + name + "\" is an absolute path";
  if (name.find(':') != std::string::npos) return "the item file name \"" + name + "\" names a drive";
  std::size_t start = 0;
  // Each part between separators is compared whole, so "a\..\b" is refused while "a..b" passes.
  // The <= lets the empty part after a trailing separator be looked at before the loop ends.
  while (start <= name.size()) {
    std::size_t end = name.find_first_of("\\/", start);
    if (end == std::string::npos) end = name.size();
    const std::string part = name.substr(start, end - start);
    if (part == "..") return "the item file name \"" + name + "\" leaves the folder";
    start = end + 1;
  }
  const char last = name.back();
  if (last == '/' || last == '\\' || name == ".") return "the item file name \"" + name + "\" names no file";
  return std::nullopt;
}

// Thrown out of the extraction callback to stop the run. As it is no PayloadError, it takes the
// std::exception path in ExtractPayload and gets the "pack:" prefix.
class UnsafeItem : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace

int ListPayload(const fs::path& file, const std::string& session) {
  TOxaExeAppender reader;
  reader.UseCurrentExeOnExtract = false;
  reader.ExeFile = file.string();
  reader.OnExtractFile = [](TOxaExeAppender& sender, std::string&, std::string&, bool& ignore) {
    ignore = true;
    std::printf("%s\n", ItemLine(sender).c_str());
  };
  // PayloadError must be caught before std::exception, or its text would get the packer's prefix.
  // Rows printed before a failure stay printed.
  try {
    reader.Extract(session);
  } catch (const PayloadError& e) {
    return ReportFailure(e, true);
  } catch (const std::exception& e) {
    return ReportFailure(e, false);
  }
  std::fflush(stdout);
  return kExitOk;
}

int ExtractPayload(const fs::path& file, const fs::path& directory, const std::string& session) {
  std::error_code ec;
  fs::create_directories(directory, ec);
  // The result of create_directories is not consulted: what counts is that a folder is there
  // afterwards, whether new or already present.
  if (!fs::is_directory(directory, ec)) {
    std::fprintf(stderr, "pack: cannot create the folder \"%s\"\n", directory.string().c_str());
    return kExitBadInput;
  }
  TOxaExeAppender reader;
  reader.UseCurrentExeOnExtract = false;
  reader.ExeFile = file.string();
  // A line is printed once its item is complete: when the next one begins, or at the end.
  std::string pending;
  auto flush = [&pending] {
    if (!pending.empty()) std::printf("%s\n", pending.c_str());
    pending.clear();
  };
  reader.OnExtractFile = [&](TOxaExeAppender& sender, std::string& fileName, std::string& folder, bool&) {
    flush();
    if (auto problem = UnsafeName(fileName)) throw UnsafeItem(*problem);
    std::string relative = fileName;
    std::replace(relative.begin(), relative.end(), '\\', '/');
    // Backslashes became slashes above so that the path splits into folders on every platform;
    // make_preferred then restores the platform's own separator.
    const fs::path target = directory / fs::path(relative).make_preferred();
    fs::create_directories(target.parent_path());
    // Both strings are references handed in by the reader, so writing them redirects the item.
    // With directory "out", the name "data\one.txt" becomes file "one.txt" in folder "out/data".
    fileName = target.filename().string();
    folder = target.parent_path().string();
    pending = ItemLine(sender);
  };
  try {
    reader.Extract(session);
  } catch (const PayloadError& e) {
    return ReportFailure(e, true);
  } catch (const std::exception& e) {
    return ReportFailure(e, false);
  }
  // The last item has no successor to flush it. After a failure this is not reached, so the
  // unfinished item is not listed.
  flush();
  std::fflush(stdout);
  return kExitOk;
}

}  // namespace vorlane::pack

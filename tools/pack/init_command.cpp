// pack init: a commented starting description for a movie, with what its
// header says and the fields authors change most, each at its default.

#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

#include "pack/rules/description.h"
#include "core/player/movie_header.h"
#include "core/settings/settings_record.h"
#include "pack_commands.h"

namespace vorlane::pack {
namespace {

namespace fs = std::filesystem;

// Fields worth a line in a new description, grouped as an author meets them.
struct Group {
  const char* title;
  std::vector<const char*> fields;
};

const std::vector<Group>& CommonFields() {
  static const std::vector<Group> groups = {
      {"The window", {"caption", "no_frame", "no_caption_bar", "resizable_frame", "custom_window_size", "window_width",
                      "window_height", "horizontal_placement", "vertical_placement", "monitor_number"}},
      {"Shape and translucency", {"key_colour", "translucent_allowed", "rectangular_mode"}},
      {"Playing", {"start_playing", "loop", "start_quality", "forced_full_screen", "click_to_move", "movement_mode"}},
      {"Menus", {"show_close_item", "show_minimize_item", "show_setup_item", "custom_menu_lines"}},
      {"Preferences the user may change (off, on, user)",
       {"policy_sound", "policy_tray_icon", "policy_always_on_top", "policy_desktop_icon"}},
      {"Program", {"application_id", "single_instance", "escape_closes", "splash_setting", "splash_duration"}},
  };
  return groups;
}

std::string Commented(const settings::Field& field) {
  for (const FieldLine& line : FieldLines()) {
    if (line.name == field.name) {
      const std::string value = line.defaultValue == "-" ? std::string() : line.defaultValue;
      return "# " + std::string(field.description) + "\n# " + line.name + " = " + value + "\n";
    }
  }
  return {};
}

// The movie as the description names it: relative to the description's
// folder (the working folder when it goes to standard output).
std::string MoviePath(const fs::path& movie, const fs::path& output) {
  std::error_code ec;
  const fs::path base = output.empty() ? fs::current_path(ec) : fs::absolute(output, ec).parent_path();
  fs::path relative = fs::relative(fs::absolute(movie, ec), base, ec);
  if (ec || relative.empty()) relative = fs::absolute(movie, ec);
  return relative.generic_string();
}

}  // namespace

int InitCommand(const fs::path& movie, const fs::path& output) {
  std::ifstream file(movie, std::ios::binary);
  if (!file) {
    std::fprintf(stderr, "pack: cannot read \"%s\"\n", movie.string().c_str());
    return kExitBadInput;
  }
  // The header lies in the first bytes; a compressed movie needs a little more.
  std::vector<std::uint8_t> head(1 << 16);
  file.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<std::size_t>(file.gcount()));
  const player::MovieHeader header = player::ScanMovieHeader(head);
  if (header.version == 0) {
    std::fprintf(stderr, "pack: \"%s\" is not a Flash movie\n", movie.string().c_str());
    return kExitBadInput;
  }
  std::error_code ec;
  if (!output.empty() && fs::exists(output, ec)) {
    std::fprintf(stderr, "pack: \"%s\" exists; init does not replace a description\n", output.string().c_str());
    return kExitBadInput;
  }

  std::ostringstream text;
  char rate[32];
  std::snprintf(rate, sizeof rate, "%.2f", static_cast<double>(player::FrameRateOf(header)));
  text << "# Settings description for " << movie.filename().string() << ", written by pack init.\n"
       << "# The movie: version " << int{header.version} << ", " << player::MovieWidth(header) << " x "
       << player::MovieHeight(header) << " pixels, " << rate << " frames per second, " << header.frameCount
       << " frames.\n"
       << "# Lines starting with '#' are comments: remove the '#' of a field to set it.\n"
       << "# Every field and its default: pack fields. Syntax: the README, \"The settings description\".\n\n"
       << "movie = " << MoviePath(movie, output) << "\n";
  for (const Group& group : CommonFields()) {
    text << "\n# --- " << group.title << " ---\n";
    for (const char* name : group.fields) {
      if (const settings::Field* field = settings::FindField(name)) text << Commented(*field);
    }
  }
  text << "\n# Further files: item = tag | file [| folder], e.g.\n# item = The Audio File | music.mid\n";

  if (output.empty()) {
    std::fputs(text.str().c_str(), stdout);
    return kExitOk;
  }
  const fs::path temporary = fs::path(output.string() + ".init.tmp");
  {
    std::ofstream out(temporary, std::ios::binary);
    out << text.str();
    out.close();
    if (!out) {
      fs::remove(temporary, ec);
      std::fprintf(stderr, "pack: cannot write \"%s\"\n", output.string().c_str());
      return kExitBadInput;
    }
  }
  fs::rename(temporary, output, ec);
  if (ec) {
    fs::remove(temporary, ec);
    std::fprintf(stderr, "pack: cannot write \"%s\"\n", output.string().c_str());
    return kExitBadInput;
  }
  return kExitOk;
}

}  // namespace vorlane::pack

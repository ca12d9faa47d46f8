// The packer: builds a packed program from the engine, a settings
// description, the movie and further files; lists and extracts payloads;
// prints the settings fields and password numbers.

#include <cstdio>
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "pack/rules/description.h"
#include "core/password/password_number.h"
#include "pack_commands.h"

namespace {

using namespace vorlane::pack;
namespace fs = std::filesystem;

constexpr const char* kUsage =
    "usage: pack build <description> -o <out.exe> [--engine <engine.exe>]\n"
    "       pack list <file> [--session NAME]\n"
    "       pack extract <file> <folder> [--session NAME]\n"
    "       pack describe <program.exe> [-o <folder>] [--engine <engine.exe>]\n"
    "       pack init <movie.swf> [-o <description>]\n"
    "       pack fields\n"
    "       pack password <text>\n"
    "       pack <command> --help\n";

constexpr const char* kBuildHelp =
    "pack build <description> -o <out.exe> [--engine <engine.exe>]\n"
    "  Writes the engine followed by the session \"DurOdavi\": the settings record\n"
    "  (\"Ini information\"), the movie (\"Main Flash Movie\") and the description's items.\n"
    "  Paths in the description are relative to its folder. The engine defaults to\n"
    "  engine.exe beside this program. Nothing is written when anything is wrong.\n"
    "\n"
    "  The lines a description may hold (each name once unless repeatable; pack fields\n"
    "  lists every settings field with its offset, size, type and default):\n";

constexpr const char* kListHelp =
    "pack list <file> [--session NAME]\n"
    "  One line per item of the session (default \"DurOdavi\"), tab-separated:\n"
    "  tag, file name, size, stored size.\n";

constexpr const char* kExtractHelp =
    "pack extract <file> <folder> [--session NAME]\n"
    "  Extracts every item of the session (default \"DurOdavi\") into the folder under\n"
    "  its file name with its last-write time, printing the lines of pack list.\n"
    "  File names that would leave the folder are refused.\n";

constexpr const char* kDescribeHelp =
    "pack describe <program.exe> [-o <folder>] [--engine <engine.exe>]\n"
    "  Writes the settings description of a packed program into the folder (default:\n"
    "  the program's name without .exe, in the current folder), with its movie and\n"
    "  items beside it, so that pack build of that description gives the same settings\n"
    "  record and items. Values the readable forms cannot hold are written raw\n"
    "  (name.raw = hexadecimal bytes). Other payload sessions are extracted into\n"
    "  sessions/ and reported. The folder must not exist or be empty. The program's\n"
    "  version details are written, and its icon (as icon.ico) when it is not the\n"
    "  engine's (default: engine.exe beside this program).\n";

constexpr const char* kInitHelp =
    "pack init <movie.swf> [-o <description>]\n"
    "  Writes a commented starting description for the movie (to standard output\n"
    "  without -o): its size, frame rate and version, and the fields most often\n"
    "  changed, each at its default. An existing file is never replaced.\n";

constexpr const char* kFieldsHelp =
    "pack fields\n"
    "  Every settings field, tab-separated: name, offset, size, type, default\n"
    "  (in description syntax; \"-\" for none). Font parts are listed as name.part.\n"
    "\n"
    "  A description holds these fields and the other lines below:\n";

constexpr const char* kPasswordHelp =
    "pack password <text>\n"
    "  Prints the password number of the text (surrounding blanks ignored), for the\n"
    "  description's password_number field.\n";

// The help's list of description lines: the form, then its meaning indented.
int HelpWithDescriptionLines(const char* help) {
  std::fputs(help, stdout);
  for (const DescriptionLine& line : DescriptionLines())
    std::printf("    %s\n        %s\n", line.form.c_str(), line.meaning.c_str());
  return kExitOk;
}

int Usage(const std::string& problem) {
  std::fprintf(stderr, "pack: %s\n%s", problem.c_str(), kUsage);
  return kExitUsage;
}

bool WantsHelp(const std::vector<std::string_view>& args) {
  for (auto arg : args) {
    if (arg == "--help" || arg == "-h") return true;
  }
  return false;
}

// Splits arguments into positional ones and the values of the given options.
struct Arguments {
  std::vector<std::string_view> positional;
  std::vector<std::pair<std::string_view, std::string_view>> options;
  std::string problem;
};

Arguments ParseArguments(const std::vector<std::string_view>& args, const std::vector<std::string_view>& known) {
  Arguments result;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (arg.size() > 1 && arg.front() == '-') {
      if (std::find(known.begin(), known.end(), arg) == known.end()) {
        result.problem = "unknown option " + std::string(arg);
        return result;
      }
      if (i + 1 == args.size()) {
        result.problem = "option " + std::string(arg) + " needs a value";
        return result;
      }
      for (const auto& [name, value] : result.options) {
        if (name == arg) {
          result.problem = "option " + std::string(arg) + " is given twice";
          return result;
        }
      }
      result.options.emplace_back(arg, args[++i]);
    } else {
      result.positional.push_back(arg);
    }
  }
  return result;
}

std::string_view Option(const Arguments& args, std::string_view name, std::string_view fallback) {
  for (const auto& [key, value] : args.options) {
    if (key == name) return value;
  }
  return fallback;
}

int Build(const std::vector<std::string_view>& args, const char* self) {
  if (WantsHelp(args)) return HelpWithDescriptionLines(kBuildHelp);
  const Arguments parsed = ParseArguments(args, {"-o", "--engine"});
  if (!parsed.problem.empty()) return Usage(parsed.problem);
  if (parsed.positional.size() != 1) return Usage("build takes one description");
  const std::string_view output = Option(parsed, "-o", "");
  if (output.empty()) return Usage("build needs -o <out.exe>");
  fs::path engine = fs::path(self).parent_path() / "engine.exe";
  engine = fs::path(Option(parsed, "--engine", engine.string()));
  return BuildProgram(fs::path(parsed.positional[0]), fs::path(output), engine);
}

int List(const std::vector<std::string_view>& args) {
  if (WantsHelp(args)) return std::fputs(kListHelp, stdout), kExitOk;
  const Arguments parsed = ParseArguments(args, {"--session"});
  if (!parsed.problem.empty()) return Usage(parsed.problem);
  if (parsed.positional.size() != 1) return Usage("list takes one file");
  return ListPayload(fs::path(parsed.positional[0]), std::string(Option(parsed, "--session", kDefaultSession)));
}

int Extract(const std::vector<std::string_view>& args) {
  if (WantsHelp(args)) return std::fputs(kExtractHelp, stdout), kExitOk;
  const Arguments parsed = ParseArguments(args, {"--session"});
  if (!parsed.problem.empty()) return Usage(parsed.problem);
  if (parsed.positional.size() != 2) return Usage("extract takes a file and a folder");
  return ExtractPayload(fs::path(parsed.positional[0]), fs::path(parsed.positional[1]),
                        std::string(Option(parsed, "--session", kDefaultSession)));
}

int Describe(const std::vector<std::string_view>& args, const char* self) {
  if (WantsHelp(args)) return std::fputs(kDescribeHelp, stdout), kExitOk;
  const Arguments parsed = ParseArguments(args, {"-o", "--engine"});
  if (!parsed.problem.empty()) return Usage(parsed.problem);
  if (parsed.positional.size() != 1) return Usage("describe takes one program");
  const fs::path program(parsed.positional[0]);
  const fs::path output(Option(parsed, "-o", program.stem().string()));
  const fs::path engine(Option(parsed, "--engine", (fs::path(self).parent_path() / "engine.exe").string()));
  return DescribeCommand(program, output, engine);
}

int Init(const std::vector<std::string_view>& args) {
  if (WantsHelp(args)) return std::fputs(kInitHelp, stdout), kExitOk;
  const Arguments parsed = ParseArguments(args, {"-o"});
  if (!parsed.problem.empty()) return Usage(parsed.problem);
  if (parsed.positional.size() != 1) return Usage("init takes one movie");
  return InitCommand(fs::path(parsed.positional[0]), fs::path(Option(parsed, "-o", "")));
}

int Fields(const std::vector<std::string_view>& args) {
  if (WantsHelp(args)) return HelpWithDescriptionLines(kFieldsHelp);
  if (!args.empty()) return Usage("fields takes no arguments");
  for (const FieldLine& line : FieldLines()) {
    std::printf("%s\t%u\t%u\t%s\t%s\n", line.name.c_str(), line.offset, line.size, line.type.c_str(),
                line.defaultValue.c_str());
  }
  return kExitOk;
}

int Password(const std::vector<std::string_view>& args) {
  if (WantsHelp(args)) return std::fputs(kPasswordHelp, stdout), kExitOk;
  if (args.size() != 1) return Usage("password takes one text (quote it when it has blanks)");
  std::printf("%u\n", vorlane::password::PasswordNumber(args[0]));
  return kExitOk;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  if (args.empty()) return Usage("no command given");
  const std::string_view command = args.front();
  args.erase(args.begin());
  if (command == "--help" || command == "-h" || command == "help") return std::fputs(kUsage, stdout), kExitOk;
  if (command == "build") return Build(args, argv[0]);
  if (command == "list") return List(args);
  if (command == "extract") return Extract(args);
  if (command == "describe") return Describe(args, argv[0]);
  if (command == "init") return Init(args);
  if (command == "fields") return Fields(args);
  if (command == "password") return Password(args);
  return Usage("unknown command " + std::string(command));
}

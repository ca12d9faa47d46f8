#pragma once
// The packer's commands. Each returns the process exit code: 0 done,
// 1 bad input (description, files, payload), 2 bad usage.

#include <filesystem>
#include <string>

namespace vorlane::pack {

inline constexpr int kExitOk = 0;
inline constexpr int kExitBadInput = 1;
inline constexpr int kExitUsage = 2;
inline constexpr const char* kDefaultSession = "DurOdavi";

int BuildProgram(const std::filesystem::path& description, const std::filesystem::path& output,
                 const std::filesystem::path& engine);
int ListPayload(const std::filesystem::path& file, const std::string& session);
int ExtractPayload(const std::filesystem::path& file, const std::filesystem::path& directory,
                   const std::string& session);
// engine: the engine whose icon counts as no icon of the author's.
int DescribeCommand(const std::filesystem::path& program, const std::filesystem::path& output,
                    const std::filesystem::path& engine);
// An empty output writes the description to standard output.
int InitCommand(const std::filesystem::path& movie, const std::filesystem::path& output);

// A FILETIME (100 ns steps since 1601) for a file's last write.
[[nodiscard]] std::uint64_t FileTimeOf(std::filesystem::file_time_type time);
[[nodiscard]] std::uint64_t FileTimeNow();

}  // namespace vorlane::pack

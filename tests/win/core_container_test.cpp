// The payload reader over real Win32 files: reading a program's own file
// while another handle holds it open for writing, the exact last-write time
// with the creation time left alone, and no partial file after a failure.

#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/payload/container.h"
#include "support/payload_builder.h"

namespace vorlane {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::PayloadBuilder;

std::string ModulePath() {
  char path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  return std::string(path, length);
}

bool RunningOnWine() {
  const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

std::uint64_t AsUint64(const FILETIME& time) {
  return static_cast<std::uint64_t>(time.dwHighDateTime) << 32 | time.dwLowDateTime;
}

class OwnedHandle {
 public:
  explicit OwnedHandle(HANDLE handle) : handle_(handle) {}
  ~OwnedHandle() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;
  [[nodiscard]] HANDLE Get() const { return handle_; }
  [[nodiscard]] bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE handle_;
};

class ContainerWin : public ::testing::Test {
 protected:
  void SetUp() override {
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    dir_ = std::string(temp) + "vrl_container_" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(dir_.c_str(), nullptr);
    CreateDirectoryA(Out().c_str(), nullptr);
  }
  void TearDown() override {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((Out() + "\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
      do {
        DeleteFileA((Out() + "\\" + found.cFileName).c_str());
      } while (FindNextFileA(search, &found));
      FindClose(search);
    }
    RemoveDirectoryA(Out().c_str());
    DeleteFileA(Packed().c_str());
    RemoveDirectoryA(dir_.c_str());
  }

  std::string Out() const { return dir_ + "\\out"; }
  std::string Packed() const { return dir_ + "\\packed.exe"; }

  // A copy of this test program with a payload appended behind its image.
  void PackCopy(const std::vector<testing::ItemSpec>& items, void (*damage)(Bytes&, const testing::SessionPlace&) = nullptr) {
    ASSERT_TRUE(CopyFileA(ModulePath().c_str(), Packed().c_str(), FALSE));
    WIN32_FILE_ATTRIBUTE_DATA info;
    ASSERT_TRUE(GetFileAttributesExA(Packed().c_str(), GetFileExInfoStandard, &info));
    const std::size_t imageSize = info.nFileSizeLow;
    PayloadBuilder builder(imageSize);
    builder.Session("DurOdavi", items);
    Bytes bytes = builder.Bytes();
    if (damage != nullptr) damage(bytes, builder.Sessions()[0]);
    std::ofstream file(Packed(), std::ios::binary | std::ios::app);
    file.write(reinterpret_cast<const char*>(bytes.data() + imageSize), bytes.size() - imageSize);
  }

  TOxaExeAppender Reader() {
    TOxaExeAppender reader(NativeFileSystem());
    reader.UseCurrentExeOnExtract = false;
    reader.ExeFile = Packed();
    reader.ExtractPath = Out();
    return reader;
  }

  static Bytes ReadAll(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  }

  std::string dir_;
};

TEST_F(ContainerWin, ReadsTheFileWhileAnotherHandleHoldsItForWriting) {
  const Bytes movie = testing::TextBytes(50000);
  const Bytes settings = testing::NoiseBytes(100);
  PackCopy({{"settings.dat", settings, "Ini information"}, {"movie.swf", movie, "Main Flash Movie"}});
  const OwnedHandle writer(CreateFileA(Packed().c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(writer.IsOpen());

  TOxaExeAppender reader = Reader();
  MemoryStream settingsStream;
  reader.OnExtractFile = [&](TOxaExeAppender& sender, std::string&, std::string&, bool&) {
    if (sender.ItemTag == "Ini information") sender.ExtractStream = &settingsStream;
  };
  reader.Extract("DurOdavi");
  EXPECT_EQ(settingsStream.Bytes(), settings);
  EXPECT_EQ(ReadAll(Out() + "\\movie.swf"), movie);
}

TEST_F(ContainerWin, SetsTheLastWriteTimeExactlyAndLeavesTheCreationTime) {
  const std::uint64_t time = testing::kSampleFileTime + 1234567;
  PackCopy({{"timed.bin", testing::TextBytes(9000), "", "", time}, {"empty.bin", {}, "", "", time + 1}});
  TOxaExeAppender reader = Reader();
  reader.Extract("DurOdavi");

  for (const auto& [name, expected] : {std::pair{"timed.bin", time}, std::pair{"empty.bin", time + 1}}) {
    const OwnedHandle file(CreateFileA((Out() + "\\" + name).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(file.IsOpen()) << name;
    FILETIME creation;
    FILETIME access;
    FILETIME lastWrite;
    ASSERT_TRUE(GetFileTime(file.Get(), &creation, &access, &lastWrite));
    EXPECT_EQ(AsUint64(lastWrite), expected) << name;
    // Both were made now, long after 2001.
    EXPECT_GT(AsUint64(access), expected) << name;
    // Wine derives a creation time from the other times when the file system
    // keeps none, so there only Windows can show it untouched.
    if (!RunningOnWine()) EXPECT_GT(AsUint64(creation), expected) << name;
  }
}

TEST_F(ContainerWin, FailedItemLeavesNoFileAndTheSourceIsClosed) {
  PackCopy({{"good.txt", testing::TextBytes(40)}, {"bad.bin", testing::TextBytes(9000)}},
           [](Bytes& bytes, const testing::SessionPlace& session) {
             testing::PutU32(bytes, session.items[1].header + testing::payload_field::kItemSize, 9001);
             testing::ResealItemHeader(bytes, session.items[1].header);
           });
  TOxaExeAppender reader = Reader();
  try {
    reader.Extract("DurOdavi");
    ADD_FAILURE() << "no error";
  } catch (const PayloadError& error) {
    EXPECT_EQ(std::string(error.what()), "Extract error on " + Out() + "\\bad.bin");
  }
  EXPECT_EQ(GetFileAttributesA((Out() + "\\bad.bin").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_NE(GetFileAttributesA((Out() + "\\good.txt").c_str()), INVALID_FILE_ATTRIBUTES);
  // Only a file nobody holds opens without sharing.
  const OwnedHandle exclusive(
      CreateFileA(Packed().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  EXPECT_TRUE(exclusive.IsOpen());
}

TEST_F(ContainerWin, ReadsTheRunningProgramAndReportsPlatformErrors) {
  TOxaExeAppender own(NativeFileSystem());
  try {
    own.Extract("DurOdavi");
    ADD_FAILURE() << "no error";
  } catch (const PayloadError& error) {
    EXPECT_EQ(std::string(error.what()), "Session not found on extract from " + ModulePath());
  }

  PackCopy({{"f.txt", testing::TextBytes(10)}});
  TOxaExeAppender reader = Reader();
  reader.ExtractPath = dir_ + "\\missing\\folder";
  try {
    reader.Extract("DurOdavi");
    ADD_FAILURE() << "no error";
  } catch (const PayloadError& error) {
    const std::string expected = "Cannot create file \"" + dir_ + "\\missing\\folder\\f.txt\". ";
    EXPECT_EQ(std::string(error.what()).substr(0, expected.size()), expected);
  }
}

}  // namespace
}  // namespace vorlane

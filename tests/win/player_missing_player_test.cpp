// The missing-player help under Wine: which offer the settings choose, what a
// Cancel does, running the packed installer and waiting for it, and placing
// the installation page in the temporary folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/settings/offsets.h"
#include "player/missing_player.h"

namespace vorlane::player {
namespace {

namespace s = settings;

std::string SystemProgram(const char* name) {
  char folder[MAX_PATH];
  ::GetSystemDirectoryA(folder, MAX_PATH);
  return std::string(folder) + "\\" + name;
}

// Points the temporary folder (TMP) at a folder of the test's own for its lifetime.
class OwnTemporaryFolder {
 public:
  explicit OwnTemporaryFolder(const std::string& name) {
    const DWORD length = ::GetEnvironmentVariableA("TMP", previous_, sizeof previous_);
    hadPrevious_ = length > 0 && length < sizeof previous_;
    folder_ = TemporaryFolder() + name + "\\";
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    ::SetEnvironmentVariableA("TMP", folder_.c_str());
  }
  ~OwnTemporaryFolder() {
    ::SetEnvironmentVariableA("TMP", hadPrevious_ ? previous_ : nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  OwnTemporaryFolder(const OwnTemporaryFolder&) = delete;
  OwnTemporaryFolder& operator=(const OwnTemporaryFolder&) = delete;
  [[nodiscard]] const std::string& Path() const { return folder_; }

 private:
  char previous_[MAX_PATH + 1] = {};
  bool hadPrevious_ = false;
  std::string folder_;
};

struct Recorder {
  std::vector<std::string> questions;
  std::vector<std::string> reports;
  int availabilityChecks = 0;
  int extractions = 0;
  bool answer = true;

  InstallOffer Offer(std::string installer) {
    InstallOffer offer;
    offer.movieVersion = 8;
    offer.confirm = [this](HWND, const std::string& text) {
      questions.push_back(text);
      return answer;
    };
    offer.report = [this](HWND, const std::string& text) { reports.push_back(text); };
    offer.extractInstaller = [this, installer] {
      ++extractions;
      return installer;
    };
    offer.playerAvailable = [this] {
      ++availabilityChecks;
      return false;
    };
    return offer;
  }
};

// (A program that cannot be started makes the system show its own error box,
// which a test cannot answer, so only the exit code is checked here.)
TEST(RunAndWait, AnswersTheProgramsExitCode) {
  EXPECT_EQ(RunAndWait(SystemProgram("cmd.exe"), "/c exit 7", SW_HIDE), 7);
  EXPECT_EQ(RunAndWait(SystemProgram("cmd.exe"), "/c exit 0", SW_HIDE), 0);
}

TEST(OfferInstallation, PackedInstallerIsAskedForRunAndCheckedAgain) {
  s::SettingsRecord record;
  record.SetByte(s::kOfferPackedInstaller, 1);
  record.SetByte(s::kOfferInstallPage, 1);  // the installer wins
  record.SetText(s::kInstallerQuestion, "Needs version %d; install?");
  Recorder recorder;
  OfferInstallation(record, recorder.Offer(SystemProgram("hostname.exe")));
  EXPECT_EQ(recorder.questions, (std::vector<std::string>{"Needs version 8; install?"}));
  EXPECT_EQ(recorder.extractions, 1);
  EXPECT_EQ(recorder.availabilityChecks, 1);
  EXPECT_TRUE(recorder.reports.empty());
}

TEST(OfferInstallation, CancelInstallsNothing) {
  s::SettingsRecord record;
  record.SetByte(s::kOfferPackedInstaller, 1);
  Recorder recorder;
  recorder.answer = false;
  OfferInstallation(record, recorder.Offer(SystemProgram("hostname.exe")));
  EXPECT_EQ(recorder.questions.size(), 1u);
  EXPECT_EQ(recorder.extractions, 0);
  EXPECT_EQ(recorder.availabilityChecks, 0);

  record.SetByte(s::kOfferPackedInstaller, 0);
  record.SetByte(s::kOfferInstallPage, 1);
  record.SetText(s::kInstallPageQuestion, "%s %n %d%%");  // only %d and %% are formatted
  OfferInstallation(record, recorder.Offer({}));
  EXPECT_EQ(recorder.questions.back(), "%s %n 8%");
  EXPECT_EQ(recorder.availabilityChecks, 0);
}

TEST(OfferInstallation, NoOfferShowsTheErrorBox) {
  Recorder recorder;
  OfferInstallation(s::SettingsRecord{}, recorder.Offer({}));
  EXPECT_TRUE(recorder.questions.empty());
  ASSERT_EQ(recorder.reports.size(), 1u);
  EXPECT_NE(recorder.reports[0].find("version 8"), std::string::npos);
}

TEST(OfferInstallation, BrowserRunsWithThePageAndIsWaitedFor) {
  s::SettingsRecord record;
  record.SetByte(s::kOfferInstallPage, 1);
  Recorder recorder;
  InstallOffer offer = recorder.Offer({});
  // A program that ends at once stands in for the browser (it is given the page path).
  offer.help.browser = SystemProgram("hostname.exe");
  const OwnTemporaryFolder temp("moviewin_browser");
  OfferInstallation(record, offer);
  EXPECT_EQ(recorder.questions.size(), 1u);
  EXPECT_TRUE(std::filesystem::exists(temp.Path() + "Success1.swf"));
  EXPECT_TRUE(std::filesystem::exists(temp.Path() + "InstTheLatestFlashActiveX1.htm"));
}

TEST(BuildInstallationPage, PlacesBothFilesAndReusesThem) {
  const std::vector<std::uint8_t> movie = {'F', 'W', 'S', 6, 1, 2, 3};
  const OwnTemporaryFolder temp("moviewin page test");
  const std::string& folder = temp.Path();
  InstallHelpSettings help;
  help.cabinetLocation = "http://cabinet.test/c.cab";
  const std::string page = BuildInstallationPage(help, movie);
  // The folder has a space, so the path comes back quoted.
  EXPECT_EQ(page, "\"" + folder + "InstTheLatestFlashActiveX1.htm\"");
  EXPECT_EQ(BuildInstallationPage(help, movie), page);
  std::ifstream in(folder + "InstTheLatestFlashActiveX1.htm", std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_NE(text.find("VALUE=\"Success1.swf\""), std::string::npos);
  EXPECT_NE(text.find("codebase=\"http://cabinet.test/c.cab#version=77,0,99,0\""), std::string::npos);
}

}  // namespace
}  // namespace vorlane::player

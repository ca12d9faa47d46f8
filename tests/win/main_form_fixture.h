#pragma once
// The fixture the main-form tests share: OLE for the player control, the
// application object reset around each test, and the exception reports
// collected for the test to check instead of shown in a box.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/application.h"
#include "win_shared/handles.h"

namespace vorlane::testing {

class MainFormFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(ole_.Result()));
    framework::Application& application = framework::Application::Instance();
    application.Initialize();
    application.ResetQuitState();
    application.ExceptionReporter = [this](const std::string& text) { reports_.push_back(text); };
  }
  void TearDown() override {
    framework::Application::Instance().ExceptionReporter = nullptr;
    framework::Application::Instance().ResetQuitState();
  }

  framework::OleInitializer ole_;
  std::vector<std::string> reports_;
};

}  // namespace vorlane::testing

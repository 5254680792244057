// The KyvFX folders come from the environment in a fixed order; missing,
// empty and relative values add nothing, and nothing is created.
#include "tests/diagnostics/DiagnosticsFixture.h"

#include "platform/Platform.h"
#include "fx/diagnostics/PerfScan.h"

#include <vector>

namespace {

using diagtest::SetEnv;

// One environment setup: the values of HOME, OneDrive, USERPROFILE and PUBLIC (null means unset)
// and the folder list expected from them.
struct FolderCase {
  const char* what;
  const char* home;
  const char* oneDrive;
  const char* userProfile;
  const char* publicFolder;
  std::vector<std::string> expected;
};

// An empty value or a relative path adds no folder, and the same path given twice gives two
// entries.
const FolderCase kFolderCases[] = {
    {"all four, in order", "/h", "/od", "/up", "/pub",
     {"/h/Documents/KyvFX/", "/od/Documents/KyvFX/", "/up/Documents/KyvFX/", "/pub/Documents/KyvFX/"}},
    {"none", nullptr, nullptr, nullptr, nullptr, {}},
    {"empty and relative values skipped", "", "relative/od", "/up", "",
     {"/up/Documents/KyvFX/"}},
    {"relative home skipped, the rest kept", "home", "/od", nullptr, "/pub",
     {"/od/Documents/KyvFX/", "/pub/Documents/KyvFX/"}},
    {"duplicates stay", "/same", nullptr, "/same", nullptr,
     {"/same/Documents/KyvFX/", "/same/Documents/KyvFX/"}},
};

// A plain TEST with no fixture, so the variables set by the last case stay set after it.
TEST(KyvFXFolders, FollowTheEnvironmentInOrderSkippingEmptyAndRelativeValues) {
  for (const FolderCase& c : kFolderCases) {
    SetEnv("HOME", c.home);
    SetEnv("OneDrive", c.oneDrive);
    SetEnv("USERPROFILE", c.userProfile);
    SetEnv("PUBLIC", c.publicFolder);
    // Each absolute value gets Documents/KyvFX/ appended, in the order HOME, OneDrive,
    // USERPROFILE, PUBLIC.
    EXPECT_EQ(platform::KyvFXFolders(), c.expected) << c.what;
  }
}

class FolderList : public diagtest::DiagnosticsTest {};

TEST_F(FolderList, IsBuiltOnFirstUseKeptOnceMadeAndRebuiltWhileEmpty) {
  for (const char* name : {"HOME", "OneDrive", "USERPROFILE", "PUBLIC"}) SetEnv(name, nullptr);
  // The cached list is dropped again after clearing the variables, so the first call below builds
  // it from nothing.
  fx::ResetPerfScan();
  EXPECT_TRUE(fx::PerfLogFolders().empty());
  SetEnv("PUBLIC", "/pub");
  ASSERT_EQ(fx::PerfLogFolders(), std::vector<std::string>{"/pub/Documents/KyvFX/"}) << "rebuilt while empty";
  SetEnv("OneDrive", "/od");
  // Had the list been rebuilt, OneDrive would come before PUBLIC. The single unchanged entry shows
  // that a list, once made, is kept.
  EXPECT_EQ(fx::PerfLogFolders(), std::vector<std::string>{"/pub/Documents/KyvFX/"}) << "kept once made";
}

}  // namespace

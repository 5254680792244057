// Unloading a library that used the target pool leaves none of the pool's
// memory behind (a host may load and unload the plugin many times).
#include "tests/support/RunCommand.h"

#include <gtest/gtest.h>

namespace {

TEST(TargetPoolUnload, UnloadingTheLibraryFreesThePoolsMemory) {
  const kyvitest::CommandResult result = kyvitest::RunCommand({KYVI_POOL_UNLOAD_CHECK_PATH, KYVI_POOL_USER_PATH});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.err.find("LeakSanitizer"), std::string::npos) << result.err;
}

}  // namespace

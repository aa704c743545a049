/*
 * Checks the rule that opens the service layout: the argument text must contain each fragment of a
 * list. The matching is a static function that takes both texts and list, so no window is needed.
 * The last test covers where the list comes from: the built-in values, or an environment variable
 * that overrides them.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/Settings.h"
#include "platform/test/TestEnvironment.h"
#include "window/QuiveltaUSBDlg.h"

namespace {

// Serves both as input for the matching cases and as the expected built-in list, so the two must
// change together.
const std::vector<std::wstring> kDefaults = {L"obTu", L"Fenq", L"Qv", L"pYd"};

struct UnlockCase {
    const wchar_t* arguments;
    bool unlocked;
};

class ServiceLayoutUnlock : public ::testing::TestWithParam<UnlockCase> {};

TEST_P(ServiceLayoutUnlock, NeedsEveryFragmentCaseSensitively) {
    EXPECT_EQ(CQuiveltaUSBDlg::IsServiceLayoutUnlocked(GetParam().arguments, kDefaults),
              GetParam().unlocked)
        << GetParam().arguments;
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, ServiceLayoutUnlock,
    ::testing::Values(UnlockCase{L"obTuFenqQvpYd", true},
                      UnlockCase{L"pYdQvFenqobTu", true},  // reverse order, one argument
                      UnlockCase{L"x obTu -y Fenq zQv --pYd!", true},  // spread, other text
                      UnlockCase{L"obtuFenqQvpYd", false},  // one fragment's case differs
                      UnlockCase{L"obTuFenqpYd", false},    // one missing
                      UnlockCase{L"", false}));

// In "abcd" the first fragment takes characters 0 to 2 and the second 1 to 3, sharing "bc".
TEST(ServiceLayoutFragments, OverlappingFragmentsShareCharacters) {
    // Each fragment is searched from the start of the arguments, so fragments may overlap.
    EXPECT_TRUE(CQuiveltaUSBDlg::IsServiceLayoutUnlocked(L"abcd", {L"abc", L"bcd"}));
    EXPECT_FALSE(CQuiveltaUSBDlg::IsServiceLayoutUnlocked(L"abc", {L"abc", L"bcd"}));
}

// The variable belongs to the whole process, so the test clears any override before it starts and
// again at its end.
TEST(ServiceLayoutFragments, DefaultsAndEnvironmentOverride) {
    testhost::UseBuiltInServiceUnlock();
    EXPECT_EQ(app::ServiceUnlockFragments(), kDefaults);
    testhost::SetEnvironment(testhost::kServiceUnlockVariable, "alpha,,beta");
    // The empty piece between the two commas is dropped.
    EXPECT_EQ(app::ServiceUnlockFragments(), (std::vector<std::wstring>{L"alpha", L"beta"}));
    testhost::SetEnvironment(testhost::kServiceUnlockVariable,
                             "");  // names none: the defaults hold
    EXPECT_EQ(app::ServiceUnlockFragments(), kDefaults);
    testhost::UseBuiltInServiceUnlock();
}

}  // namespace

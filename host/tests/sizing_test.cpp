/*
 * Tests startup window sizing and the setup hook that applies it. startup_inner_size maps a
 * primary work area, given in physical pixels with a scale, to a logical inner size held between a
 * minimum and a cap. run_setup asks a SetupWindow for the work area, sizes and centres the window
 * when one is known, and shows it in every tested case, even after sizing or centring reports
 * failure. The last test pins the fixed window identity.
 */
#include "app/sizing.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/identity.hpp"

namespace lumora::app {
namespace {

struct SizingCase {
    WorkArea area;
    LogicalSize expected;
    // Gives each parameter a readable name in failure output, such as 2880x1760@2.
    friend void PrintTo(const SizingCase& c, std::ostream* os) {
        *os << c.area.width << "x" << c.area.height << "@" << c.area.scale;
    }
};

class StartupSizing : public ::testing::TestWithParam<SizingCase> {};

TEST_P(StartupSizing, TargetFollowsWorkAreaWithinBounds) {
    const auto& c = GetParam();
    const LogicalSize got = startup_inner_size(c.area);
    EXPECT_DOUBLE_EQ(got.width, c.expected.width);
    EXPECT_DOUBLE_EQ(got.height, c.expected.height);
}

// Expected sizes are 64% of logical width and 85% of logical height, held between 1024x640 and
// 1440x1050. For example, 2880x1760 at scale 2 is 1440x880 logical, giving 921.6 raised to 1024,
// and 748.
INSTANTIATE_TEST_SUITE_P(WorkAreas, StartupSizing,
                         ::testing::Values(
                             // Retina 15": 1440 x 880 logical, width raised to the minimum.
                             SizingCase{{2880, 1760, 2}, {1024, 748}},
                             SizingCase{{1920, 1055, 1}, {1228.8, 896.75}},
                             // Large screen: both capped.
                             SizingCase{{2560, 1415, 1}, {1440, 1050}},
                             SizingCase{{1280, 775, 1}, {1024, 658.75}},
                             // Tiny screen: both raised to the minimum even though it will not fit.
                             SizingCase{{800, 600, 1}, {1024, 640}},
                             // Xvfb screen used by the end-to-end test.
                             SizingCase{{1920, 1080, 1}, {1228.8, 918}}));

// Mocks the four window operations run_setup uses; each expectation below fixes what it may call.
class FakeWindow : public SetupWindow {
public:
    MOCK_METHOD(std::optional<WorkArea>, primary_work_area, (), (override));
    MOCK_METHOD(bool, set_inner_size, (LogicalSize), (override));
    MOCK_METHOD(bool, center, (), (override));
    MOCK_METHOD(bool, show, (), (override));
};

using ::testing::InSequence;
using ::testing::Return;

TEST(SetupHook, SizesCentresThenShows) {
    FakeWindow window;
    // InSequence makes the order of the expected calls part of the test: size, then centre, then
    // show.
    InSequence order;
    EXPECT_CALL(window, primary_work_area()).WillOnce(Return(WorkArea{2560, 1415, 1}));
    EXPECT_CALL(window, set_inner_size(LogicalSize{1440, 1050})).WillOnce(Return(true));
    EXPECT_CALL(window, center()).WillOnce(Return(true));
    EXPECT_CALL(window, show()).WillOnce(Return(true));
    run_setup(&window);
}

TEST(SetupHook, NoMonitorKeepsConfiguredSizeAndStillShows) {
    FakeWindow window;
    // Without a work area nothing is sized or centred, yet the window is still shown.
    EXPECT_CALL(window, primary_work_area()).WillOnce(Return(std::nullopt));
    EXPECT_CALL(window, set_inner_size(::testing::_)).Times(0);
    EXPECT_CALL(window, center()).Times(0);
    EXPECT_CALL(window, show()).WillOnce(Return(true));
    run_setup(&window);
}

TEST(SetupHook, FailedWindowOperationsDoNotStopShowing) {
    FakeWindow window;
    EXPECT_CALL(window, primary_work_area()).WillOnce(Return(WorkArea{1920, 1055, 1}));
    // False from set_inner_size and center is ignored, and show still follows.
    EXPECT_CALL(window, set_inner_size(::testing::_)).WillOnce(Return(false));
    EXPECT_CALL(window, center()).WillOnce(Return(false));
    EXPECT_CALL(window, show()).WillOnce(Return(true));
    run_setup(&window);
}

// The user agent's length and suffix are pinned. The window is created hidden and at the same
// minimum the sizing clamps to, so run_setup's show is what reveals it.
TEST(Identity, UserAgentIsTheFixedDesktopString) {
    EXPECT_EQ(kUserAgent.size(), 148u);
    EXPECT_TRUE(kUserAgent.ends_with("LumoraApp/1.0 (desktop; macos)"));
    EXPECT_EQ(kMainWindow.user_agent, kUserAgent);
    EXPECT_EQ(kMainWindow.min_inner_size, (LogicalSize{1024, 640}));
    EXPECT_FALSE(kMainWindow.visible_at_creation);
}

}  // namespace
}  // namespace lumora::app

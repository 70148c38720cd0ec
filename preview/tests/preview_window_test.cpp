/*
 * Checks the path from window settings to display levels without any image files. A window comes
 * either from the smallest and largest covered samples or from a center and width carried back
 * through the rescale, and both give bounds in stored values. The level function then maps a
 * stored value between those bounds to 0 to 255.
 */
#include "preview/preview_window.h"

#include <gtest/gtest.h>

#include <limits>

namespace slicegraft {

namespace {

// Between the bounds the level is 255 · (value - lower) / (upper - lower): 120 gives 255 · 20 /
// 100 = 51. A flat window would make that divisor zero, so it acts as a threshold, and NaN must
// still give a defined level, 0.
TEST(PreviewWindow, LevelsAreLinearRoundedAndHeld)
{
    struct Case {
        DisplayWindow window;
        double value;
        int level;
    };
    const Case cases[] = {
        {{100.0, 200.0}, 100.0, 0},
        {{100.0, 200.0}, 200.0, 255},
        {{100.0, 200.0}, 150.0, 128},   // 127.5 rounded half up
        {{100.0, 200.0}, 120.0, 51},    // 51.0
        {{100.0, 200.0}, 99.0, 0},      // below the window
        {{100.0, 200.0}, 1e9, 255},     // above it
        {{-1024.0, 1023.0}, 0.0, 128},  // 255·1024/2047 = 127.56
        {{50.0, 50.0}, 50.0, 0},        // a flat window: at it
        {{50.0, 50.0}, 51.0, 255},      //   above it
        {{50.0, 50.0}, 49.0, 0},        //   below it
        {{100.0, 200.0}, std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(windowLevel(c.window, c.value), c.level)
            << c.window.lower << ".." << c.window.upper << " " << c.value;
}

TEST(PreviewWindow, OwnValuesGiveMinimumToMaximumOfTheCoveredPixels)
{
    SampledSlice values;
    // The 900 is uncovered; counting it would raise the upper bound from 40 to 900.
    values.values = {7, -3, 900, 40, 12};
    values.covered = {1, 1, 0, 1, 1};
    const DisplayWindow window = windowOfValues(values);
    EXPECT_EQ(window.lower, -3.0);
    EXPECT_EQ(window.upper, 40.0);

    values.covered.assign(5, 0);
    const DisplayWindow none = windowOfValues(values);
    EXPECT_EQ(none.lower, 0.0);
    EXPECT_EQ(none.upper, 0.0);
}

// The half width is (width - 1) / 2, here 199.5; each bound then becomes (bound - intercept) /
// slope.
TEST(PreviewWindow, CenterAndWidthBecomeStoredValues)
{
    // CT: center 40, width 400 in HU; stored = HU + 1024.
    // 40 - 0.5 - 199.5 = -160 -> 864; 40 - 0.5 + 199.5 = 239 -> 1263.
    DisplayWindow window;
    ASSERT_TRUE(windowFromCenterWidth(40.0, 400.0, 1.0, -1024.0, window).ok());
    EXPECT_DOUBLE_EQ(window.lower, 864.0);
    EXPECT_DOUBLE_EQ(window.upper, 1263.0);

    // Slope 2, intercept 10: (-160 - 10) / 2 = -85, (239 - 10) / 2 = 114.5.
    ASSERT_TRUE(windowFromCenterWidth(40.0, 400.0, 2.0, 10.0, window).ok());
    EXPECT_DOUBLE_EQ(window.lower, -85.0);
    EXPECT_DOUBLE_EQ(window.upper, 114.5);

    // A negative slope turns the window round: -(-160 - 10) = 170, -(239 - 10) = -229.
    ASSERT_TRUE(windowFromCenterWidth(40.0, 400.0, -1.0, 10.0, window).ok());
    // The bounds come back in ascending order although the division reversed them.
    EXPECT_DOUBLE_EQ(window.lower, -229.0);
    EXPECT_DOUBLE_EQ(window.upper, 170.0);

    // Width 1 is a threshold at c - 0.5.
    ASSERT_TRUE(windowFromCenterWidth(100.0, 1.0, 1.0, 0.0, window).ok());
    EXPECT_DOUBLE_EQ(window.lower, 99.5);
    EXPECT_DOUBLE_EQ(window.upper, 99.5);
}

TEST(PreviewWindow, UnusableCenterAndWidthAreRefused)
{
    DisplayWindow window;
    // Width 0.5 would put the lower bound at 39.75, above the upper at 39.25.
    EXPECT_EQ(windowFromCenterWidth(40.0, 0.5, 1.0, 0.0, window).kind(), PreviewFailure::UnusableWindow);
    EXPECT_EQ(windowFromCenterWidth(40.0, 0.5, 1.0, 0.0, window).reason(), "the reference's window width is below 1");
    EXPECT_EQ(windowFromCenterWidth(40.0, 400.0, 0.0, 0.0, window).reason(), "the reference's rescale slope is 0");
    EXPECT_EQ(windowFromCenterWidth(std::numeric_limits<double>::infinity(), 400.0, 1.0, 0.0, window).reason(),
              "the reference's window or rescale is not a finite number");
}

}  // namespace

}  // namespace slicegraft

// The simulated clock: its pure step, the clock loop on a fed sequence of
// wall-clock seconds (with a restart from another thread), and the stamps.
// This program also runs under ThreadSanitizer.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "clock.h"
#include "shop_fixture.h"

namespace {

using pos::ClockState;

// The successive wall-clock seconds after `start`, `n` of them.
std::vector<int> secondsAfter(int start, int n) {
    std::vector<int> seconds;
    for (int i = 1; i <= n; ++i) seconds.push_back((start + i) % 60);
    return seconds;
}

// Saves the calendar atomics and puts them back after each test.
class Calendar : public testing::Test {
protected:
    static void setCalendar(int32_t d, int32_t h, int32_t m) {
        pos::mon.store(9);
        pos::day.store(d);
        pos::hour.store(h);
        pos::min.store(m);
        pos::daychange.store(0);
    }

private:
    postest::SavedCalendar saved_;
};

// ==== clockStep ====

struct StepCase {
    const char* name;
    ClockState start;
    std::vector<int> seconds;
    ClockState expected;
    std::vector<int32_t> ended;  // the non-zero results, in order
};

std::vector<StepCase> stepCases() {
    return {
        {"SuccessorCounts", {20, 10, 0, 27}, {21}, {21, 16, 0, 27}, {}},
        {"SameSecondTwiceCountsOnce", {20, 10, 0, 27}, {21, 21, 21}, {21, 16, 0, 27}, {}},
        {"FiftyNineIsKeptAsMinusOne", {58, 10, 0, 27}, {59}, {-1, 16, 0, 27}, {}},
        {"ZeroFollowsFiftyNine", {-1, 10, 0, 27}, {0}, {0, 16, 0, 27}, {}},
        {"ZeroAfterFiftyEightDoesNotCount", {58, 10, 0, 27}, {0}, {58, 10, 0, 27}, {}},
        {"JumpStallsUntilTheMissedSecond", {10, 10, 0, 27}, {12, 13, 12, 11, 12}, {12, 22, 0, 27}, {}},
        {"BackwardsWallClockStalls", {30, 10, 0, 27}, {5, 29, 30}, {30, 10, 0, 27}, {}},
        {"FiftyEightPlusSixIsZeroOfTheNextHour", {0, 58, 3, 27}, {1}, {1, 0, 4, 27}, {}},
        {"NineSecondsFromStartMinuteTen", {30, 10, 0, 27}, secondsAfter(30, 9), {39, 0, 1, 27}, {}},
        {"EightSecondsFromStartMinuteTen", {30, 10, 0, 27}, secondsAfter(30, 8), {38, 58, 0, 27}, {}},
        {"TenSecondsMakeAnHour", {30, 0, 1, 27}, secondsAfter(30, 10), {40, 0, 2, 27}, {}},
        {"FirstMidnightAt239", {0, 10, 0, 27}, secondsAfter(0, 239), {-1, 0, 0, 28}, {27}},
        {"NoMidnightAt238", {0, 10, 0, 27}, secondsAfter(0, 238), {58, 54, 23, 27}, {}},
        {"TwoMidnightsReturnEachEndedDay", {0, 10, 0, 27}, secondsAfter(0, 479), {-1, 0, 0, 29}, {27, 28}},
        {"NoMonthRollOver", {5, 54, 23, 31}, {6}, {6, 0, 0, 32}, {31}},
    };
}

void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

class ClockStep : public testing::TestWithParam<StepCase> {};

TEST_P(ClockStep, GivesTheCalendarAndEndedDays) {
    const StepCase& c = GetParam();
    ClockState state = c.start;
    std::vector<int32_t> ended;
    for (int s : c.seconds) {
        const int32_t e = pos::clockStep(state, s);
        if (e != 0) ended.push_back(e);
        ASSERT_GE(state.min, 0);
        ASSERT_LE(state.min, 59);
        ASSERT_LE(state.hour, 23);
    }
    EXPECT_EQ(state.last, c.expected.last);
    EXPECT_EQ(state.min, c.expected.min);
    EXPECT_EQ(state.hour, c.expected.hour);
    EXPECT_EQ(state.day, c.expected.day);
    EXPECT_EQ(ended, c.ended);
}

INSTANTIATE_TEST_SUITE_P(Table, ClockStep, testing::ValuesIn(stepCases()), testcommon::CaseName());

TEST(ClockStepLastSecond, FiftyNineBecomesMinusOne) {
    EXPECT_EQ(pos::lastSecondOf(59), -1);
    EXPECT_EQ(pos::lastSecondOf(0), 0);
    EXPECT_EQ(pos::lastSecondOf(58), 58);
}

TEST(WallSeconds, LiesInTheSecondsField) {
    const int s = pos::wallSeconds();
    EXPECT_GE(s, 0);
    EXPECT_LE(s, 59);
}

// ==== runClock on a fed sequence ====

// Feeds the loop one second per poll: the first value is the one the start
// takes, every later one is polled exactly once, then the loop ends.
struct Feed {
    explicit Feed(std::vector<int> fed) : seconds(std::move(fed)) {}

    std::vector<int> seconds;
    std::size_t at = 0;
    std::vector<int32_t> seenMin;  // pos::min after each poll's publication

    pos::ClockDriver driver() {
        return {[this] { return seconds[at]; }, [this] { ++at; },
                [this] {
                    if (at > 0) seenMin.push_back(pos::min.load());
                    return at + 1 < seconds.size();
                }};
    }
};

using ClockLoop = Calendar;

TEST_F(ClockLoop, StartSetsTheMinuteAndCountsFromTheStartSecond) {
    setCalendar(27, 0, 0);
    Feed feed{{30, 31, 32, 34, 33}};
    pos::runClock(10, feed.driver());
    // 31 and 32 count; 34 stalls; 33 counts.
    EXPECT_EQ(pos::min.load(), 28);
    EXPECT_EQ(pos::hour.load(), 0);
    EXPECT_EQ(pos::day.load(), 27);
    EXPECT_EQ(pos::daychange.load(), 0);
}

TEST_F(ClockLoop, StartAtFiftyNineCountsFirstAtZero) {
    setCalendar(27, 0, 0);
    Feed feed{{59, 59, 0, 1}};
    pos::runClock(10, feed.driver());
    EXPECT_EQ(feed.seenMin, (std::vector<int32_t>{10, 16, 22}));
}

TEST_F(ClockLoop, PublishesNoMinuteAboveFiftyNine) {
    setCalendar(27, 0, 0);
    std::vector<int> seconds{0};
    for (int s : secondsAfter(0, 20)) seconds.push_back(s);
    Feed feed{seconds};
    pos::runClock(10, feed.driver());
    const std::vector<int32_t> expected{16, 22, 28, 34, 40, 46, 52, 58, 0, 6, 12, 18, 24, 30, 36, 42, 48, 54, 0, 6};
    EXPECT_EQ(feed.seenMin, expected);
    EXPECT_EQ(pos::hour.load(), 2);
}

TEST_F(ClockLoop, DayChangeKeepsTheFirstOfSeveralMidnights) {
    setCalendar(27, 23, 0);
    // Start minute 54 at 23:xx: the first counted second is midnight, the
    // next 240 counted seconds another one.
    std::vector<int> seconds{10};
    for (int s : secondsAfter(10, 241)) seconds.push_back(s);
    Feed feed{seconds};
    pos::runClock(54, feed.driver());
    EXPECT_EQ(pos::day.load(), 29);
    EXPECT_EQ(pos::hour.load(), 0);
    EXPECT_EQ(pos::min.load(), 0);
    EXPECT_EQ(pos::daychange.load(), 27);
}

TEST_F(ClockLoop, DayChangeTakenUpIsRaisedAgainByTheNextMidnight) {
    setCalendar(27, 23, 0);
    pos::daychange.store(0);
    Feed first{{10, 11}};
    pos::runClock(54, first.driver());
    EXPECT_EQ(pos::daychange.exchange(0), 27);
    // A flag already raised by an earlier midnight is kept as it is.
    pos::daychange.store(5);
    pos::hour.store(23);
    Feed second{{10, 11}};
    pos::runClock(54, second.driver());
    EXPECT_EQ(pos::day.load(), 29);
    EXPECT_EQ(pos::daychange.load(), 5);
}

// A power-on after a power off at 05:34 hands the start minute 10 to the
// running loop: 05:10, with hour and day kept and counting at the same pace.
// The loop polls a second that does not count until the restart has been
// applied, so the outcome does not depend on when it lands.
TEST_F(ClockLoop, RestartFromAnotherThreadResetsTheMinuteOnly) {
    setCalendar(27, 5, 0);
    const std::vector<int> before{20, 21, 22, 23, 24};  // start, then 4 counts: 05:34
    const std::vector<int> after{25, 26};               // 2 counts after the restart
    std::atomic<bool> reached{false};
    std::atomic<bool> restarted{false};
    std::atomic<int32_t> minuteAtRestart{-1};

    // Touched by the clock loop's thread only.
    std::size_t at = 0;
    bool waiting = false;
    std::size_t afterAt = 0;
    auto current = [&] {
        if (!waiting && afterAt == 0) return before[at];
        if (waiting) return before.back();
        return after[afterAt - 1];
    };
    pos::ClockDriver driver{current,
                            [&] {
                                if (!waiting && afterAt == 0) {
                                    if (at + 1 < before.size()) {
                                        ++at;
                                    } else {
                                        waiting = true;
                                        reached.store(true);
                                        reached.notify_all();
                                    }
                                } else if (waiting) {
                                    if (restarted.load()) {
                                        waiting = false;
                                        afterAt = 1;
                                    } else {
                                        std::this_thread::yield();
                                    }
                                } else {
                                    ++afterAt;
                                }
                            },
                            [&] { return waiting || afterAt < after.size(); }};

    std::thread power([&] {
        reached.wait(false);
        minuteAtRestart.store(pos::min.load());
        pos::restartClock(10);
        restarted.store(true);
    });
    pos::runClock(10, driver);
    power.join();

    EXPECT_EQ(minuteAtRestart.load(), 34);
    EXPECT_EQ(pos::min.load(), 22);
    EXPECT_EQ(pos::hour.load(), 5);
    EXPECT_EQ(pos::day.load(), 27);
    EXPECT_EQ(pos::daychange.load(), 0);
}

// ==== One reading of the calendar ====

// The loop counts at every poll, flat out, while another thread reads the
// calendar. A reading that took the day or hour of one tick and the minute
// of another (a day ahead at midnight, an hour ahead at each full hour)
// shows as time going backwards at the next reading. Whether a given run
// catches a faulty reading depends on the scheduling; a sound one never fails.
TEST_F(ClockLoop, AReadingNeverMixesTwoTicks) {
    setCalendar(27, 0, 0);
    constexpr long kPolls = 2'000'000;
    int seconds = 0;
    long polls = 0;
    const pos::ClockDriver driver{[&] { return seconds; }, [&] { seconds = (seconds + 1) % 60; },
                                  [&] { return ++polls <= kPolls; }};
    std::atomic<bool> running{true};
    long backwards = 0;
    pos::CalendarReading before{}, after{};
    std::thread reader([&] {
        const auto minutes = [](const pos::CalendarReading& r) { return (int64_t{r.day} * 24 + r.hour) * 60 + r.min; };
        pos::CalendarReading last = pos::readCalendar();
        while (running.load()) {
            const pos::CalendarReading now = pos::readCalendar();
            if (minutes(now) < minutes(last) && backwards++ == 0) {
                before = last;
                after = now;
            }
            last = now;
        }
    });
    pos::runClock(10, driver);
    running.store(false);
    reader.join();
    EXPECT_EQ(backwards, 0) << "first: day " << before.day << " " << before.hour << ":" << before.min << ", then day "
                            << after.day << " " << after.hour << ":" << after.min;
}

// ==== Date stamps ====

struct NumberText {
    int32_t n;
    const char* text;
};

void PrintTo(const NumberText& c, std::ostream* os) { *os << c.n; }

class Makesnum2 : public testing::TestWithParam<NumberText> {};

TEST_P(Makesnum2, PadsToTwoDigits) { EXPECT_EQ(pos::makesnum2(GetParam().n), GetParam().text); }

INSTANTIATE_TEST_SUITE_P(Table, Makesnum2,
                         testing::ValuesIn(std::vector<NumberText>{
                             {0, "00"}, {7, "07"}, {9, "09"}, {10, "10"}, {27, "27"}, {59, "59"}, {100, "100"}}));

struct StampCase {
    int32_t day, hour, min;
    const char* calendar;
    const char* date;
};

void PrintTo(const StampCase& c, std::ostream* os) {
    *os << "day " << c.day << ", hour " << c.hour << ", minute " << c.min;
}

class Stamps : public Calendar, public testing::WithParamInterface<StampCase> {};

TEST_P(Stamps, FollowTheCalendar) {
    const StampCase& c = GetParam();
    setCalendar(c.day, c.hour, c.min);
    pos::year.store(1999);  // the stamps write the fixed year
    EXPECT_EQ(pos::makeCalendar(), c.calendar);
    EXPECT_EQ(pos::makeDate(), c.date);
    EXPECT_EQ(pos::makeY(), "2017");
    EXPECT_EQ(pos::makeM(), "09");
    std::string into = "left over from before";
    pos::makeCalendar2(into);
    EXPECT_EQ(into, c.calendar);
}

INSTANTIATE_TEST_SUITE_P(Table, Stamps,
                         testing::ValuesIn(std::vector<StampCase>{
                             {27, 0, 10, "20170927", "201709270010"},
                             {5, 23, 54, "20170905", "201709052354"},
                             {32, 1, 0, "20170932", "201709320100"},
                             {100, 12, 6, "201709100", "2017091001206"},
                         }));

// ==== Day changes ====

// The simulated calendar's flag holds the day that ended; taking it up
// clears it.
TEST_F(Calendar, ASimulatedDayChangeIsTakenUpOnce) {
    setCalendar(29, 0, 6);
    pos::daychange.store(28);
    EXPECT_EQ(pos::takeDayChange(), (pos::DateStamp{2017, 9, 28, 0, 0}));
    EXPECT_EQ(pos::takeDayChange(), std::nullopt);
    EXPECT_EQ(pos::daychange.load(), 0);
}

// Under the real calendar the console thread sees local midnight pass: the
// day it last saw ends, once; a wait over several midnights ends the first
// of their days (the one that saw activity), and a clock set back ends none.
TEST(RealDayChange, EndsTheDayTheTerminalLastSaw) {
    constexpr std::time_t kLastSecondOfJanuary = 1706745599;  // 2024-01-31 23:59:59 UTC
    constexpr std::time_t kDay = 86400;
    const postest::RealCalendarAt calendar(kLastSecondOfJanuary, "UTC");
    pos::watchDayChangesFromToday();
    EXPECT_EQ(pos::takeDayChange(), std::nullopt);
    postest::RealCalendarAt::set(kLastSecondOfJanuary + 2);
    EXPECT_EQ(pos::takeDayChange(), (pos::DateStamp{2024, 1, 31, 0, 0}));
    EXPECT_EQ(pos::takeDayChange(), std::nullopt);
    postest::RealCalendarAt::set(kLastSecondOfJanuary + 3 * kDay);
    EXPECT_EQ(pos::takeDayChange(), (pos::DateStamp{2024, 2, 1, 0, 0}));
    postest::RealCalendarAt::set(kLastSecondOfJanuary - kDay);
    EXPECT_EQ(pos::takeDayChange(), std::nullopt);
    postest::RealCalendarAt::set(kLastSecondOfJanuary + 2);
    EXPECT_EQ(pos::takeDayChange(), (pos::DateStamp{2024, 1, 30, 0, 0}));
}

}  // namespace

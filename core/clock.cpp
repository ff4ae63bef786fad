#include "clock.h"

#include <chrono>
#include <ctime>
#include <mutex>
#include <thread>
#include <utility>

namespace pos {

std::atomic<int32_t> year{2017};
std::atomic<int32_t> mon{9};
std::atomic<int32_t> day{kFirstDay};
std::atomic<int32_t> hour{0};
std::atomic<int32_t> min{0};
std::atomic<int32_t> daychange{0};

namespace {

constexpr int32_t kNoPendingStart = -1;
std::atomic<int32_t> pendingStart{kNoPendingStart};
// Counts every start minute the loop has taken over; waiters watch it.
std::atomic<uint32_t> startsApplied{0};
std::atomic<bool> threadStarted{false};

// Odd while the clock stores a new calendar value: a reading that overlaps a
// store, or sees another count after it than before, is taken again.
std::atomic<uint32_t> storing{0};

void publish(const ClockState& state) {
    // Each value is worked out before it is stored: no reader sees 60 or 24.
    storing.fetch_add(1);
    day.store(state.day);
    hour.store(state.hour);
    min.store(state.min);
    storing.fetch_add(1);
}

void applyStart(ClockState& state, int32_t startMinute, int seconds) {
    state.min = startMinute;
    state.last = lastSecondOf(seconds);
    storing.fetch_add(1);
    min.store(startMinute);
    storing.fetch_add(1);
    startsApplied.fetch_add(1);
    startsApplied.notify_all();
}

// Sleeps until just after the next wall-clock second boundary, and never
// longer than a tenth of a second, so no second goes unobserved and a handed
// start minute is taken over quickly.
void pauseUntilNextSecond() {
    using namespace std::chrono;
    const auto now = system_clock::now().time_since_epoch();
    const auto intoSecond = duration_cast<microseconds>(now) % seconds(1);
    auto wait = microseconds(seconds(1)) - intoSecond + milliseconds(2);
    if (wait > milliseconds(100)) wait = milliseconds(100);
    std::this_thread::sleep_for(wait);
}

}  // namespace

int32_t lastSecondOf(int seconds) { return seconds == 59 ? -1 : seconds; }

int32_t clockStep(ClockState& state, int seconds) {
    if (seconds == state.last + 1) {
        state.min += 6;
        state.last = lastSecondOf(seconds);
    }
    if (state.min > 59) {
        state.min = 0;
        state.hour += 1;
    }
    if (state.hour > 23) {
        const int32_t ended = state.day;
        state.hour = 0;
        if (state.day < INT32_MAX) state.day += 1;
        return ended;
    }
    return 0;
}

int wallSeconds() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local) == nullptr) return 0;
    return local.tm_sec > 59 ? 59 : local.tm_sec;  // a leap second counts as 59
}

void runClock(int startMinute, const ClockDriver& driver) {
    ClockState state{0, 0, hour.load(), day.load()};
    applyStart(state, startMinute, driver.seconds());
    while (driver.keepRunning()) {
        driver.pause();
        const int32_t handed = pendingStart.exchange(kNoPendingStart);
        if (handed != kNoPendingStart) applyStart(state, handed, driver.seconds());
        const int32_t ended = clockStep(state, driver.seconds());
        publish(state);
        if (ended != 0) {
            // Keep the first unsettled midnight: the last day that saw activity.
            int32_t expected = 0;
            daychange.compare_exchange_strong(expected, ended);
        }
    }
}

void myClock(int startMinute) {
    const ClockDriver wall{wallSeconds, pauseUntilNextSecond, [] { return true; }};
    runClock(startMinute, wall);
}

void restartClock(int startMinute) {
    const uint32_t before = startsApplied.load();
    pendingStart.store(startMinute);
    startsApplied.wait(before);
}

void startClock(int startMinute) {
    if (threadStarted.exchange(true)) {
        restartClock(startMinute);
        return;
    }
    const uint32_t before = startsApplied.load();
    std::thread(myClock, startMinute).detach();
    startsApplied.wait(before);
}

namespace {

// The day the console thread last saw under the real calendar.
std::mutex watchLock;
std::optional<DateStamp> watchedDay;

}  // namespace

void watchDayChangesFromToday() {
    const std::lock_guard<std::mutex> hold(watchLock);
    watchedDay = today();
}

std::optional<DateStamp> takeDayChange() {
    if (!onRealTime()) {
        const int32_t ended = daychange.exchange(0);
        if (ended == 0) return std::nullopt;
        return stampOfDay(ended);
    }
    const DateStamp now = today();
    const std::lock_guard<std::mutex> hold(watchLock);
    const std::optional<DateStamp> seen = std::exchange(watchedDay, now);
    if (!seen || now <= *seen) return std::nullopt;
    // Several midnights in one wait end the first of their days, the last
    // that saw activity, as the simulated clock's flag keeps it.
    return seen;
}

CalendarReading readCalendar() {
    // The clock stores day, hour and minute one after another: a reading
    // whose loads saw no store begin or end holds one moment's values.
    for (;;) {
        const uint32_t before = storing.load();
        if (before % 2 != 0) continue;
        const CalendarReading reading{day.load(), hour.load(), min.load()};
        if (storing.load() == before) return reading;
    }
}

}  // namespace pos

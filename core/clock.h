// The simulated calendar and its clock thread; the date stamps made from its
// readings are datestamp.h's, which comes along.
//
// The calendar starts at 27 September 2017, 00:00, and the clock thread sets
// the minute it is started with (the terminal starts it with 10, so a session
// opens at 00:10). It runs 360 times faster than real time: each counted
// wall-clock second adds six minutes. Only the clock thread writes min, hour
// and day; the console thread reads them and takes the day-change flag up
// with one exchange.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>

#include "datestamp.h"

namespace pos {

// The day the simulated calendar starts on at every program start.
inline constexpr int32_t kFirstDay = 27;

extern std::atomic<int32_t> year;  // 2017; the stamps write their own fixed year
extern std::atomic<int32_t> mon;   // 9; never changes
extern std::atomic<int32_t> day;   // 27 at start, +1 at each simulated midnight
extern std::atomic<int32_t> hour;  // 0..23
extern std::atomic<int32_t> min;   // 0..59
// 0 while no settlement is due; otherwise the number of the day that ended at
// the first simulated midnight not yet taken up by the home menu.
extern std::atomic<int32_t> daychange;

// The clock's own arithmetic, free of threads and wall clocks.
struct ClockState {
    int32_t last;  // last counted wall-clock second, -1 standing for 59
    int32_t min;
    int32_t hour;
    int32_t day;
};

// The last-counted-second value for a seconds field (59 is kept as -1).
int32_t lastSecondOf(int seconds);

// One poll: counts six minutes when `seconds` is the exact successor of the
// last counted second, then rolls minutes into hours and hours into days.
// Returns the ended day's number when this poll passed midnight, else 0.
int32_t clockStep(ClockState& state, int seconds);

// The seconds field (0..59) of the wall clock's local time.
int wallSeconds();

// What the clock loop needs from the outside world; tests inject their own.
struct ClockDriver {
    std::function<int()> seconds;       // the wall clock's seconds field
    std::function<void()> pause;        // the wait between two polls
    std::function<bool()> keepRunning;  // false ends the loop (tests only)
};

// The clock loop: sets min to the start minute, then polls for ever (or while
// keepRunning holds), publishing each new calendar value and taking over any
// start minute handed in by restartClock.
void runClock(int startMinute, const ClockDriver& driver);

// The clock thread's body with the real wall clock; never returns.
void myClock(int startMinute);

// Starts the one clock thread of the process with this start minute, or, when
// it already runs, hands the start minute over to it. Returns once the clock
// has taken it over, so stamps taken next already see the new minute.
void startClock(int startMinute);

// Hands a start minute to a running clock loop and waits until it is applied.
void restartClock(int startMinute);

// One reading of the calendar: the day, hour and minute of one moment. An
// operation takes one and stamps everything it writes from it, so a receipt
// and its log entry never straddle a tick.
struct CalendarReading {
    int32_t day;
    int32_t hour;
    int32_t min;
    bool operator==(const CalendarReading&) const = default;
};

// The calendar as the clock last published it (never a day of one tick with
// the minute of another).
CalendarReading readCalendar();

// ==== Day changes ====

// The day that ended at the first midnight not yet taken up, taken up with
// this call; nullopt when no midnight has passed since. The simulated
// calendar's clock thread raises daychange; under the real calendar the
// console thread sees local midnight pass by the date it last saw (a clock
// set back moves that date back and ends no day). Console thread only.
std::optional<DateStamp> takeDayChange();

// Under the real calendar: today is the day whose end the next takeDayChange
// reports, so a midnight that passes at the first power-on prompt still ends
// the day the program started on.
void watchDayChangesFromToday();

}  // namespace pos

/*
 * Turns calendar readings and local times into the stamps of the records, and such texts back into
 * numbers. Going out, a DateStamp passes through texts() to StampTexts, which joins the parts.
 * Coming back, readDateStamp and readReceiptNumber cut a word into StampTexts, and readStampTexts
 * judges the parts. The chosen calendar and the real clock are process-wide atomics; calendarNow
 * and today consult them on each call, so a change shows from the next stamp on.
 */
#include "datestamp.h"

#include <algorithm>
#include <atomic>

#include "clock.h"
#include "numbers.h"

namespace pos {
namespace {

// The simulated calendar's year: the stamps write it whatever `year` holds.
constexpr int32_t kCalendarYear = 2017;
// Its only month, as a receipt number begins with it.
constexpr std::string_view kSimulatedYearMonth = "201709";

std::atomic<Calendar> calendar{Calendar::simulated};
std::atomic<RealClock> realClock{nullptr};

// The value of a part written by makesnum2, when `text` is exactly what it
// writes for a value from `least` to `most`.
std::optional<int32_t> partOf(std::string_view text, int32_t least, int32_t most) {
    if (!isDigits(text)) return std::nullopt;
    const std::optional<int32_t> value = parseInt32(text);
    // Writing the value again and comparing refuses other spellings of the same number: "5" and
    // "032" both parse, but makesnum2 gives "05" and "32".
    if (!value || *value < least || *value > most || makesnum2(*value) != text) return std::nullopt;
    return value;
}

}  // namespace

std::string makesnum2(int32_t n) {
    if (n <= 9) return "0" + std::to_string(n);
    return std::to_string(n);
}

std::string StampTexts::date() const { return year + month + day; }

std::string StampTexts::receiptNumber() const { return date() + hour + minute + second; }

std::string StampTexts::dottedDate() const { return year + "." + month + "." + day; }

std::string StampTexts::dottedMinute() const { return dottedDate() + "." + hour + "." + minute; }

std::string StampTexts::dottedTime() const { return second.empty() ? dottedMinute() : dottedMinute() + "." + second; }

StampTexts DateStamp::texts() const {
    // A negative second must become an empty text here, since makesnum2(-1) would give "0-1".
    return {std::to_string(year), makesnum2(month),  makesnum2(day),
            makesnum2(hour),      makesnum2(minute), second < 0 ? std::string() : makesnum2(second)};
}

std::string DateStamp::date() const { return texts().date(); }

std::string DateStamp::receiptNumber() const { return texts().receiptNumber(); }

// The second falls back to -1, so the result compares equal to what readDateStamp returns for the
// same day.
DateStamp DateStamp::dayStamp() const { return {year, month, day, 0, 0}; }

// The month comes from `mon` at the time of the call, not from the reading; the second stays -1.
DateStamp stampAt(const CalendarReading& at) { return {kCalendarYear, mon.load(), at.day, at.hour, at.min}; }

void useCalendar(Calendar which) { calendar.store(which); }

Calendar calendarInUse() { return calendar.load(); }

void setRealClock(RealClock clock) { realClock.store(clock); }

std::time_t realTimeNow() {
    // Loaded once, so the null test and the call use the same pointer even if setRealClock runs in
    // between.
    const RealClock clock = realClock.load();
    return clock != nullptr ? clock() : std::time(nullptr);
}

DateStamp localStamp(std::time_t t) {
    std::tm local{};
    // An instant that localtime_r cannot convert gives the start of 1970 instead of a half-filled
    // stamp.
    if (localtime_r(&t, &local) == nullptr) return {1970, 1, 1, 0, 0, 0};
    // A leap second counts as the 59th, as the clock thread counts it.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
            local.tm_hour,        local.tm_min,     std::min(local.tm_sec, 59)};
}

bool isCalendarDate(const DateStamp& at) {
    // The month has to be checked first, because it indexes kDays below.
    if (at.month < 1 || at.month > 12 || at.day < 1) return false;
    static constexpr int32_t kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (at.year % 4 == 0 && at.year % 100 != 0) || at.year % 400 == 0;
    return at.day <= kDays[at.month - 1] + (at.month == 2 && leap ? 1 : 0);
}

bool isDayOfEitherCalendar(const DateStamp& at) {
    return isCalendarDate(at) || (at.year == kCalendarYear && at.month == mon.load() && at.day >= 1);
}

DateStamp calendarNow() {
    if (onRealTime()) return localStamp(realTimeNow());
    return stampAt(readCalendar());
}

DateStamp today() {
    if (onRealTime()) return calendarNow().dayStamp();
    return stampOfDay(day.load());
}

DateStamp stampOfDay(int32_t dayNumber) { return stampAt(CalendarReading{dayNumber, 0, 0}); }

std::optional<DateStamp> readStampTexts(const StampTexts& texts) {
    if (texts.year.size() != 4 || !isDigits(texts.year)) return std::nullopt;
    const std::optional<int32_t> month = partOf(texts.month, 1, 12);
    // The day has no upper limit of its own, as simulated days run past 31; only a stamp with a
    // second is held to the month's length, further down.
    const std::optional<int32_t> dayNumber = partOf(texts.day, 1, INT32_MAX);
    const std::optional<int32_t> hourNumber = partOf(texts.hour, 0, 23);
    const std::optional<int32_t> minute = partOf(texts.minute, 0, 59);
    if (!month || !dayNumber || !hourNumber || !minute) return std::nullopt;
    // The year can be dereferenced untested: it was found to be four digits above.
    DateStamp at{*parseInt32(texts.year), *month, *dayNumber, *hourNumber, *minute, -1};
    if (texts.second.empty()) return at;
    const std::optional<int32_t> second = partOf(texts.second, 0, 59);
    if (!second || !isCalendarDate(at)) return std::nullopt;
    at.second = *second;
    return at;
}

std::optional<DateStamp> readDateStamp(std::string_view word) {
    if (word.size() < 8) return std::nullopt;
    // Whatever follows the month is the day, so "201709100" gives day 100. The "00" texts satisfy
    // the hour and minute checks.
    return readStampTexts(
        {std::string(word.substr(0, 4)), std::string(word.substr(4, 2)), std::string(word.substr(6)), "00", "00"});
}

namespace {

// A receipt number of the real calendar: YYYYMMDDhhmmss.
std::optional<DateStamp> readToTheSecond(std::string_view word) {
    if (word.size() != 14) return std::nullopt;
    return readStampTexts({std::string(word.substr(0, 4)), std::string(word.substr(4, 2)),
                           std::string(word.substr(6, 2)), std::string(word.substr(8, 2)),
                           std::string(word.substr(10, 2)), std::string(word.substr(12, 2))});
}

}  // namespace

std::optional<DateStamp> readReceiptNumber(std::string_view word) {
    if (word.size() < 12) return std::nullopt;
    if (word.size() == 14 && !word.starts_with(kSimulatedYearMonth)) return readToTheSecond(word);
    // Hour and minute are counted from the end because the day's width varies: in "2017091001206"
    // hourAt is 9, leaving day "100", hour "12" and minute "06".
    const std::size_t hourAt = word.size() - 4;
    const std::optional<DateStamp> simulated = readStampTexts(
        {std::string(word.substr(0, 4)), std::string(word.substr(4, 2)), std::string(word.substr(6, hourAt - 6)),
         std::string(word.substr(hourAt, 2)), std::string(word.substr(hourAt + 2))});
    // "20170927235959" first splits into day 2723 and hour 59, which is refused, and is then read
    // as 27 September, 23:59:59. Words of other lengths get nullopt from readToTheSecond.
    return simulated ? simulated : readToTheSecond(word);
}

std::string makeY() { return std::to_string(kCalendarYear); }

std::string makeM() { return makesnum2(mon.load()); }

std::string makeCalendar(const CalendarReading& at) { return stampAt(at).date(); }

std::string makeDate(const CalendarReading& at) { return stampAt(at).receiptNumber(); }

// Takes readCalendar's reading whichever calendar is in use, as makeDate() below does;
// calendarNow() is the one that follows useCalendar.
std::string makeCalendar() { return makeCalendar(readCalendar()); }

void makeCalendar2(std::string& text) { text = makeCalendar(); }

std::string makeDate() { return makeDate(readCalendar()); }

}  // namespace pos

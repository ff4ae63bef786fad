#include "datestamp.h"

#include "clock.h"
#include "numbers.h"

namespace pos {
namespace {

// The simulated calendar's year: the stamps write it whatever `year` holds.
constexpr int32_t kCalendarYear = 2017;

// The value of a part written by makesnum2, when `text` is exactly what it
// writes for a value from `least` to `most`.
std::optional<int32_t> partOf(std::string_view text, int32_t least, int32_t most) {
    if (!isDigits(text)) return std::nullopt;
    const std::optional<int32_t> value = parseInt32(text);
    if (!value || *value < least || *value > most || makesnum2(*value) != text) return std::nullopt;
    return value;
}

}  // namespace

std::string makesnum2(int32_t n) {
    if (n <= 9) return "0" + std::to_string(n);
    return std::to_string(n);
}

std::string StampTexts::date() const { return year + month + day; }

std::string StampTexts::receiptNumber() const { return date() + hour + minute; }

std::string StampTexts::dottedDate() const { return year + "." + month + "." + day; }

std::string StampTexts::dottedMinute() const { return dottedDate() + "." + hour + "." + minute; }

StampTexts DateStamp::texts() const {
    return {std::to_string(year), makesnum2(month), makesnum2(day), makesnum2(hour), makesnum2(minute)};
}

std::string DateStamp::date() const { return texts().date(); }

std::string DateStamp::receiptNumber() const { return texts().receiptNumber(); }

DateStamp DateStamp::dayStamp() const { return {year, month, day, 0, 0}; }

DateStamp stampAt(const CalendarReading& at) { return {kCalendarYear, mon.load(), at.day, at.hour, at.min}; }

DateStamp stampOfDay(int32_t dayNumber) { return stampAt(CalendarReading{dayNumber, 0, 0}); }

std::optional<DateStamp> readStampTexts(const StampTexts& texts) {
    if (texts.year.size() != 4 || !isDigits(texts.year)) return std::nullopt;
    const std::optional<int32_t> month = partOf(texts.month, 1, 12);
    const std::optional<int32_t> dayNumber = partOf(texts.day, 1, INT32_MAX);
    const std::optional<int32_t> hourNumber = partOf(texts.hour, 0, 23);
    const std::optional<int32_t> minute = partOf(texts.minute, 0, 59);
    if (!month || !dayNumber || !hourNumber || !minute) return std::nullopt;
    return DateStamp{*parseInt32(texts.year), *month, *dayNumber, *hourNumber, *minute};
}

std::optional<DateStamp> readDateStamp(std::string_view word) {
    if (word.size() < 8) return std::nullopt;
    return readStampTexts(
        {std::string(word.substr(0, 4)), std::string(word.substr(4, 2)), std::string(word.substr(6)), "00", "00"});
}

std::optional<DateStamp> readReceiptNumber(std::string_view word) {
    if (word.size() < 12) return std::nullopt;
    const std::size_t hourAt = word.size() - 4;
    return readStampTexts({std::string(word.substr(0, 4)), std::string(word.substr(4, 2)),
                           std::string(word.substr(6, hourAt - 6)), std::string(word.substr(hourAt, 2)),
                           std::string(word.substr(hourAt + 2))});
}

std::string makeY() { return std::to_string(kCalendarYear); }

std::string makeM() { return makesnum2(mon.load()); }

std::string makeCalendar(const CalendarReading& at) { return stampAt(at).date(); }

std::string makeDate(const CalendarReading& at) { return stampAt(at).receiptNumber(); }

std::string makeCalendar() { return makeCalendar(readCalendar()); }

void makeCalendar2(std::string& text) { text = makeCalendar(); }

std::string makeDate() { return makeDate(readCalendar()); }

}  // namespace pos

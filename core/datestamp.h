// The stamps the shop's records carry, made and read back in one place: the
// date stamp of a day (YYYYMMDD, in record names), the receipt number of a
// minute (YYYYMMDDhhmm) and the dotted dates of record headers
// ("2017.09.27", "2017.09.27.00.10").
//
// Every part but the year is written as makesnum2 writes a number, at least
// two digits: the day grows without bound, so from day 100 on a stamp is one
// digit longer ("201709100", "2017091001206"). A stamp is read back by the
// same rule, and stamps are ordered by their numbers, not as texts.
//
// Two calendars make them. The simulated one (clock.h) starts on 27 September
// 2017 at every start, runs 360 times faster than real time and never leaves
// that month. The real one (posterm --real-time) is the machine's local date
// and time: its stamps carry real years and months, and its receipt numbers
// and record headers carry the second too ("20250131235959",
// "2025.01.31.23.59.59"), since two sales within one real minute are common
// and no receipt may replace another.
#pragma once

#include <compare>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace pos {

struct CalendarReading;

// A number as text, at least two digits: "00", "07", "27", "100".
std::string makesnum2(int32_t n);

// A stamp's parts as texts, put together as they are given. A refund names
// its records after the receipt's own tokens, so a day token "7" gives the
// date stamp "2017097", never "20170907". The second is empty in a stamp of a
// minute (every stamp of the simulated calendar).
struct StampTexts {
    std::string year;
    std::string month;
    std::string day;
    std::string hour;
    std::string minute;
    std::string second = "";

    std::string date() const;           // year, month, day: "20170927"
    std::string receiptNumber() const;  // and hour, minute (and second): "201709270010"
    std::string dottedDate() const;     // "2017.09.27"
    std::string dottedMinute() const;   // "2017.09.27.00.10"
    // The receipts' and logs' headers: the dotted minute, and ".ss" after it
    // when the stamp has a second ("2025.01.31.23.59.59").
    std::string dottedTime() const;
};

// One minute of the calendar, or one second of the real calendar. A date
// stamp is its day at 00:00.
struct DateStamp {
    int32_t year = 0;
    int32_t month = 0;
    int32_t day = 0;
    int32_t hour = 0;
    int32_t minute = 0;
    int32_t second = -1;  // -1: a stamp of a minute

    // Year, month, day, hour, minute, second, in that order: day 100 after
    // day 99, and a minute before its seconds.
    auto operator<=>(const DateStamp&) const = default;

    // The parts as the records write them: the year's digits, the others
    // through makesnum2 (no second text for a stamp of a minute).
    StampTexts texts() const;
    std::string date() const;           // the date stamp, "20170927", "201709100"
    std::string receiptNumber() const;  // "201709270010", or to the second "20250131235959"
    // The same day at 00:00: what a date stamp of this minute reads back as.
    DateStamp dayStamp() const;
};

// ==== Which calendar ====

enum class Calendar {
    simulated,  // 27 September 2017 on, 360 times real speed (clock.h)
    real,       // the machine's local date and time (its TZ rules), to the second
};

// The calendar every stamp of this process comes from; set once at start-up,
// before the first stamp (the simulated one until then).
void useCalendar(Calendar calendar);
Calendar calendarInUse();
inline bool onRealTime() { return calendarInUse() == Calendar::real; }

// The real calendar's clock: std::time, or a test's own (nullptr puts
// std::time back).
using RealClock = std::time_t (*)();
void setRealClock(RealClock clock);
std::time_t realTimeNow();

// The local date and time of the instant `t`, to the second. An instant in
// the hour repeated at the end of summer time reads as its local time, so
// two instants an hour apart can give one stamp.
DateStamp localStamp(std::time_t t);

// Whether year, month and day name a day of the real calendar (30 April,
// 29 February of a leap year), whatever the hour.
bool isCalendarDate(const DateStamp& at);

// Whether either calendar reaches the day of `at`: a day of the real
// calendar, or any day of the simulated calendar's month (its day grows
// without bound).
bool isDayOfEitherCalendar(const DateStamp& at);

// The calendar in use now: the simulated calendar's reading, or the local
// time to the second.
DateStamp calendarNow();

// The day the calendar in use is on now, at 00:00.
DateStamp today();

// The stamp of one calendar reading, in the calendar's year and month (the
// simulated calendar's are 2017 and `mon`).
DateStamp stampAt(const CalendarReading& at);

// The stamp of 00:00 of `day` in the calendar's year and month.
DateStamp stampOfDay(int32_t day);

// Reads the parts a stamp was written with, as the records hold them: a year
// of four digits, a month of 01 to 12, a day from 01 on, an hour of 00 to 23
// and a minute of 00 to 59, each but the year exactly as makesnum2 writes it
// ("05", "32", "100"; never "5" or "032"); a second, when there is one, of
// 00 to 59 in a day of the real calendar. nullopt for anything else.
std::optional<DateStamp> readStampTexts(const StampTexts& texts);

// A date stamp (year, month, day run together) read back; nullopt for any
// word the calendar does not write.
std::optional<DateStamp> readDateStamp(std::string_view word);

// A receipt number (a date stamp, then the hour and minute, and under the
// real calendar the second) read back; nullopt for any word neither calendar
// writes. Fourteen digits can be either: the simulated calendar's from day
// 1000 on ("20170910001030", day 1000) or the real one's. Since the
// simulated calendar never leaves September 2017, fourteen digits of
// another month are the real calendar's; those of September 2017 are read
// as the simulated calendar's when they can be.
std::optional<DateStamp> readReceiptNumber(std::string_view word);

// ==== The stamps of the calendar now ====
// Each returns a new text.
std::string makeY();                                  // always "2017"
std::string makeM();                                  // makesnum2(mon)
std::string makeCalendar();                           // the date stamp, e.g. "20170927"
void makeCalendar2(std::string& text);                // the same stamp, into the caller's text
std::string makeDate();                               // the receipt number YYYYMMDDhhmm
std::string makeCalendar(const CalendarReading& at);  // the same stamps of one reading
std::string makeDate(const CalendarReading& at);

}  // namespace pos

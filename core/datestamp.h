// The stamps the shop's records carry, made and read back in one place: the
// date stamp of a day (YYYYMMDD, in record names), the receipt number of a
// minute (YYYYMMDDhhmm) and the dotted dates of record headers
// ("2017.09.27", "2017.09.27.00.10").
//
// Every part but the year is written as makesnum2 writes a number, at least
// two digits: the day grows without bound, so from day 100 on a stamp is one
// digit longer ("201709100", "2017091001206"). A stamp is read back by the
// same rule, and stamps are ordered by their numbers, not as texts.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pos {

struct CalendarReading;

// A number as text, at least two digits: "00", "07", "27", "100".
std::string makesnum2(int32_t n);

// A stamp's five parts as texts, put together as they are given. A refund
// names its records after the receipt's own tokens, so a day token "7" gives
// the date stamp "2017097", never "20170907".
struct StampTexts {
    std::string year;
    std::string month;
    std::string day;
    std::string hour;
    std::string minute;

    std::string date() const;           // year, month, day: "20170927"
    std::string receiptNumber() const;  // and hour, minute: "201709270010"
    std::string dottedDate() const;     // "2017.09.27"
    std::string dottedMinute() const;   // "2017.09.27.00.10"
};

// One minute of the calendar. A date stamp is its day at 00:00.
struct DateStamp {
    int32_t year = 0;
    int32_t month = 0;
    int32_t day = 0;
    int32_t hour = 0;
    int32_t minute = 0;

    // Year, month, day, hour, minute, in that order: day 100 after day 99.
    auto operator<=>(const DateStamp&) const = default;

    // The parts as the records write them: the year's digits, the others
    // through makesnum2.
    StampTexts texts() const;
    std::string date() const;           // the date stamp, "20170927", "201709100"
    std::string receiptNumber() const;  // the receipt number, "201709270010"
    // The same day at 00:00: what a date stamp of this minute reads back as.
    DateStamp dayStamp() const;
};

// The stamp of one calendar reading, in the calendar's year and month (the
// simulated calendar's are 2017 and `mon`).
DateStamp stampAt(const CalendarReading& at);

// The stamp of 00:00 of `day` in the calendar's year and month.
DateStamp stampOfDay(int32_t day);

// Reads the parts a stamp was written with, as the records hold them: a year
// of four digits, a month of 01 to 12, a day from 01 on, an hour of 00 to 23
// and a minute of 00 to 59, each but the year exactly as makesnum2 writes it
// ("05", "32", "100"; never "5" or "032"). nullopt for anything else.
std::optional<DateStamp> readStampTexts(const StampTexts& texts);

// A date stamp (year, month, day run together) read back; nullopt for any
// word the calendar does not write.
std::optional<DateStamp> readDateStamp(std::string_view word);

// A receipt number (a date stamp, then the hour and minute) read back;
// nullopt for any word the calendar does not write.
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

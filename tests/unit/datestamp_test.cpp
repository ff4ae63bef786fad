// The date stamps made from one calendar reading and read back: every width
// of day the calendar reaches, the words the calendar never writes, and the
// order of days by their numbers.
#include "datestamp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "clock.h"
#include "shop_fixture.h"

namespace {

// ==== Made and read back ====

struct ReadingStampCase {
    const char* name;
    // Day, hour and minute. Year and month are not part of a reading; the test expects September
    // 2017 for each of them.
    pos::CalendarReading at;
    const char* date;           // the date stamp
    const char* receiptNumber;  // the receipt number
    const char* dottedDate;     // the record headers' forms
    const char* dottedMinute;
};

void PrintTo(const ReadingStampCase& c, std::ostream* os) { *os << c.name; }

class StampOfAReading : public testing::TestWithParam<ReadingStampCase> {};

TEST_P(StampOfAReading, IsMadeAndReadBack) {
    const ReadingStampCase& c = GetParam();
    // Sets the calendar to the same reading, which the calls to makeCalendar() and makeDate()
    // without an argument depend on further down.
    const postest::CalendarAt calendar(c.at.day, c.at.hour, c.at.min);
    const pos::DateStamp stamp = pos::stampAt(c.at);
    // The day goes into the stamp as it is: day 32 stays day 32 of September and does not roll
    // over into October.
    EXPECT_EQ(stamp, (pos::DateStamp{2017, 9, c.at.day, c.at.hour, c.at.min}));
    EXPECT_EQ(stamp.date(), c.date);
    EXPECT_EQ(stamp.receiptNumber(), c.receiptNumber);
    EXPECT_EQ(stamp.texts().dottedMinute(), c.dottedMinute);
    EXPECT_EQ(stamp.texts().dottedDate(), c.dottedDate);
    // The calendar's own stamps are the same texts.
    EXPECT_EQ(pos::makeCalendar(c.at), c.date);
    EXPECT_EQ(pos::makeDate(c.at), c.receiptNumber);
    EXPECT_EQ(pos::makeCalendar(), c.date);
    EXPECT_EQ(pos::makeDate(), c.receiptNumber);
    EXPECT_EQ(pos::stampOfDay(c.at.day).date(), c.date);
    // Read back: the date stamp gives the day at 00:00, the receipt number the minute.
    EXPECT_EQ(pos::readDateStamp(c.date), stamp.dayStamp());
    EXPECT_EQ(pos::readReceiptNumber(c.receiptNumber), stamp);
    // The separate texts carry the hour and minute as well, so nothing is lost on this way back.
    EXPECT_EQ(pos::readStampTexts(stamp.texts()), stamp);
}

// A day is written with at least two digits and grows as needed, so the length of a stamp varies.
// Day 100 at 12:06 is 201709, 100 and 1206, which makes the 13 digits 2017091001206; the first six
// and the last four are fixed and the day is what lies between. Day 1000 reaches 14 digits, the
// length of a real calendar's number with seconds, and must still be read as day 1000.
INSTANTIATE_TEST_SUITE_P(
    Days, StampOfAReading,
    testing::ValuesIn(std::vector<ReadingStampCase>{
        {"Day05", {5, 23, 54}, "20170905", "201709052354", "2017.09.05", "2017.09.05.23.54"},
        {"Day27", {27, 0, 10}, "20170927", "201709270010", "2017.09.27", "2017.09.27.00.10"},
        {"Day31", {31, 9, 6}, "20170931", "201709310906", "2017.09.31", "2017.09.31.09.06"},
        {"Day32", {32, 1, 0}, "20170932", "201709320100", "2017.09.32", "2017.09.32.01.00"},
        {"Day99", {99, 23, 54}, "20170999", "201709992354", "2017.09.99", "2017.09.99.23.54"},
        {"Day100", {100, 12, 6}, "201709100", "2017091001206", "2017.09.100", "2017.09.100.12.06"},
        {"Day999", {999, 0, 0}, "201709999", "2017099990000", "2017.09.999", "2017.09.999.00.00"},
        {"Day1000", {1000, 10, 30}, "2017091000", "20170910001030", "2017.09.1000", "2017.09.1000.10.30"},
    }),
    testcommon::CaseName());

// ==== Words that are no stamp ====

struct NotAStampCase {
    const char* name;
    const char* word;
};

// The word is printed in quotes so that an empty word or a blank at its end can be seen in the
// test's output.
void PrintTo(const NotAStampCase& c, std::ostream* os) { *os << c.name << " \"" << c.word << "\""; }

class NotADateStamp : public testing::TestWithParam<NotAStampCase> {};

TEST_P(NotADateStamp, IsRefused) {
    EXPECT_EQ(pos::readDateStamp(GetParam().word), std::nullopt);
    // Nor is it a receipt number's day.
    EXPECT_EQ(pos::readReceiptNumber(std::string(GetParam().word) + "0010"), std::nullopt);
}

// A day is accepted in the one form in which it is written: 201709032 is refused because day 32
// has no leading zero, and 2017097 because day 7 is written 07. The last row has the day
// 2147483648, one more than a 32-bit signed integer holds, so it has to be refused rather than
// wrap around.
INSTANTIATE_TEST_SUITE_P(Words, NotADateStamp,
                         testing::ValuesIn(std::vector<NotAStampCase>{
                             {"Empty", ""},
                             {"YearAndMonthAlone", "201709"},
                             {"ADayOfOneDigit", "2017097"},
                             {"ADayWithALeadingZero", "201709032"},
                             {"ADayOfTwoZeros", "20170900"},
                             {"ADashedDate", "2017-09-27"},
                             {"AMonthOf13", "20171327"},
                             {"AMonthOf00", "20170027"},
                             {"AMonthOfOneDigit", "2017927"},
                             {"ALetterInTheDay", "2017092x"},
                             {"ALetterInTheYear", "2O170927"},
                             {"ASignedDay", "201709+27"},
                             {"ABlankAtTheEnd", "20170927 "},
                             {"ADayBeyondTheCalendar", "2017092147483648"},
                         }),
                         testcommon::CaseName());

// Apart from the date stamp cases, because a word here may be a good date stamp, such as 20170927,
// and still be no receipt number.
class NotAReceiptNumber : public testing::TestWithParam<NotAStampCase> {};

TEST_P(NotAReceiptNumber, IsRefused) { EXPECT_EQ(pos::readReceiptNumber(GetParam().word), std::nullopt); }

// The last four digits are the time. 20170927001 therefore splits into 2017092 and 7001, which
// leaves a day of one digit. Hours run to 23 and minutes to 59.
INSTANTIATE_TEST_SUITE_P(Words, NotAReceiptNumber,
                         testing::ValuesIn(std::vector<NotAStampCase>{
                             {"ADateStampAlone", "20170927"},
                             {"AMinuteShort", "20170927001"},
                             {"Hour24", "201709272400"},
                             {"Minute60", "201709270060"},
                             {"ADayOfOneDigit", "20170970010"},
                             {"ALetterInTheMinute", "20170927001x"},
                             {"DottedAsAHeader", "2017.09.27.00.10"},
                         }),
                         testcommon::CaseName());

// ==== A receipt's own tokens ====

// A refund names its records after the receipt's tokens as they are; such
// texts need not be a stamp the calendar writes.
TEST(StampTexts, ArePutTogetherAsGiven) {
    // Year, month, day, hour and minute as texts, with the last three not padded. They are joined
    // without padding or checking, so the receipt number is 201709 followed by 7, 1 and 5.
    const pos::StampTexts tokens{"2017", "09", "7", "1", "5"};
    EXPECT_EQ(tokens.date(), "2017097");
    EXPECT_EQ(tokens.receiptNumber(), "201709715");
    EXPECT_EQ(tokens.dottedDate(), "2017.09.7");
    EXPECT_EQ(tokens.dottedMinute(), "2017.09.7.1.5");
    // Joining accepts such texts, reading does not: a day, hour or minute of one digit gives no
    // stamp. Code that reads tokens has to be ready for nullopt.
    EXPECT_EQ(pos::readStampTexts(tokens), std::nullopt);
}

// ==== The real calendar ====

struct LocalStampCase {
    const char* name;
    // Seconds since 1970 in UTC; the zone in tz turns them into the expected local texts.
    std::time_t at;
    const char* tz;
    const char* date;
    const char* receiptNumber;
    const char* dottedTime;
};

void PrintTo(const LocalStampCase& c, std::ostream* os) { *os << c.name; }

class StampOfAnInstant : public testing::TestWithParam<LocalStampCase> {};

// The local date and time to the second, made and read back; the real
// calendar's stamps are what the records use once --real-time is on.
TEST_P(StampOfAnInstant, IsItsLocalTimeToTheSecond) {
    const LocalStampCase& c = GetParam();
    // Has to be in place before localStamp(), which is given the instant but no zone, while the
    // expected texts depend on the zone.
    const postest::RealCalendarAt calendar(c.at, c.tz);
    const pos::DateStamp stamp = pos::localStamp(c.at);
    EXPECT_EQ(stamp.date(), c.date);
    EXPECT_EQ(stamp.receiptNumber(), c.receiptNumber);
    EXPECT_EQ(stamp.texts().dottedTime(), c.dottedTime);
    // The calendar stands at the same instant, so its present reading equals the stamp made
    // directly, and today() is that stamp with its time removed.
    EXPECT_EQ(pos::calendarNow(), stamp);
    EXPECT_EQ(pos::today(), stamp.dayStamp());
    EXPECT_EQ(pos::readDateStamp(c.date), stamp.dayStamp());
    EXPECT_EQ(pos::readReceiptNumber(c.receiptNumber), stamp);
    EXPECT_EQ(pos::readStampTexts(stamp.texts()), stamp);
}

// 1706745599 is 23:59:59 on 31 January in UTC and 00:59:59 on 1 February in Berlin. The two
// instants of the repeated hour lie 3600 seconds apart and give the same receipt number, so the
// number alone does not tell them apart. Read as a simulated number, 20170915235959 would be day
// 1523 at 59:59; there is no hour 59, so it is read as 15 September at 23:59:59.
INSTANTIATE_TEST_SUITE_P(
    Instants, StampOfAnInstant,
    testing::ValuesIn(std::vector<LocalStampCase>{
        {"EndOfJanuary", 1706745599, "UTC", "20240131", "20240131235959", "2024.01.31.23.59.59"},
        {"FirstSecondOfFebruary", 1706745601, "UTC", "20240201", "20240201000001", "2024.02.01.00.00.01"},
        {"EndOfFebruaryInALeapYear", 1709251199, "UTC", "20240229", "20240229235959", "2024.02.29.23.59.59"},
        {"EndOfFebruaryInACommonYear", 1677628799, "UTC", "20230228", "20230228235959", "2023.02.28.23.59.59"},
        {"EndOfAYear", 1735689599, "UTC", "20241231", "20241231235959", "2024.12.31.23.59.59"},
        {"FirstSecondOfAYear", 1735689600, "UTC", "20250101", "20250101000000", "2025.01.01.00.00.00"},
        // The machine's zone decides: the same instant an hour later in Berlin's winter.
        {"BerlinInWinter", 1706745599, "Europe/Berlin", "20240201", "20240201005959", "2024.02.01.00.59.59"},
        // The hour repeated at the end of summer time: two instants, one local time.
        {"RepeatedHourFirstTime", 1729989000, "Europe/Berlin", "20241027", "20241027023000", "2024.10.27.02.30.00"},
        {"RepeatedHourSecondTime", 1729992600, "Europe/Berlin", "20241027", "20241027023000", "2024.10.27.02.30.00"},
        // In September 2017 the real calendar's number can be read as the
        // simulated one's only when that would be an hour and minute too.
        {"September2017ThatReadsAsNoSimulatedMinute", 1505519999, "UTC", "20170915", "20170915235959",
         "2017.09.15.23.59.59"},
    }),
    testcommon::CaseName());

struct CalendarDateCase {
    const char* name;
    // The rows give year, month and day and leave the time at its defaults, as the question is
    // about the day alone.
    pos::DateStamp at;
    bool isDate;
};

void PrintTo(const CalendarDateCase& c, std::ostream* os) { *os << c.name; }

class CalendarDate : public testing::TestWithParam<CalendarDateCase> {};

TEST_P(CalendarDate, IsADayOfTheRealCalendar) { EXPECT_EQ(pos::isCalendarDate(GetParam().at), GetParam().isDate); }

// The Gregorian leap year rule applies: 1900 can be divided by 100 but not by 400 and has no 29
// February, while 2000 has one. Day 32 of September 2017 is a good date stamp and still no
// calendar date, so the two checks cannot stand in for each other.
INSTANTIATE_TEST_SUITE_P(Days, CalendarDate,
                         testing::ValuesIn(std::vector<CalendarDateCase>{
                             {"January31", {2025, 1, 31}, true},
                             {"January32", {2025, 1, 32}, false},
                             {"April30", {2025, 4, 30}, true},
                             {"April31", {2025, 4, 31}, false},
                             {"February29OfALeapYear", {2024, 2, 29}, true},
                             {"February29OfACommonYear", {2023, 2, 29}, false},
                             {"February29Of1900", {1900, 2, 29}, false},
                             {"February29Of2000", {2000, 2, 29}, true},
                             {"Day0", {2025, 3, 0}, false},
                             {"Month13", {2025, 13, 1}, false},
                             {"SimulatedDay32", {2017, 9, 32}, false},
                         }),
                         testcommon::CaseName());

class NotASecondsReceiptNumber : public testing::TestWithParam<NotAStampCase> {};

TEST_P(NotASecondsReceiptNumber, IsRefused) { EXPECT_EQ(pos::readReceiptNumber(GetParam().word), std::nullopt); }

// These words must not slip through as a simulated number with a long day. 20250230120000 could be
// split into 202502, day 3012 and 00:00, but outside September 2017 the 14 digits are a date with
// seconds, and there is no 30 February. A second, like a minute, runs to 59.
INSTANTIATE_TEST_SUITE_P(Words, NotASecondsReceiptNumber,
                         testing::ValuesIn(std::vector<NotAStampCase>{
                             {"Second60", "20250131235960"},
                             {"February30", "20250230120000"},
                             {"April31", "20250431120000"},
                             {"Hour24", "20250131240000"},
                             {"ALetterInTheSecond", "2025013123595x"},
                             {"FifteenDigits", "202501312359590"},
                             {"ThirteenDigits", "2025013123595"},
                         }),
                         testcommon::CaseName());

// Both calendars' receipt numbers are read: the simulated one's day 1000
// stays day 1000, and the real one's seconds are seconds.
TEST(ReceiptNumberOfEitherCalendar, IsReadAsTheCalendarThatWritesIt) {
    // These digits would also fit 10 September at 00:10:30. Where both readings are possible in
    // September 2017, the simulated one wins.
    EXPECT_EQ(pos::readReceiptNumber("20170910001030"), (pos::DateStamp{2017, 9, 1000, 10, 30}));
    // The simulated reading would be day 1023 at 59:59, which is no time, so the digits are taken
    // as day 10 with seconds.
    EXPECT_EQ(pos::readReceiptNumber("20170910235959"), (pos::DateStamp{2017, 9, 10, 23, 59, 59}));
    // Here the split into day 3112 at 00:00 would give a valid time, but the month is not
    // September 2017, so the number is read with seconds.
    EXPECT_EQ(pos::readReceiptNumber("20250131120000"), (pos::DateStamp{2025, 1, 31, 12, 0, 0}));
    EXPECT_EQ(pos::readReceiptNumber("201709270010"), (pos::DateStamp{2017, 9, 27, 0, 10}));
    // A minute comes before its seconds, and they before the next minute.
    EXPECT_LT(pos::readReceiptNumber("202501312359"), pos::readReceiptNumber("20250131235900"));
    EXPECT_LT(pos::readReceiptNumber("20250131235959"), pos::readReceiptNumber("20250201000000"));
}

TEST(StampTexts, CarryTheSecondOnlyWhenGivenOne) {
    // The sixth text, the second, is left out here. dottedTime() then ends with the minute and the
    // receipt number has 12 digits instead of 14.
    const pos::StampTexts minute{"2025", "01", "31", "23", "59"};
    EXPECT_EQ(minute.dottedTime(), "2025.01.31.23.59");
    EXPECT_EQ(minute.receiptNumber(), "202501312359");
    const pos::StampTexts second{"2025", "01", "31", "23", "59", "07"};
    EXPECT_EQ(second.dottedTime(), "2025.01.31.23.59.07");
    // The minute and date forms leave the second out even when there is one, so they are the same
    // for the whole minute or day.
    EXPECT_EQ(second.dottedMinute(), "2025.01.31.23.59");
    EXPECT_EQ(second.receiptNumber(), "20250131235907");
    EXPECT_EQ(second.date(), "20250131");
    EXPECT_EQ(pos::readStampTexts(second), (pos::DateStamp{2025, 1, 31, 23, 59, 7}));
    // With a second given, the day must exist in the real calendar, which 30 February does not.
    EXPECT_EQ(pos::readStampTexts({"2025", "02", "30", "23", "59", "07"}), std::nullopt);
    // A second has to be written with two digits, so "7" is refused where "07" above is read.
    EXPECT_EQ(pos::readStampTexts({"2025", "01", "31", "23", "59", "7"}), std::nullopt);
}

// ==== Order ====

// Days sort by their numbers: day 100's nine digits come after day 99's eight.
TEST(DateStampOrder, IsByTheDaysNumbers) {
    // Neither text order nor the size of the digits as one number would give this list. As text,
    // 2017091000 comes before 20170927, which puts day 1000 ahead of day 27; as numbers, 20171001
    // is smaller than 201709100, which puts October ahead of day 100.
    const std::vector<std::string> inOrder = {"20170905",  "20170927",  "20170932",   "20170999",
                                              "201709100", "201709999", "2017091000", "20171001"};
    std::vector<std::string> shuffled = {"201709100", "20171001",  "20170999", "2017091000",
                                         "20170905",  "201709999", "20170932", "20170927"};
    // The words are compared by the stamps read from them. An empty optional sorts before any
    // stamp, so a word that could not be read would move to the front.
    std::sort(shuffled.begin(), shuffled.end(),
              [](const std::string& a, const std::string& b) { return pos::readDateStamp(a) < pos::readDateStamp(b); });
    EXPECT_EQ(shuffled, inOrder);
    // Day 99 at 23:54 comes before day 100 at 00:00, although as text the 9 after 201709 would
    // sort behind the 1.
    EXPECT_LT(pos::readReceiptNumber("201709992354"), pos::readReceiptNumber("2017091000000"));
    EXPECT_LT(pos::readReceiptNumber("201709271359"), pos::readReceiptNumber("201709271400"));
}

}  // namespace

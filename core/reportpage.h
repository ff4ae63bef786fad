// The sales report drawn: one self-contained UTF-8 HTML page with inline SVG
// charts (no scripts), and the days table as CSV. Every text that comes from
// a record is converted from CP949 and escaped here.
#pragma once

#include <string>
#include <string_view>

#include "cp949.h"  // fromCp949, which the page converts every record text with
#include "report.h"

namespace pos {

// UTF-8 text made safe inside HTML text and attribute values.
std::string escapeHtml(std::string_view text);

// One CSV field by RFC 4180: quoted when it holds a comma, a quote or a line
// end (quotes doubled). A text that begins with =, +, -, @, a tab or a CR,
// which a spreadsheet would run as a formula, gets a leading ' first.
std::string csvField(std::string_view text);

// "1,234,567" for 1234567.
std::string groupedNumber(Sum value);

// "1234567" for 1234567: a sum's decimal digits, a minus sign before them
// when it is negative.
std::string decimalText(Sum value);

// What the page says about where and when it was made.
struct PageInfo {
    std::string shop;    // the shop folder as given (UTF-8 or bytes of the file system)
    std::string madeAt;  // e.g. "2026-12-24 21:30 UTC"
};

// The whole page.
std::string reportPage(const Report& report, const PageInfo& info);

// The days table as CSV (CR LF line ends): a header row, a row per day and a
// total row.
std::string daysCsv(const Report& report);

}  // namespace pos

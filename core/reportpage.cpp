/*
 * Turns a finished Report into one self-contained HTML page, or its day figures into CSV, without
 * reading a file or changing the report. The page is built front to back in a single string: each
 * section function takes it by reference and appends its own closed piece of markup, so the order
 * of the calls is the order on the page. Small helpers at the top convert, escape and format the
 * values, and the sections append what they return as it stands. Record bytes go through the
 * conversion from CP949 before they reach the page, which is declared as UTF-8.
 */
#include "reportpage.h"

#include <algorithm>
#include <cstdio>

#include "datestamp.h"
#include "linereader.h"

namespace pos {
namespace {

// Converts before it escapes, so the escaping sees UTF-8, where an ASCII byte such as an ampersand
// is never part of a longer character.
std::string text(std::string_view recordBytes) { return escapeHtml(fromCp949(recordBytes)); }

// "2017-09-27" for a date stamp ("2017-09-100" from day 100 on).
std::string dateText(const std::string& stamp) {
    // A stamp that readDateStamp does not accept is shown as it stands. The pos:: picks the
    // overload for a DateStamp declared in report.h, not this one for strings.
    const std::optional<DateStamp> at = readDateStamp(stamp);
    return at ? pos::dateText(*at) : stamp;
}

std::string num(Sum value) { return groupedNumber(value); }

// "1 file", "2 files".
std::string counted(Sum n, const std::string& one, const std::string& many = "") {
    // Anything but exactly 1 takes the plural, so 0 gives "0 files". Without a third argument the
    // plural is the singular plus "s"; "log entry" needs its own.
    return num(n) + " " + (n == 1 ? one : many.empty() ? one + "s" : many);
}

// The result is ready for the page: for a whole of 0, where no share exists, it is an HTML entity
// for a dash, so it must not be escaped again or used in the CSV. 1 of 3 gives "33.3 %".
std::string percent(Sum part, Sum whole) {
    if (whole == 0) return "&ndash;";
    char out[32];
    std::snprintf(out, sizeof out, "%.1f %%", 100.0 * static_cast<double>(part) / static_cast<double>(whole));
    return out;
}

// For the chart's widths and for the places of the numbers behind the bars: 373.333 becomes
// "373.3".
std::string fixed(double value) {
    char out[32];
    std::snprintf(out, sizeof out, "%.1f", value);
    return out;
}

// These words serve both the page and the CSV. The page inserts them unescaped, so they must stay
// free of HTML's special characters.
const char* settledMark(Settled settled) {
    switch (settled) {
        case Settled::agrees: return "agrees with the logs";
        case Settled::differs: return "sales after the last settlement";
        case Settled::never: return "not settled";
        case Settled::unreadable: return "could not be read";
        case Settled::unknown: return "not compared: a log could not be read";
    }
    return "";
}

// The Settlement cell: marked where the day's settlement is not what its
// logs say now.
std::string settledCell(Settled settled) {
    return std::string(settled == Settled::agrees ? "<td>" : "<td class=\"mark\">") + settledMark(settled) + "</td>";
}

// Copied unchanged into the page's style element, so the class names here must match those the
// sections write. The charts give their colours as literal fill values, so a change to the
// variables does not reach the bars. The raw string ends at the first closing parenthesis followed
// by a double quote.
constexpr std::string_view kStyle = R"(
:root { color-scheme: light; --ink: #1a1a1a; --muted: #4a4a4a; --rule: #c8c8c8; --sale: #1f4e8c; --refund: #b4461b; }
* { box-sizing: border-box; }
body { font: 15px/1.45 system-ui, "Noto Sans CJK KR", "Noto Sans KR", "NanumGothic", "Malgun Gothic", sans-serif; color: var(--ink); background: #fff; margin: 0 auto; padding: 1rem; max-width: 72rem; }
h1 { font-size: 1.6rem; margin: 0 0 .25rem; }
h2 { font-size: 1.2rem; margin: 2rem 0 .5rem; border-bottom: 2px solid var(--rule); padding-bottom: .2rem; }
h3 { font-size: 1rem; margin: 1rem 0 .4rem; }
p.meta, p.note { color: var(--muted); margin: .2rem 0; }
.scroll { overflow-x: auto; max-width: 100%; }
table { border-collapse: collapse; margin: .3rem 0; }
caption { text-align: left; caption-side: top; padding: .2rem 0; }
th, td { padding: .25rem .6rem; border-bottom: 1px solid var(--rule); text-align: left; vertical-align: top; }
th { background: #eef1f5; }
td.n, th.n { text-align: right; font-variant-numeric: tabular-nums; white-space: nowrap; }
tr.total td, tr.total th { font-weight: bold; border-top: 2px solid var(--ink); }
.mark { color: #8a1c00; font-weight: bold; }
.cols { display: flex; flex-wrap: wrap; gap: 0 2rem; }
figure { margin: .5rem 0 1rem; }
figure svg { width: 100%; height: auto; max-width: 60rem; display: block; }
figcaption { color: var(--muted); font-size: .9rem; }
ul.findings li { margin: .3rem 0; }
code { font-size: .9em; background: #f3f3f3; padding: 0 .2em; }
@media print {
  @page { size: A4; margin: 14mm; }
  body { max-width: none; padding: 0; font-size: 10pt; }
  .scroll { overflow: visible; }
  h2 { break-after: avoid; }
  figure, table, tr, li, .cols > div { break-inside: avoid; }
  th { background: #eef1f5 !important; print-color-adjust: exact; -webkit-print-color-adjust: exact; }
  svg { print-color-adjust: exact; -webkit-print-color-adjust: exact; }
}
)";

// ==== The charts ====

// Revenue and refunds per day: a pair of bars for each day, days down the
// chart, so a long period only makes it taller.
void revenueChart(std::string& out, const Report& report) {
    // The largest figure of either kind sets one scale for both bars, so they can be compared
    // across days. Starting from 1 keeps the division by top defined when each figure is 0.
    Sum top = 1;
    for (const DayFigures& d : report.days) top = std::max({top, d.revenue, d.refunded});
    // Units of the drawing: the longest bar ends at 110 + 560 = 670 of 800, which leaves 130 for
    // the number behind it. Three days give a height of 30 + 3 * 34 + 10 = 142.
    constexpr int kLabel = 110, kBars = 560, kRow = 34, kHead = 30;
    // In 64 bits: a chart is as tall as the days are many.
    const int64_t height = kHead + kRow * static_cast<int64_t>(report.days.size()) + 10;
    // The drawing has a viewBox but no fixed size, so the style sheet scales it to the page. Both
    // charts sit in one document, so the ids that label them need different prefixes.
    out += "<figure><svg viewBox=\"0 0 800 " + std::to_string(height) +
           "\" role=\"img\" aria-labelledby=\"rev-title rev-desc\" xmlns=\"http://www.w3.org/2000/svg\">"
           "<title id=\"rev-title\">Revenue and refunds per day</title><desc id=\"rev-desc\">";
    // The description repeats each day's figures in words for readers who cannot see the bars.
    for (const DayFigures& d : report.days) {
        out += dateText(d.date) + ": revenue " + num(d.revenue) + ", refunds " + num(d.refunded) + ". ";
    }
    out += "</desc>";
    out += "<g font-size=\"12\" fill=\"#1a1a1a\"><rect x=\"" + std::to_string(kLabel) +
           "\" y=\"6\" width=\"12\" height=\"12\" fill=\"#1f4e8c\"/><text x=\"" + std::to_string(kLabel + 18) +
           "\" y=\"16\">revenue</text><rect x=\"" + std::to_string(kLabel + 90) +
           "\" y=\"6\" width=\"12\" height=\"12\" fill=\"#b4461b\"/><text x=\"" + std::to_string(kLabel + 108) +
           "\" y=\"16\">refunds</text></g>";
    // The top edge of the current day's row; everything in the row is placed relative to it.
    int64_t y = kHead;
    for (const DayFigures& d : report.days) {
        // Nothing below 0 is drawn, since a negative width is an error in SVG; the number beside
        // the bar still shows the real value. With a top of 30000, a revenue of 20000 gets 560 *
        // 20000 / 30000 = 373.3 units.
        const auto width = [&](Sum v) {
            return v <= 0 ? 0.0 : static_cast<double>(kBars) * static_cast<double>(v) / static_cast<double>(top);
        };
        const double wr = width(d.revenue), wf = width(d.refunded);
        out += "<g font-size=\"12\"><text x=\"" + std::to_string(kLabel - 8) + "\" y=\"" + std::to_string(y + 17) +
               "\" text-anchor=\"end\" fill=\"#1a1a1a\">" + dateText(d.date) + "</text>";
        // Within the row the revenue bar covers y + 2 to y + 18 and the thinner refund bar y + 19
        // to y + 29, so the pair fits in the 34 units of kRow. A change to one offset has to keep
        // the others clear.
        out += "<rect x=\"" + std::to_string(kLabel) + "\" y=\"" + std::to_string(y + 2) + "\" width=\"" + fixed(wr) +
               "\" height=\"16\" fill=\"#1f4e8c\"><title>" + dateText(d.date) + " revenue " + num(d.revenue) +
               "</title></rect>";
        // The number starts 4 units behind its bar, so for a bar of width 0 it stands at 114, just
        // right of the label column.
        out += "<text x=\"" + fixed(kLabel + wr + 4) + "\" y=\"" + std::to_string(y + 15) + "\" fill=\"#1a1a1a\">" +
               num(d.revenue) + "</text>";
        out += "<rect x=\"" + std::to_string(kLabel) + "\" y=\"" + std::to_string(y + 19) + "\" width=\"" + fixed(wf) +
               "\" height=\"10\" fill=\"#b4461b\"><title>" + dateText(d.date) + " refunds " + num(d.refunded) +
               "</title></rect>";
        out += "<text x=\"" + fixed(kLabel + wf + 4) + "\" y=\"" + std::to_string(y + 29) +
               "\" font-size=\"10\" fill=\"#1a1a1a\">" + num(d.refunded) + "</text></g>";
        y += kRow;
    }
    out += "</svg><figcaption>Bars to scale; the numbers are written beside them.</figcaption></figure>\n";
}

// The shade of a heat-map cell: white for none, the darkest blue for the
// busiest hour of the period.
std::string shade(int64_t count, int64_t top) {
    if (count <= 0) return "#ffffff";
    // Starting at 0.15 keeps an hour with a single sale distinct from the white of an empty one.
    // The caller's top must be at least 1 and no smaller than count, so that f stays at or below
    // 1. For 1 sale with a top of 4, f is 0.3625 and the colour #a5b4c9; at the top itself it is
    // #08306b.
    const double f = 0.15 + 0.85 * static_cast<double>(count) / static_cast<double>(top);
    // Moves each channel from white towards the darkest blue by the fraction f; adding 0.5 before
    // the cut to an integer rounds to the nearest value.
    const auto mix = [f](int from, int to) { return static_cast<int>(from + (to - from) * f + 0.5); };
    // Exactly a hash sign, six hex digits and the terminating zero.
    char colour[8];
    std::snprintf(colour, sizeof colour, "#%02x%02x%02x", mix(0xff, 0x08), mix(0xff, 0x30), mix(0xff, 0x6b));
    return colour;
}

// Draws a row of 24 cells for each day, shaded on one scale for the whole period. The busiest hour
// must therefore be found over all days before the first cell is written; its minimum of 1 keeps
// the divisions in shade and in the legend defined.
void heatMap(std::string& out, const Report& report) {
    int64_t top = 1;
    for (const DayFigures& d : report.days) {
        for (const int64_t c : d.salesPerHour) top = std::max(top, c);
    }
    constexpr int kLabel = 90, kCell = 28, kRow = 22, kHead = 24;
    // The 50 units below the last row hold the legend: a gap of 12 and a box 20 high, with room to
    // spare.
    const int64_t height = kHead + kRow * static_cast<int64_t>(report.days.size()) + 50;
    out += "<figure><svg viewBox=\"0 0 " + std::to_string(kLabel + 24 * kCell + 10) + " " + std::to_string(height) +
           "\" role=\"img\" aria-labelledby=\"heat-title heat-desc\" xmlns=\"http://www.w3.org/2000/svg\">"
           "<title id=\"heat-title\">Sales per hour of the day</title><desc id=\"heat-desc\">Hours 0 to 23 "
           "across, days down; a darker cell has more sales. ";
    for (const DayFigures& d : report.days) {
        // The strict comparison keeps the earliest of equally busy hours. A day without sales is
        // described as hour 0 with 0 sales.
        int best = 0;
        for (int h = 1; h < 24; ++h) {
            if (d.salesPerHour[static_cast<std::size_t>(h)] > d.salesPerHour[static_cast<std::size_t>(best)]) best = h;
        }
        out += dateText(d.date) + ": busiest hour " + std::to_string(best) + " with " +
               num(d.salesPerHour[static_cast<std::size_t>(best)]) + " sales. ";
    }
    out += "</desc><g font-size=\"11\" fill=\"#1a1a1a\" text-anchor=\"middle\">";
    for (int h = 0; h < 24; ++h) {
        out += "<text x=\"" + std::to_string(kLabel + h * kCell + kCell / 2) + "\" y=\"16\">" + std::to_string(h) +
               "</text>";
    }
    out += "</g>";
    int64_t y = kHead;
    for (const DayFigures& d : report.days) {
        out += "<text x=\"" + std::to_string(kLabel - 6) + "\" y=\"" + std::to_string(y + 15) +
               "\" font-size=\"11\" text-anchor=\"end\" fill=\"#1a1a1a\">" + dateText(d.date) + "</text>";
        for (int h = 0; h < 24; ++h) {
            const int64_t c = d.salesPerHour[static_cast<std::size_t>(h)];
            // The box is 2 units smaller than its 28 by 22 place, which leaves a gap between
            // neighbours. Its title gives the exact count, since a shade can only be compared
            // roughly.
            out += "<rect x=\"" + std::to_string(kLabel + h * kCell) + "\" y=\"" + std::to_string(y) + "\" width=\"" +
                   std::to_string(kCell - 2) + "\" height=\"" + std::to_string(kRow - 2) + "\" fill=\"" +
                   shade(c, top) + "\" stroke=\"#c8c8c8\"><title>" + dateText(d.date) + " " + std::to_string(h) +
                   ":00: " + num(c) + (c == 1 ? " sale" : " sales") + "</title></rect>";
        }
        y += kRow;
    }
    // The legend: five shades from none to the busiest hour.
    y += 12;
    out += "<g font-size=\"11\" fill=\"#1a1a1a\"><text x=\"" + std::to_string(kLabel - 6) + "\" y=\"" +
           std::to_string(y + 13) + "\" text-anchor=\"end\">sales</text>";
    // With fewer than 4 sales in the busiest hour, fewer steps are taken so that no count appears
    // twice: a top of 2 gives 0, 1, 2, and a top of 10 gives 0, 2, 5, 7, 10 by integer division.
    const int64_t steps = std::min<int64_t>(4, top);
    for (int64_t i = 0; i <= steps; ++i) {
        const int64_t c = top * i / steps;
        const int x = kLabel + static_cast<int>(i) * 70;
        out += "<rect x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" width=\"" +
               std::to_string(kCell - 2) + "\" height=\"" + std::to_string(kRow - 2) + "\" fill=\"" + shade(c, top) +
               "\" stroke=\"#c8c8c8\"/><text x=\"" + std::to_string(x + kCell + 2) + "\" y=\"" +
               std::to_string(y + 14) + "\">" + num(c) + "</text>";
    }
    out +=
        "</g></svg><figcaption>Darker means more sales in that hour (the legend gives the counts).</figcaption>"
        "</figure>\n";
}

// ==== The tables ====

void daysTable(std::string& out, const Report& report) {
    out +=
        "<div class=\"scroll\"><table id=\"days\"><caption class=\"note\">Sales and refunds per "
        "day</caption><thead><tr>"
        "<th scope=\"col\">Day</th><th scope=\"col\" class=\"n\">Sales</th><th scope=\"col\" class=\"n\">Items "
        "sold</th><th scope=\"col\" class=\"n\">Revenue</th><th scope=\"col\" class=\"n\">Refunds</th><th "
        "scope=\"col\" class=\"n\">Refunded</th><th scope=\"col\" class=\"n\">Net</th><th "
        "scope=\"col\">Settlement</th></tr></thead><tbody>\n";
    // Added up while the rows are written, in the types of the fields themselves: 64 bits for
    // counts, Sum for quantities and amounts.
    int64_t sales = 0, refunds = 0;
    Sum items = 0, revenue = 0, refunded = 0;
    for (const DayFigures& d : report.days) {
        out += "<tr><th scope=\"row\">" + dateText(d.date) + "</th><td class=\"n\">" + num(d.sales) +
               "</td><td class=\"n\">" + num(d.itemsSold) + "</td><td class=\"n\">" + num(d.revenue) +
               "</td><td class=\"n\">" + num(d.refunds) + "</td><td class=\"n\">" + num(d.refunded) +
               "</td><td class=\"n\">" + num(d.net()) + "</td>" + settledCell(d.settled) + "</tr>\n";
        sales += d.sales;
        items += d.itemsSold;
        revenue += d.revenue;
        refunds += d.refunds;
        refunded += d.refunded;
    }
    // The total net is taken from the two totals, which equals the sum of the rows' nets. The last
    // cell stays empty because a settlement state has no total, but it must be there to fill the
    // eighth column.
    out += "</tbody><tfoot><tr class=\"total\"><th scope=\"row\">Total</th><td class=\"n\">" + num(sales) +
           "</td><td class=\"n\">" + num(items) + "</td><td class=\"n\">" + num(revenue) + "</td><td class=\"n\">" +
           num(refunds) + "</td><td class=\"n\">" + num(refunded) + "</td><td class=\"n\">" + num(revenue - refunded) +
           "</td><td></td></tr></tfoot></table></div>\n";
    out +=
        "<p class=\"note\">Refunds count under the day of the sale they refund, as the refund logs do. Revenue and "
        "refunds are the sums of the logs' total lines, as the settlement (choice 7) adds them up.</p>\n";
}

// The title is inserted as markup, unescaped. The divisor is the revenue of the whole period, not
// of the listed items; as an item's amount uses the first price of each day while revenue comes
// from the logs' total lines, the shares of all items need not add up to 100 %.
void itemTable(std::string& out, const std::string& title, const std::vector<const ItemFigures*>& items, Sum revenue) {
    out += "<div><h3>" + title +
           "</h3><div class=\"scroll\"><table><thead><tr><th scope=\"col\">Item</th><th "
           "scope=\"col\" class=\"n\">Quantity</th><th scope=\"col\" class=\"n\">Amount</th><th scope=\"col\" "
           "class=\"n\">Share of revenue</th></tr></thead><tbody>\n";
    for (const ItemFigures* item : items) {
        out += "<tr><th scope=\"row\">" + text(item->name) + "</th><td class=\"n\">" + num(item->quantity) +
               "</td><td class=\"n\">" + num(item->amount) + "</td><td class=\"n\">" + percent(item->amount, revenue) +
               "</td></tr>\n";
    }
    if (items.empty()) out += "<tr><td colspan=\"4\">No sales in the period.</td></tr>\n";
    out += "</tbody></table></div></div>\n";
}

void itemsSection(std::string& out, const Report& report) {
    // The top ten of each order; equal figures keep the order in which the
    // names were first sold (the items' order).
    std::vector<const ItemFigures*> byAmount;
    // Pointers into the report's own vector avoid copying the items and also record their order,
    // as a lower address means an earlier item. They hold only as long as that vector is not
    // changed.
    for (const ItemFigures& item : report.items) byAmount.push_back(&item);
    std::vector<const ItemFigures*> byQuantity = byAmount;
    // With fewer than ten items both lists are sorted in full; with none, the ranges are empty and
    // itemTable writes its row for no sales.
    const auto top = static_cast<std::ptrdiff_t>(std::min<std::size_t>(10, byAmount.size()));
    // partial_sort does not keep the order of equal elements, so the comparison of the pointers
    // has to settle ties. Amounts of 500, 700 and 500 come out as the second, the first and then
    // the third item.
    std::partial_sort(byAmount.begin(), byAmount.begin() + top, byAmount.end(),
                      [](const ItemFigures* a, const ItemFigures* b) {
                          return a->amount > b->amount || (a->amount == b->amount && a < b);
                      });
    std::partial_sort(byQuantity.begin(), byQuantity.begin() + top, byQuantity.end(),
                      [](const ItemFigures* a, const ItemFigures* b) {
                          return a->quantity > b->quantity || (a->quantity == b->quantity && a < b);
                      });
    // Behind the first top places the order is unspecified, so the rest is cut off before the
    // lists are shown.
    byAmount.resize(static_cast<std::size_t>(top));
    byQuantity.resize(static_cast<std::size_t>(top));
    out += "<h2 id=\"items\">Items</h2><div class=\"cols\">";
    itemTable(out, "Top 10 by amount", byAmount, report.revenue());
    itemTable(out, "Top 10 by quantity", byQuantity, report.revenue());
    out += "</div><h3>Not sold in the period</h3>";
    // The missing stock file has to be tested first: an empty unsold list alone could not tell
    // "everything sold" from "nothing to compare with".
    if (report.stockFile.empty()) {
        out += "<p>No stock file in the period to compare with.</p>\n";
    } else if (report.unsold.empty()) {
        out += "<p>Every item of the stock file sold.</p>\n";
    } else {
        out += "<ul class=\"unsold\">";
        for (const std::string& name : report.unsold) out += "<li>" + text(name) + "</li>";
        out += "</ul>\n";
    }
    out +=
        "<p class=\"note\">An item's amount is its quantity times the unit price of its first line of each day, "
        "as the settlement reckons it.</p>\n";
}

void stockSection(std::string& out, const Report& report) {
    out += "<h2 id=\"stock\">Stock</h2>";
    if (report.stockFile.empty()) {
        out += "<p>No stock file in the period.</p>\n";
        return;
    }
    out += "<p class=\"meta\">From <code>" + escapeHtml(report.stockFile) + "</code>; at or below " + num(report.low) +
           " first.</p>";
    // The rows are reordered through pointers, so the report keeps its file order and no row is
    // copied.
    std::vector<const StockRow*> rows;
    for (const StockRow& row : report.stock) rows.push_back(&row);
    // A stable partition, not a sort: both groups keep the order of the stock file. With a limit
    // of 10, quantities 50, 3, -2, 12 are listed as 3, -2, 50, 12.
    std::stable_partition(rows.begin(), rows.end(), [&](const StockRow* r) { return r->quantity <= report.low; });
    out +=
        "<div class=\"scroll\"><table id=\"stock-table\"><thead><tr><th scope=\"col\">Item</th><th "
        "scope=\"col\">Barcode</th><th scope=\"col\" class=\"n\">Price</th><th scope=\"col\" "
        "class=\"n\">Quantity</th><th scope=\"col\">Mark</th></tr></thead><tbody>\n";
    for (const StockRow* r : rows) {
        // A quantity below 0 is tested first, since it is normally at or below the limit too and
        // would be marked "low". With a limit of 10, a quantity of 10 is low and 11 has no mark.
        const char* mark = r->quantity < 0 ? "oversold" : r->quantity <= report.low ? "low" : "";
        out += "<tr><th scope=\"row\">" + text(r->name) + "</th><td>" + text(r->barcode) + "</td><td class=\"n\">" +
               num(r->price) + "</td><td class=\"n\">" + num(r->quantity) + "</td><td class=\"mark\">" + mark +
               "</td></tr>\n";
    }
    if (rows.empty()) out += "<tr><td colspan=\"5\">The stock file holds no items.</td></tr>\n";
    out += "</tbody></table></div>\n";
}

void checkSection(std::string& out, const Report& report) {
    out += "<h2 id=\"check\">Records check</h2>";
    if (report.findings.empty()) {
        out += "<p id=\"agree\">The records agree.</p>\n";
        return;
    }
    // A long log can hold thousands of findings of one kind: they are shown
    // kind by kind, in the order the kinds were first found, the first few of
    // each kind and how many more there are.
    constexpr std::size_t kShownPerKind = kFindingsKept;
    // A vector with a search keeps the kinds in the order of their first finding, where a set
    // would put them in the order of the enum. The list is never longer than the number of kinds,
    // so the search stays cheap.
    std::vector<Finding::Kind> kinds;
    for (const Finding& f : report.findings) {
        if (std::find(kinds.begin(), kinds.end(), f.kind) == kinds.end()) kinds.push_back(f.kind);
    }
    out += "<ul class=\"findings\">\n";
    for (const Finding::Kind kind : kinds) {
        std::size_t count = 0;
        for (const Finding& f : report.findings) {
            // The order of the two tests matters: count rises only for a finding of this kind. It
            // goes on rising past the limit, because the line for the rest needs the full number.
            if (f.kind != kind || ++count > kShownPerKind) continue;
            out += "<li>" + text(f.text);
            if (!f.files.empty()) {
                out += " <span class=\"files\">(";
                for (std::size_t i = 0; i < f.files.size(); ++i) {
                    if (i > 0) out += ", ";
                    out += "<code>" + text(f.files[i]) + "</code>";
                }
                out += ")</span>";
            }
            out += "</li>\n";
        }
        const auto notKept = report.findingsNotKept.find(kind);
        // Adds the findings that are in the report but over the limit to those the report only
        // counted. With 20 listed and 5 counted, the line says 5 more; when both parts are 0 no
        // line is written.
        const Sum more = Sum{count > kShownPerKind ? count - kShownPerKind : 0} +
                         (notKept == report.findingsNotKept.end() ? 0 : notKept->second);
        if (more > 0) {
            out +=
                "<li class=\"more\">&hellip; and " + num(more) +
                (more == 1 ? " more finding like the one above.</li>\n" : " more findings like the one above.</li>\n");
        }
    }
    out += "</ul>\n";
}

// The operations a running terminal carried out while the report was read,
// a note for each kind: "a sale was being recorded while the report was
// made", "2 refunds were being recorded ...".
void recordedMeanwhile(std::string& out, const Report& report) {
    // The singular carries its article, while the plural is preceded by the number. An operation
    // kind without a row in the list below gets no note.
    struct Words {
        OperationKind kind;
        const char* one;
        const char* many;
    };
    for (const Words& w :
         {Words{OperationKind::sale, "a sale", "sales"}, Words{OperationKind::refund, "a refund", "refunds"},
          Words{OperationKind::settlement, "a settlement", "settlements"}}) {
        int64_t n = 0;
        for (const RecordedMeanwhile& r : report.recordedMeanwhile) n += r.kind == w.kind ? 1 : 0;
        if (n == 0) continue;
        out += std::string("<li>The terminal was at work in the shop: ") +
               (n == 1 ? std::string(w.one) + " was" : num(n) + " " + w.many + " were") +
               " being recorded while the report was made, and " + (n == 1 ? "its" : "their") +
               " records are left out of the records check.</li>";
    }
}

// The first entry is written for any report, so the list is never empty; the others appear only
// when their count is above 0.
void notesSection(std::string& out, const Report& report) {
    out += "<h2 id=\"notes\">Notes</h2><ul class=\"notes\"><li>" + counted(report.filesRead, "file") +
           " read: " + counted(report.saleEntries, "sale-log entry", "sale-log entries") + " and " +
           counted(report.refundBlocks, "refund-log block") + ".</li>";
    if (report.entriesBeingWritten > 0) {
        out += "<li>" + counted(report.entriesBeingWritten, "log entry", "log entries") +
               " had no total line yet (still being written, or cut off) and " +
               (report.entriesBeingWritten == 1 ? "was" : "were") + " left out: ";
        for (std::size_t i = 0; i < report.logsBeingWritten.size(); ++i) {
            if (i > 0) out += ", ";
            out += "<code>" + escapeHtml(report.logsBeingWritten[i]) + "</code>";
        }
        out += ".</li>";
    }
    if (report.linesNotRead > 0) {
        out += "<li>" + counted(report.linesNotRead, "line") + " longer than " +
               num(static_cast<int64_t>(LineReader::kLongestLine)) + " bytes " +
               (report.linesNotRead == 1 ? "was not read, nor the entry it is in: "
                                         : "were not read, nor the entries they are in: ");
        for (std::size_t i = 0; i < report.filesWithLinesNotRead.size(); ++i) {
            if (i > 0) out += ", ";
            out += "<code>" + escapeHtml(report.filesWithLinesNotRead[i]) + "</code>";
        }
        out += ".</li>";
    }
    // Appends bare list items, so the call has to come before the list is closed.
    recordedMeanwhile(out, report);
    out += "</ul>\n";
}

}  // namespace

// Works in one pass, so the ampersands it writes itself are not escaped again. Both kinds of quote
// are replaced too, which makes the result fit for attribute values as well as for text. Other
// bytes pass unchanged, so UTF-8 stays intact.
std::string escapeHtml(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string csvField(std::string_view text) {
    std::string field;
    // Spreadsheet programs may take a field that begins with one of these characters for a
    // formula; the apostrophe makes it text. It would also turn a negative number into text, so
    // numbers are not passed through here.
    if (!text.empty() &&
        (text[0] == '=' || text[0] == '+' || text[0] == '-' || text[0] == '@' || text[0] == '\t' || text[0] == '\r')) {
        field += '\'';
    }
    field += text;
    // Tested after the apostrophe is added, so that it ends up inside the quotes. A field without
    // a comma, quote or line break stays bare; otherwise it is enclosed in quotes and each quote
    // in it is doubled.
    if (field.find_first_of(",\"\r\n") == std::string::npos) return field;
    std::string quoted = "\"";
    for (const char c : field) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

std::string decimalText(Sum value) {
    // Digit by digit from the lowest, each taken as a remainder's size, so
    // that no value, the lowest included, is ever negated.
    std::string digits;
    // The loop runs at least once, so 0 gives "0". Division truncates towards zero, so the
    // remainders of a negative value are 0 or negative: -120 yields 0, -2 and -1, collected as
    // "021-" and reversed to "-120".
    do {
        const int digit = static_cast<int>(value % 10);
        digits += static_cast<char>('0' + (digit < 0 ? -digit : digit));
        value /= 10;
        // By now value has lost its sign, but the highest digit is not 0 and still carries it. The
        // minus is added last because the string is reversed.
        if (value == 0 && digit < 0) digits += '-';
    } while (value != 0);
    return {digits.rbegin(), digits.rend()};
}

std::string groupedNumber(Sum value) {
    const bool negative = value < 0;
    std::string digits = decimalText(value);
    // The sign must not count as a digit: left in, -123456 would come out as "-,123,456".
    if (negative) digits.erase(0, 1);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes before a digit when the number of digits from it to the end is a multiple
        // of 3; the test for i keeps one from the very front. 1234567 gets commas before the 2 and
        // the 5.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return negative ? "-" + out : out;
}

std::string reportPage(const Report& report, const PageInfo& info) {
    std::string out;
    // An empty first date stands for a report that found no days; only then is the last date left
    // unused.
    const std::string period = report.from.empty() ? std::string("no days with records")
                                                   : dateText(report.from) + " to " + dateText(report.to);
    out +=
        "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
        "<title>Sales report: " +
        escapeHtml(info.shop) + ", " + period + "</title><style>";
    out += kStyle;
    out += "</style></head><body>\n<header><h1>Sales report</h1><p class=\"meta\">Shop folder <code>" +
           escapeHtml(info.shop) + "</code>; " + period + "; made " + escapeHtml(info.madeAt) + ".</p></header>\n";
    out += "<main><h2 id=\"days-title\">Days</h2>\n";
    // Without days only the table and the charts are left out. The other sections still follow,
    // each with its own words for having nothing to show.
    if (report.days.empty()) {
        out += "<p>No sale log or refund log in the period.</p>\n";
    } else {
        daysTable(out, report);
        out += "<h2 id=\"charts\">Charts</h2>\n";
        revenueChart(out, report);
        heatMap(out, report);
    }
    itemsSection(out, report);
    stockSection(out, report);
    checkSection(out, report);
    notesSection(out, report);
    out += "</main></body></html>\n";
    return out;
}

// Gives the same columns and totals as daysTable, for a spreadsheet: eight fields in each line,
// and lines that end in a carriage return and a line feed.
std::string daysCsv(const Report& report) {
    std::string out = "day,sales,items sold,revenue,refunds,refunded,net,settlement\r\n";
    int64_t sales = 0, refunds = 0;
    Sum items = 0, revenue = 0, refunded = 0;
    for (const DayFigures& d : report.days) {
        // Numbers are written without grouping, since the commas of groupedNumber would split them
        // into several fields. Only the settlement words go through csvField, so a net of -500
        // stays a number.
        out += dateText(d.date) + "," + std::to_string(d.sales) + "," + decimalText(d.itemsSold) + "," +
               decimalText(d.revenue) + "," + std::to_string(d.refunds) + "," + decimalText(d.refunded) + "," +
               decimalText(d.net()) + "," + csvField(settledMark(d.settled)) + "\r\n";
        sales += d.sales;
        items += d.itemsSold;
        revenue += d.revenue;
        refunds += d.refunds;
        refunded += d.refunded;
    }
    // The comma at the end leaves the settlement field empty, so the total line has as many fields
    // as the heading.
    out += "total," + std::to_string(sales) + "," + decimalText(items) + "," + decimalText(revenue) + "," +
           std::to_string(refunds) + "," + decimalText(refunded) + "," + decimalText(revenue - refunded) + ",\r\n";
    return out;
}

}  // namespace pos

#include "settlement.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "clock.h"
#include "console.h"
#include "datestamp.h"
#include "fileio.h"
#include "intent.h"
#include "linereader.h"
#include "numbers.h"
#include "recorddays.h"
#include "records.h"
#include "refundrecords.h"
#include "salerecords.h"
#include "texts.h"

namespace pos {
namespace {

// One item name of a log: its summed quantity and its first line's price.
using Aggregate = SettledItem;

// The hash of a name, eight bytes at a time: names are short, and a log of
// a busy day holds a million item lines to look up.
uint64_t hashOf(std::string_view name) {
    constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15u;
    uint64_t h = name.size() * kMultiplier;
    const char* p = name.data();
    std::size_t left = name.size();
    for (;;) {
        uint64_t word = 0;
        if (left > 0) std::memcpy(&word, p, left < 8 ? left : 8);
        h = (h ^ word) * kMultiplier;
        h ^= h >> 29;
        if (left <= 8) break;
        p += 8;
        left -= 8;
    }
    h *= 0xBF58476D1CE4E5B9u;
    return h ^ (h >> 32);
}

// An item line waiting to be added to its section: its name, quantity and
// price token, with the name's hash.
struct ItemLine {
    std::string_view name;
    int32_t quantity;
    std::string_view priceToken;
    uint64_t hash;
};

// Items in first-seen order, with an open-addressing index beside them for
// the name look-up, so a long log is read in one pass and memory grows with
// the names only. The index holds item numbers, not names: the items may
// move as they grow, the numbers stay.
class Section {
public:
    // Adds each line's quantity to the item of its name, in order; a new
    // name becomes the last item, with the price its price token gives.
    void add(const std::vector<ItemLine>& lines) {
        // With many names the index and the items do not fit the caches, and
        // each look-up would wait for memory twice: the slot of a line a few
        // lines ahead is fetched early, and the item behind the slot of a
        // line nearer still.
        constexpr std::size_t kSlotAhead = 16;
        constexpr std::size_t kItemAhead = 8;
        for (std::size_t n = 0; n < lines.size(); ++n) {
            if (n + kSlotAhead < lines.size()) __builtin_prefetch(&slots_[slotOf(lines[n + kSlotAhead].hash)]);
            if (n + kItemAhead < lines.size()) {
                const uint64_t slot = slots_[slotOf(lines[n + kItemAhead].hash)];
                const uint64_t item = slot & kIndexMask;
                if (item != 0 && item <= items_.size()) __builtin_prefetch(&items_[item - 1]);
            }
            add(lines[n]);
        }
    }

    // Adds another section's items, in their order, as if their lines came
    // here; its total is not added.
    void add(const Section& other) {
        for (const Aggregate& item : other.items_) {
            add(item.name, hashOf(item.name), item.quantity, [&item] { return item.price; });
        }
    }

    // Empties the section, keeping its index small.
    void clear() {
        items_.clear();
        total = 0;
        if (slots_.size() > kFirstSlots) {
            slots_.assign(kFirstSlots, 0);
        } else {
            std::fill(slots_.begin(), slots_.end(), 0);
        }
    }

    const std::vector<Aggregate>& items() const { return items_; }
    int64_t total = 0;

private:
    // A slot holds the item's number plus one in its low bits (0: empty) and
    // the top bits of its name's hash above them, so most probes that miss
    // never touch the item.
    static constexpr int kIndexBits = 40;
    static constexpr uint64_t kIndexMask = (uint64_t{1} << kIndexBits) - 1;
    static constexpr std::size_t kFirstSlots = 1024;

    std::size_t slotOf(uint64_t hash) const { return static_cast<std::size_t>(hash) & (slots_.size() - 1); }

    void add(const ItemLine& line) {
        add(line.name, line.hash, line.quantity, [&line] { return atoiValue(line.priceToken); });
    }

    // Adds `quantity` to the item named `name` (of hash `hash`), or makes it
    // the last item, with the price `priceOf` gives.
    template <class PriceOf>
    void add(std::string_view name, uint64_t hash, int64_t quantity, PriceOf priceOf) {
        if (2 * (items_.size() + 1) > slots_.size()) grow();
        const uint64_t tag = hash >> kIndexBits << kIndexBits;
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = slotOf(hash);; i = (i + 1) & mask) {
            const uint64_t slot = slots_[i];
            if (slot == 0) {
                items_.push_back({std::string(name), quantity, priceOf()});
                slots_[i] = tag | items_.size();
                return;
            }
            if ((slot & ~kIndexMask) == tag) {
                Aggregate& item = items_[(slot & kIndexMask) - 1];
                if (item.name == name) {
                    item.quantity += quantity;
                    return;
                }
            }
        }
    }

    void grow() {
        std::vector<uint64_t> slots(2 * slots_.size(), 0);
        const std::size_t mask = slots.size() - 1;
        for (std::size_t n = 0; n < items_.size(); ++n) {
            const uint64_t h = hashOf(items_[n].name);
            std::size_t i = static_cast<std::size_t>(h) & mask;
            while (slots[i] != 0) i = (i + 1) & mask;
            slots[i] = (h >> kIndexBits << kIndexBits) | (n + 1);
        }
        slots_.swap(slots);
    }

    std::vector<Aggregate> items_;
    std::vector<uint64_t> slots_ = std::vector<uint64_t>(kFirstSlots, 0);
};

// A log's whole entries taken into their section, a block of rows at a
// time. An entry's item lines wait until its total line shows it whole; one
// cut off (by the next marker, a line too long to read, or the end of the
// log) is never added. The waiting lines are views into the block: those of
// an entry still open when its block ends are summed by name into
// `carried_` until the entry ends.
class EntryReader {
public:
    explicit EntryReader(Section& section) : section_(section) {}
    EntryReader(const EntryReader&) = delete;
    EntryReader& operator=(const EntryReader&) = delete;

    // Takes the next row of the block.
    void take(const LogLine& line) {
        switch (line.kind) {
            case LogLine::Kind::marker:
                drop();
                inEntry_ = true;
                break;
            case LogLine::Kind::item:
                if (inEntry_) open_.push_back({line.name, line.quantity, line.priceToken, hashOf(line.name)});
                break;
            case LogLine::Kind::total:
                if (!inEntry_) break;
                if (!carried_.items().empty()) {
                    // Its first lines came in earlier blocks: they go first.
                    section_.add(whole_);
                    whole_.clear();
                    section_.add(carried_);
                    carried_.clear();
                }
                whole_.insert(whole_.end(), open_.begin(), open_.end());
                open_.clear();
                section_.total += line.amount;
                inEntry_ = false;
                break;
            case LogLine::Kind::unread: drop(); break;
            case LogLine::Kind::passed: break;
        }
    }

    // Adds the block's whole entries, before its views go.
    void endBlock() {
        section_.add(whole_);
        whole_.clear();
        if (!open_.empty()) {
            carried_.add(open_);
            open_.clear();
        }
    }

private:
    // Forgets the entry under way: it is not whole.
    void drop() {
        open_.clear();
        if (!carried_.items().empty()) carried_.clear();
        inEntry_ = false;
    }

    Section& section_;
    Section carried_;
    std::vector<ItemLine> whole_;  // the item lines of the block's whole entries, in order
    std::vector<ItemLine> open_;   // the item lines of the entry under way, in this block
    bool inEntry_ = false;
};

// "a line longer than N bytes is not read", or "K lines longer than ...".
std::string linesNotReadText(int64_t count) {
    const std::string longest = std::to_string(LineReader::kLongestLine);
    if (count == 1) return std::string(text::oneLineNotRead) + longest + std::string(text::bytesNotRead);
    return std::to_string(count) + std::string(text::linesNotRead) + longest + std::string(text::bytesNotReadMany);
}

// Reads one log into its section; false when it cannot be opened. Lines too
// long to read are named on standard error, in one line for the log.
bool readLog(const std::string& path, const LogLayout& layout, LogRows& rows, Section& section) {
    LogReader reader(path, layout, rows);
    if (!reader.isOpen()) return false;
    EntryReader entries(section);
    while (reader.forNextBlock([&entries](const LogLine& line) { entries.take(line); })) entries.endBlock();
    if (reader.linesNotRead() > 0) {
        // Only the terminal settles; the console goes first, so the line keeps
        // its place among the screens.
        out().flush();
        reportFile(path, linesNotReadText(reader.linesNotRead()));
        std::cerr.flush();
    }
    return true;
}

void appendNumber(std::string& out, int64_t value) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}

// The decimal text of a x b, exact whatever its size.
void appendProduct(std::string& out, int64_t a, int32_t b) {
    __extension__ using Wide = __int128;
    Wide value = static_cast<Wide>(a) * b;
    const bool negative = value < 0;
    char digits[48];
    char* start = digits + sizeof digits;
    do {
        const int digit = static_cast<int>(value % 10);
        *--start = static_cast<char>('0' + (digit < 0 ? -digit : digit));
        value /= 10;
    } while (value != 0);
    if (negative) *--start = '-';
    out.append(start, digits + sizeof digits);
}

void appendSection(std::string& out, const Section& section, std::string_view sumLabel) {
    for (const Aggregate& item : section.items()) {
        out += item.name;
        out += ", ";
        appendNumber(out, item.quantity);
        out += ", ";
        appendNumber(out, item.price);
        out += ", ";
        appendProduct(out, item.quantity, item.price);
        out += "\r\n";
    }
    out += sumLabel;
    appendNumber(out, section.total);
    out += "\r\n";
}

// The report's date line and the sales section's word.
std::string reportHead(const StampTexts& date) {
    return std::string(text::dateLabel) + date.dottedDate() + "\r\n" + std::string(text::soldSection);
}

}  // namespace

struct SettlementTally::Sections {
    Section sales;
    Section refunds;
    EntryReader saleEntries{sales};
    EntryReader refundEntries{refunds};
};

SettlementTally::SettlementTally() : sections_(std::make_unique<Sections>()) {}
SettlementTally::~SettlementTally() = default;

namespace {

void addBlock(EntryReader& entries, const std::vector<LogLine>& lines) {
    for (const LogLine& line : lines) entries.take(line);
    entries.endBlock();
}

}  // namespace

void SettlementTally::addSales(const std::vector<LogLine>& lines) { addBlock(sections_->saleEntries, lines); }

void SettlementTally::addRefunds(const std::vector<LogLine>& lines) { addBlock(sections_->refundEntries, lines); }

const std::vector<SettledItem>& SettlementTally::sold() const { return sections_->sales.items(); }

std::string SettlementTally::report(const std::string& y, const std::string& m, const std::string& dd, bool saleLogRead,
                                    bool refundLogRead) const {
    std::string content = reportHead({y, m, dd, "", ""});
    if (saleLogRead) appendSection(content, sections_->sales, text::salesSumLabel);
    content += text::refundedSection;
    if (refundLogRead) appendSection(content, sections_->refunds, text::refundSumLabel);
    return content;
}

int createTotal(SaleList& sale, StockList& stockList) { return createTotal(sale, stockList, today()); }

int createTotal(SaleList& sale, StockList& stockList, int32_t dayToSettle) {
    return createTotal(sale, stockList, stampOfDay(dayToSettle));
}

int createTotal(SaleList& /*sale*/, StockList& /*stockList*/, const DateStamp& dayToSettle) {
    const StampTexts settled = dayToSettle.dayStamp().texts();
    const std::string reportPath = settlementPathOf(settled.date());
    if (!Appender(reportPath).isOpen()) {
        const int failure = errno;
        say(text::fileNotOpened);
        reportFileError(reportPath, failure);
        return 1;
    }
    std::string content = reportHead(settled);
    LogRows rows;
    // A day without sales or refunds has no log of them: that alone is not
    // named on standard error.
    const auto unread = [](const std::string& log) {
        const int failure = errno;
        say(text::fileNotOpened);
        reportReadError(log, failure);
    };
    {
        Section sales;
        const std::string saleLog = saleLogPathOf(settled.date());
        if (readLog(saleLog, kSaleLogLayout, rows, sales)) {
            appendSection(content, sales, text::salesSumLabel);
        } else {
            unread(saleLog);
        }
    }
    content += text::refundedSection;
    Section refunds;
    const std::string refundLog = refundLogPathOf(settled.date());
    if (readLog(refundLog, kRefundLogLayout, rows, refunds)) {
        appendSection(content, refunds, text::refundSumLabel);
    } else {
        unread(refundLog);
    }
    // All or nothing, as a sale: a cut append would leave half a report
    // that the next settlement is glued to.
    Operation settle(OperationKind::settlement);
    const Operation::Write report = settle.append(reportPath, std::move(content));
    settle.begin();
    if (!settle.carryOut(report)) {
        say(text::fileNotOpened);
        reportFileError(reportPath, settle.failureOf(report));
    }
    return 1;
}

void settleDaysMissedWhileOff() {
    const DateStamp now = today();
    std::set<DateStamp> days;
    for (const DateStamp& d : dailyRecordDays(kSaleLogRecord)) days.insert(d);
    for (const DateStamp& d : dailyRecordDays(kRefundLogRecord)) days.insert(d);
    SaleList none;
    StockList noStock;
    for (const DateStamp& d : days) {
        if (d < now && !recordExists(settlementPathOf(d.date()))) createTotal(none, noStock, d);
    }
}

}  // namespace pos

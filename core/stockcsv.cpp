#include "stockcsv.h"

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>

#include "cp949.h"
#include "numbers.h"

namespace pos {
namespace {

// One row of an items CSV as the reader takes it apart: read straight into
// the entry it becomes, which the list then takes over.
struct ItemRow {
    int64_t line = 0;
    std::unique_ptr<Stock> entry = std::make_unique<Stock>();
};

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kHexDigits = "0123456789ABCDEF";

// ==== UTF-8 ====

// The code point at `at`, moving `at` past it; nullopt (and `at` past one
// byte) where the bytes are not UTF-8.
std::optional<char32_t> nextCodePoint(std::string_view text, std::size_t& at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    char32_t cp = 0;
    if (lead < 0x80) {
        ++at;
        return lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        cp = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        cp = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        cp = lead & 0x07u;
    } else {
        ++at;
        return std::nullopt;
    }
    if (at + length > text.size()) {
        ++at;
        return std::nullopt;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0u) != 0x80u) {
            ++at;
            return std::nullopt;
        }
        cp = (cp << 6) | (byte(at + i) & 0x3Fu);
    }
    // Overlong forms, surrogates and code points past U+10FFFF are no UTF-8.
    const char32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    if (cp < least || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
        ++at;
        return std::nullopt;
    }
    at += length;
    return cp;
}

bool isUtf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        if (!nextCodePoint(text, at)) return false;
    }
    return true;
}

// White space as the stock file's reader sees it (it separates the fields),
// and as a person sees it.
bool isWhiteSpace(char32_t cp) {
    switch (cp) {
        case ' ':
        case '\t':
        case '\n':
        case '\v':
        case '\f':
        case '\r':
        case 0x85:
        case 0xA0:
        case 0x1680:
        case 0x2028:
        case 0x2029:
        case 0x202F:
        case 0x205F:
        case 0x3000: return true;
        default: return cp >= 0x2000 && cp <= 0x200A;
    }
}

bool isControl(char32_t cp) { return cp < 0x20 || cp == 0x7F; }

bool isWide(char32_t cp) {
    return (cp >= 0x1100 && cp <= 0x115F) || (cp >= 0x2E80 && cp <= 0x303E) || (cp >= 0x3041 && cp <= 0x33FF) ||
           (cp >= 0x3400 && cp <= 0x4DBF) || (cp >= 0x4E00 && cp <= 0x9FFF) || (cp >= 0xA000 && cp <= 0xA4CF) ||
           (cp >= 0xAC00 && cp <= 0xD7A3) || (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFE30 && cp <= 0xFE4F) ||
           (cp >= 0xFF00 && cp <= 0xFF60) || (cp >= 0xFFE0 && cp <= 0xFFE6) || (cp >= 0x20000 && cp <= 0x3FFFD);
}

// A field's text as a message shows it, in quotes: bytes that are not UTF-8
// and control characters as \xNN, so a message never carries them to a
// console.
std::string quoted(std::string_view text) {
    std::string out = "\"";
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t from = at;
        const std::optional<char32_t> cp = nextCodePoint(text, at);
        if (cp && !isControl(*cp)) {
            out.append(text.substr(from, at - from));
            continue;
        }
        for (std::size_t i = from; i < at; ++i) {
            const auto byte = static_cast<unsigned char>(text[i]);
            out += "\\x";
            out += kHexDigits[byte >> 4];
            out += kHexDigits[byte & 0x0Fu];
        }
    }
    return out + "\"";
}

// ==== Formula prefixes ====

// Whether a spreadsheet would run the text as a formula, or it would be
// taken for one that was neutralised: it begins, after any quotes ', with
// =, +, - or @.
bool looksLikeFormula(std::string_view text) {
    const std::size_t first = text.find_first_not_of('\'');
    return first != std::string_view::npos && std::string_view("=+-@").find(text[first]) != std::string_view::npos;
}

// A text with its neutralising ' put in front (when it needs one) or taken
// off again: together they give every text back as it was.
std::string neutralised(std::string_view text) {
    return looksLikeFormula(text) ? "'" + std::string(text) : std::string(text);
}

std::string_view unneutralised(std::string_view field) {
    if (field.size() > 1 && field[0] == '\'' && looksLikeFormula(field.substr(1))) return field.substr(1);
    return field;
}

// One CSV field by RFC 4180: quoted when it holds a comma, a quote or a line
// end, its quotes doubled.
void appendField(std::string& out, std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
        out += text;
        return;
    }
    out += '"';
    for (const char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

// ==== Fields ====

std::string lowerCase(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

RowProblem problem(int64_t line, std::string field, std::string reason) {
    return {line, std::move(field), std::move(reason)};
}

// A name or a barcode: its CP949 bytes into `out`, or false with `problem`.
bool readText(std::string_view field, const char* column, int64_t line, std::string& out, RowProblem& bad) {
    const std::string_view text = unneutralised(field);
    if (text.empty()) {
        bad = problem(line, column, "is empty");
        return false;
    }
    // Printable ASCII, the common case, is its own CP949 and needs no more.
    if (std::all_of(text.begin(), text.end(), [](char c) { return c > ' ' && c < 0x7F; })) {
        out.assign(text);
        return true;
    }
    if (!isUtf8(text)) {
        bad = problem(line, column, quoted(text) + " is not UTF-8 text");
        return false;
    }
    for (std::size_t at = 0; at < text.size();) {
        const char32_t cp = *nextCodePoint(text, at);
        if (isWhiteSpace(cp)) {
            bad = problem(line, column, quoted(text) + " holds white space");
            return false;
        }
        if (isControl(cp)) {
            bad = problem(line, column, quoted(text) + " holds a control character");
            return false;
        }
    }
    std::optional<std::string> cp949 = toCp949(text);
    if (!cp949) {
        bad = problem(line, column, quoted(text) + " cannot be written in CP949");
        return false;
    }
    out = std::move(*cp949);
    return true;
}

// A price or a quantity: a whole number in the 32-bit range, not negative
// unless `negativeToo`. A spreadsheet's ' that marks a number as text is
// taken off.
bool readNumber(std::string_view field, const char* column, int64_t line, bool negativeToo, int32_t& out,
                RowProblem& bad) {
    const std::string_view text = field.starts_with('\'') ? field.substr(1) : field;
    if (text.empty()) {
        bad = problem(line, column, "is empty");
        return false;
    }
    const std::optional<int32_t> value = parseInt32(text);
    if (!value) {
        bad = problem(line, column, quoted(text) + " is not a whole number in the 32-bit range");
        return false;
    }
    if (*value < 0 && !negativeToo) {
        bad = problem(line, column, quoted(text) + " is negative");
        return false;
    }
    out = *value;
    return true;
}

// ==== Tables ====

bool allEmpty(const CsvRow& row) {
    return std::all_of(row.fields.begin(), row.fields.end(), [](std::string_view f) { return f.empty(); });
}

std::string columnList(std::initializer_list<std::string_view> columns) {
    std::string out;
    for (const std::string_view c : columns) out += (out.empty() ? "" : ",") + std::string(c);
    return out;
}

// Reads a CSV whose header names `columns`: each later row's fields, in the
// order of `columns`, go to `convert(fields, line, row, problem)`, and each
// row it takes to `keep(row)`. Gives a problem for each bad row.
template <typename Row, typename Convert, typename Keep>
std::vector<RowProblem> readTable(std::string_view text, std::initializer_list<std::string_view> columns,
                                  Convert convert, Keep keep) {
    std::vector<RowProblem> problems;
    CsvReader reader(text);
    CsvRow row;
    std::string error;
    std::vector<std::size_t> where;  // the field of each column
    std::vector<std::string_view> fields(columns.size());
    while (reader.next(row, error)) {
        if (error.empty() && allEmpty(row)) continue;
        if (!error.empty()) {
            problems.push_back(problem(row.line, "", error));
            if (where.empty()) return problems;  // no header to read the rest by
            continue;
        }
        if (where.empty()) {
            // The header: every column once, and no other.
            where.assign(columns.size(), row.fields.size());
            for (std::size_t f = 0; f < row.fields.size(); ++f) {
                const std::string name = lowerCase(trimmed(row.fields[f]));
                const auto known = std::find(columns.begin(), columns.end(), name);
                std::string reason;
                if (name.empty()) {
                    reason = "a column has no name";
                } else if (known == columns.end()) {
                    reason = "unknown column " + quoted(row.fields[f]);
                } else if (where[static_cast<std::size_t>(known - columns.begin())] != row.fields.size()) {
                    reason = "the column " + quoted(name) + " is named twice";
                }
                if (!reason.empty()) {
                    problems.push_back(
                        problem(row.line, "header", reason + " (the columns are " + columnList(columns) + ")"));
                    return problems;
                }
                where[static_cast<std::size_t>(known - columns.begin())] = f;
            }
            for (std::size_t c = 0; c < where.size(); ++c) {
                if (where[c] == row.fields.size()) {
                    problems.push_back(problem(row.line, "header",
                                               "the column " + quoted(*(columns.begin() + c)) +
                                                   " is missing (the columns are " + columnList(columns) + ")"));
                    return problems;
                }
            }
            continue;
        }
        if (row.fields.size() != where.size()) {
            const std::size_t n = row.fields.size();
            problems.push_back(problem(row.line, "",
                                       "has " + std::to_string(n) + (n == 1 ? " field" : " fields") +
                                           " where the header has " + std::to_string(where.size())));
            continue;
        }
        for (std::size_t c = 0; c < where.size(); ++c) fields[c] = row.fields[where[c]];
        Row read;
        read.line = row.line;
        RowProblem bad;
        if (convert(fields, row.line, read, bad)) {
            keep(std::move(read));
        } else {
            problems.push_back(std::move(bad));
        }
    }
    if (where.empty() && problems.empty()) {
        problems.push_back(problem(1, "header", "there is none (the columns are " + columnList(columns) + ")"));
    }
    return problems;
}

// Which earlier text equals a text: an open-addressing table of indexes into
// the caller's sequence, 8 bytes a slot, so that the checks over 200,000 rows
// take no node, and no cache miss beyond one, per row.
class TextIndex {
public:
    explicit TextIndex(std::size_t expected) {
        // At most four fifths full: a few more probes cost less than the
        // memory of a larger table, whose every page is touched.
        std::size_t size = 16;
        while (size < expected + expected / 4) size *= 2;
        slots_.resize(size);
    }

    static uint32_t hashOf(std::string_view text) { return static_cast<uint32_t>(std::hash<std::string_view>{}(text)); }

    // The index of a text equal to `text` (of hash `hash`) that was added,
    // `textAt` giving the text of an index; or -1.
    template <typename TextAt>
    int64_t find(uint32_t hash, std::string_view text, const TextAt& textAt) const {
        for (std::size_t at = hash & (slots_.size() - 1);; at = (at + 1) & (slots_.size() - 1)) {
            const Slot& slot = slots_[at];
            if (slot.index == 0) return -1;
            if (slot.hash == hash && textAt(slot.index - 1) == text) return slot.index - 1;
        }
    }
    template <typename TextAt>
    int64_t find(std::string_view text, const TextAt& textAt) const {
        return find(hashOf(text), text, textAt);
    }

    // The same for the text of index `i` (of hash `hash`), looked at only
    // when another text has that hash.
    template <typename TextAt>
    int64_t findLike(uint32_t hash, std::size_t i, const TextAt& textAt) const {
        for (std::size_t at = hash & (slots_.size() - 1);; at = (at + 1) & (slots_.size() - 1)) {
            const Slot& slot = slots_[at];
            if (slot.index == 0) return -1;
            if (slot.hash == hash && textAt(slot.index - 1) == textAt(i)) return slot.index - 1;
        }
    }

    // Adds `index` under a text of hash `hash` that is not there yet.
    void add(uint32_t hash, std::size_t index) {
        std::size_t at = hash & (slots_.size() - 1);
        while (slots_[at].index != 0) at = (at + 1) & (slots_.size() - 1);
        slots_[at] = {static_cast<uint32_t>(index + 1), hash};
    }

    // Asks for the slot of a hash to be in the cache by the time it is
    // looked at: a walk over many rows waits on memory otherwise.
    void prefetch(uint32_t hash) const { __builtin_prefetch(&slots_[hash & (slots_.size() - 1)]); }

private:
    struct Slot {
        uint32_t index = 0;  // 0 for an empty slot, else the index + 1
        uint32_t hash = 0;
    };
    std::vector<Slot> slots_;
};

// A list's entries in order.
std::vector<Stock*> entriesOf(const StockList& list) {
    std::vector<Stock*> all;
    for (Stock* s = list.header.next; s != &list.tailer; s = s->next) all.push_back(s);
    return all;
}

// The list's entries in order, and the first entry of each barcode.
struct ListIndex {
    std::vector<Stock*> entries;
    TextIndex byBarcode;

    explicit ListIndex(const StockList& list) : entries(entriesOf(list)), byBarcode(entries.size()) {
        const auto at = [this](std::size_t k) { return std::string_view(entries[k]->barcode); };
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const uint32_t hash = TextIndex::hashOf(entries[i]->barcode);
            if (byBarcode.find(hash, entries[i]->barcode, at) < 0) byBarcode.add(hash, i);
        }
    }

    auto barcodeAt() const {
        return [this](std::size_t i) { return std::string_view(entries[i]->barcode); };
    }
    auto nameAt() const {
        return [this](std::size_t i) { return std::string_view(entries[i]->name); };
    }
};

auto barcodeOfRow(const std::vector<DeliveryRow>& rows) {
    return [&rows](std::size_t i) { return std::string_view(rows[i].barcode); };
}

RowProblem givenTwice(int64_t line, const char* field, const std::string& text, int64_t firstLine) {
    return problem(line, field,
                   quoted(fromCp949(text)) + " is given twice (first on line " + std::to_string(firstLine) + ")");
}

}  // namespace

// ==== Reading CSV ====

CsvReader::CsvReader(std::string_view text) : text_(text) {
    if (text_.starts_with(kByteOrderMark)) at_ = kByteOrderMark.size();
}

bool CsvReader::next(CsvRow& row, std::string& error) {
    if (at_ >= text_.size()) return false;
    row.line = line_;
    row.fields.clear();
    quoted_.clear();
    error.clear();
    const auto fieldEnd = [this](std::size_t at) {
        while (at < text_.size() && text_[at] != ',' && text_[at] != '\r' && text_[at] != '\n') ++at;
        return at;
    };
    for (;;) {
        if (at_ < text_.size() && text_[at_] == '"') {
            // Its quotes undoubled, the field is a text of its own; the texts
            // of the last row's quoted fields are reused.
            if (quoted_.size() == row.quotedTexts.size()) row.quotedTexts.emplace_back();
            std::string& field = row.quotedTexts[quoted_.size()];
            field.clear();
            quoted_.push_back(row.fields.size());
            row.fields.emplace_back();
            ++at_;
            bool closed = false;
            while (at_ < text_.size()) {
                const char c = text_[at_];
                if (c == '"') {
                    if (at_ + 1 < text_.size() && text_[at_ + 1] == '"') {
                        field += '"';
                        at_ += 2;
                        continue;
                    }
                    ++at_;
                    closed = true;
                    break;
                }
                if (c == '\n' || (c == '\r' && (at_ + 1 >= text_.size() || text_[at_ + 1] != '\n'))) ++line_;
                field += c;
                ++at_;
            }
            if (!closed && error.empty()) error = "a quoted field is not closed before the end of the file";
            // Anything between the closing quote and the comma is kept, but
            // the row is not what its writer meant.
            const std::size_t rest = at_;
            at_ = fieldEnd(at_);
            if (at_ > rest && error.empty()) error = "text follows the closing quote of a field";
            field.append(text_.substr(rest, at_ - rest));
        } else {
            const std::size_t from = at_;
            at_ = fieldEnd(at_);
            row.fields.push_back(text_.substr(from, at_ - from));
        }
        if (at_ < text_.size() && text_[at_] == ',') {
            ++at_;
            continue;
        }
        break;
    }
    // The quoted fields' texts no longer move now that the row is complete.
    for (std::size_t q = 0; q < quoted_.size(); ++q) row.fields[quoted_[q]] = row.quotedTexts[q];
    if (at_ < text_.size()) {
        // CR LF, LF, or a lone CR (an old Mac's) each end one line.
        if (text_[at_] == '\r' && at_ + 1 < text_.size() && text_[at_ + 1] == '\n') ++at_;
        ++at_;
        ++line_;
    }
    return true;
}

// ==== Checking rows ====

void readItemsCsv(std::string_view text, ItemRows& rows) {
    initStockList(rows.items);
    rows.lines.clear();
    rows.entries.clear();
    rows.barcodeHashes.clear();
    rows.nameHashes.clear();
    rows.longNames = 0;
    // Room for every row that can be good, made first, so that 200,000 rows
    // do not copy each vector over and over: a row per line at most, and no
    // good row shorter than 8 bytes ("a,0,b,0" and its line end).
    std::size_t lines = 1;
    for (std::size_t at = text.find('\n'); at != std::string_view::npos; at = text.find('\n', at + 1)) ++lines;
    const std::size_t most = std::min(lines, text.size() / 8 + 1);
    rows.lines.reserve(most);
    rows.entries.reserve(most);
    rows.barcodeHashes.reserve(most);
    rows.nameHashes.reserve(most);
    rows.problems = readTable<ItemRow>(
        text, {"name", "price", "barcode", "quantity"},
        [](const std::vector<std::string_view>& f, int64_t line, ItemRow& row, RowProblem& bad) {
            Stock& s = *row.entry;
            return readText(f[0], "name", line, s.name, bad) && readNumber(f[1], "price", line, false, s.price, bad) &&
                   readText(f[2], "barcode", line, s.barcode, bad) &&
                   readNumber(f[3], "quantity", line, true, s.quantity, bad);
        },
        [&rows](ItemRow&& row) {
            rows.barcodeHashes.push_back(TextIndex::hashOf(row.entry->barcode));
            rows.nameHashes.push_back(TextIndex::hashOf(row.entry->name));
            if (row.entry->name.size() > kScreenNameBytes) ++rows.longNames;
            rows.entries.push_back(row.entry.get());
            addStock(rows.items, std::move(row.entry));
            rows.lines.push_back(row.line);
        });
}

DeliveryRows readDeliveryCsv(std::string_view text) {
    DeliveryRows out;
    out.problems = readTable<DeliveryRow>(
        text, {"barcode", "quantity"},
        [](const std::vector<std::string_view>& f, int64_t line, DeliveryRow& row, RowProblem& bad) {
            return readText(f[0], "barcode", line, row.barcode, bad) &&
                   readNumber(f[1], "quantity", line, false, row.quantity, bad);
        },
        [&out](DeliveryRow&& row) { out.rows.push_back(std::move(row)); });
    return out;
}

bool readBarcode(std::string_view utf8, std::string& barcode, RowProblem& bad) {
    return readText(utf8, "barcode", 0, barcode, bad);
}

bool readPrice(std::string_view text, int32_t& price, RowProblem& bad) {
    return readNumber(text, "price", 0, false, price, bad);
}

// ==== Changing the list ====

std::vector<RowProblem> importItems(StockList& list, ItemRows& rows) {
    std::vector<RowProblem> problems;
    const std::vector<Stock*>& entries = rows.entries;
    TextIndex barcodes(entries.size()), names(entries.size());
    const auto barcodeAt = [&entries](std::size_t i) { return std::string_view(entries[i]->barcode); };
    const auto nameAt = [&entries](std::size_t i) { return std::string_view(entries[i]->name); };
    const std::vector<uint32_t>& barcodeHash = rows.barcodeHashes;
    const std::vector<uint32_t>& nameHash = rows.nameHashes;
    constexpr std::size_t kAhead = 16;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i + kAhead < entries.size()) {
            barcodes.prefetch(barcodeHash[i + kAhead]);
            names.prefetch(nameHash[i + kAhead]);
        }
        if (const int64_t earlier = barcodes.findLike(barcodeHash[i], i, barcodeAt); earlier >= 0) {
            problems.push_back(givenTwice(rows.lines[i], "barcode", entries[i]->barcode,
                                          rows.lines[static_cast<std::size_t>(earlier)]));
        } else if (const int64_t same = names.findLike(nameHash[i], i, nameAt); same >= 0) {
            problems.push_back(
                givenTwice(rows.lines[i], "name", entries[i]->name, rows.lines[static_cast<std::size_t>(same)]));
        } else {
            barcodes.add(barcodeHash[i], i);
            names.add(nameHash[i], i);
        }
    }
    if (!problems.empty()) return problems;
    // The rows' entries become the list's, relinked rather than copied.
    initStockList(list);
    if (!entries.empty()) {
        list.header.next = entries.front();
        entries.front()->prev = &list.header;
        list.tailer.prev = entries.back();
        entries.back()->next = &list.tailer;
        rows.items.header.next = &rows.items.tailer;
        rows.items.tailer.prev = &rows.items.header;
    }
    list.count = rows.items.count;
    rows.items.count = 0;
    return problems;
}

std::vector<RowProblem> mergeItems(StockList& list, const ItemRows& rows, int64_t& added, int64_t& changed) {
    std::vector<RowProblem> problems;
    const ListIndex onList(list);
    const std::vector<Stock*>& entries = rows.entries;
    const auto barcodeAt = [&entries](std::size_t i) { return std::string_view(entries[i]->barcode); };
    const auto nameAt = [&entries](std::size_t i) { return std::string_view(entries[i]->name); };
    TextIndex barcodes(entries.size());
    constexpr int64_t kNew = -1, kBad = -2;
    std::vector<int64_t> targets(entries.size(), kNew);  // the entry of the list each row replaces
    std::vector<bool> replaced(onList.entries.size(), false);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Stock& row = *entries[i];
        if (const int64_t earlier = barcodes.find(row.barcode, barcodeAt); earlier >= 0) {
            problems.push_back(
                givenTwice(rows.lines[i], "barcode", row.barcode, rows.lines[static_cast<std::size_t>(earlier)]));
            targets[i] = kBad;
            continue;
        }
        barcodes.add(TextIndex::hashOf(row.barcode), i);
        targets[i] = onList.byBarcode.find(row.barcode, onList.barcodeAt());
        if (targets[i] >= 0) replaced[static_cast<std::size_t>(targets[i])] = true;
    }
    // The names the list keeps, then those the rows bring.
    TextIndex kept(onList.entries.size());
    for (std::size_t e = 0; e < onList.entries.size(); ++e) {
        const std::string& name = onList.entries[e]->name;
        if (!replaced[e] && kept.find(name, onList.nameAt()) < 0) kept.add(TextIndex::hashOf(name), e);
    }
    TextIndex names(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (targets[i] == kBad) continue;
        const Stock& row = *entries[i];
        if (const int64_t entry = kept.find(row.name, onList.nameAt()); entry >= 0) {
            problems.push_back(problem(rows.lines[i], "name",
                                       quoted(fromCp949(row.name)) + " is the name of the item with barcode " +
                                           quoted(fromCp949(onList.entries[static_cast<std::size_t>(entry)]->barcode)) +
                                           ", which stays on the list"));
        } else if (const int64_t earlier = names.find(row.name, nameAt); earlier >= 0) {
            problems.push_back(
                givenTwice(rows.lines[i], "name", row.name, rows.lines[static_cast<std::size_t>(earlier)]));
        } else {
            names.add(TextIndex::hashOf(row.name), i);
        }
    }
    std::sort(problems.begin(), problems.end(),
              [](const RowProblem& a, const RowProblem& b) { return a.line < b.line; });
    if (!problems.empty()) return problems;
    added = 0;
    changed = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Stock& row = *entries[i];
        if (targets[i] >= 0) {
            Stock& entry = *onList.entries[static_cast<std::size_t>(targets[i])];
            entry.name = row.name;
            entry.price = row.price;
            entry.quantity = row.quantity;
            ++changed;
        } else {
            addStock(list, makeStock(row.name, row.barcode, row.quantity, row.price));
            ++added;
        }
    }
    return problems;
}

std::vector<RowProblem> receiveItems(StockList& list, const std::vector<DeliveryRow>& rows) {
    std::vector<RowProblem> problems;
    const ListIndex onList(list);
    TextIndex barcodes(rows.size());
    std::vector<Stock*> targets;
    targets.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const DeliveryRow& row = rows[i];
        const int64_t entry = onList.byBarcode.find(row.barcode, onList.barcodeAt());
        if (const int64_t earlier = barcodes.find(row.barcode, barcodeOfRow(rows)); earlier >= 0) {
            problems.push_back(
                givenTwice(row.line, "barcode", row.barcode, rows[static_cast<std::size_t>(earlier)].line));
        } else if (entry < 0) {
            problems.push_back(problem(row.line, "barcode", quoted(fromCp949(row.barcode)) + " is not on the list"));
        } else if (Stock* item = onList.entries[static_cast<std::size_t>(entry)];
                   !fitsInt32(int64_t{item->quantity} + row.quantity)) {
            problems.push_back(problem(row.line, "quantity",
                                       std::to_string(row.quantity) + " more than the " +
                                           std::to_string(item->quantity) + " on hand leaves the 32-bit range"));
        } else {
            barcodes.add(TextIndex::hashOf(row.barcode), i);
            targets.push_back(item);
        }
    }
    if (!problems.empty()) return problems;
    for (std::size_t i = 0; i < rows.size(); ++i) targets[i]->quantity += rows[i].quantity;
    return problems;
}

void removeItem(Stock* entry) {
    entry->prev->next = entry->next;
    entry->next->prev = entry->prev;
    delete entry;
}

// ==== Writing ====

std::string itemsCsv(const StockList& list, int64_t* notCp949) {
    std::string out = "name,price,barcode,quantity\r\n";
    const auto text = [&](const std::string& cp949) {
        std::string utf8 = fromCp949(cp949);
        // Only text that is not ASCII can hold bytes that are not CP949.
        if (notCp949 != nullptr && utf8 != cp949 && toCp949(utf8) != cp949) ++*notCp949;
        appendField(out, neutralised(utf8));
    };
    for (const Stock& s : items(list)) {
        text(s.name);
        out += ',';
        out += std::to_string(s.price);
        out += ',';
        text(s.barcode);
        out += ',';
        out += std::to_string(s.quantity);
        out += "\r\n";
    }
    return out;
}

std::size_t displayWidth(std::string_view utf8) {
    std::size_t width = 0;
    for (std::size_t at = 0; at < utf8.size();) {
        if (static_cast<unsigned char>(utf8[at]) < 0x80) {
            ++width;
            ++at;
            continue;
        }
        const std::optional<char32_t> cp = nextCodePoint(utf8, at);
        width += cp && isWide(*cp) ? 2 : 1;
    }
    return width;
}

std::string itemsTable(const StockList& list) {
    // Two walks: the columns' widths first, then the lines; a text that is
    // ASCII is shown as it is, so only the others are converted (twice).
    const auto shown = [](const std::string& cp949, std::string& utf8) -> std::string_view {
        if (std::all_of(cp949.begin(), cp949.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
            return cp949;
        }
        utf8 = fromCp949(cp949);
        return utf8;
    };
    const auto digits = [](int32_t n) {
        std::size_t count = n < 0 ? 2 : 1;
        for (int64_t v = n < 0 ? -int64_t{n} : n; v >= 10; v /= 10) ++count;
        return count;
    };
    std::size_t name = 4, barcode = 7, price = 5, quantity = 8;  // the heading's
    std::size_t bytes = 0;
    std::size_t count = 0;
    std::string utf8;
    for (const Stock& s : items(list)) {
        ++count;
        const std::string_view n = shown(s.name, utf8);
        name = std::max(name, displayWidth(n));
        bytes += n.size();
        const std::string_view b = shown(s.barcode, utf8);
        barcode = std::max(barcode, displayWidth(b));
        bytes += b.size();
        price = std::max(price, digits(s.price));
        quantity = std::max(quantity, digits(s.quantity));
    }
    std::string out;
    const auto line = [&](std::string_view n, std::string_view b, std::string_view p, std::string_view q) {
        out += n;
        out.append(name - displayWidth(n) + 2, ' ');
        out += b;
        out.append(barcode - displayWidth(b) + 2 + price - p.size(), ' ');
        out += p;
        out.append(2 + quantity - q.size(), ' ');
        out += q;
        out += '\n';
    };
    out.reserve(bytes + (count + 1) * (name + barcode + price + quantity + 8));
    line("name", "barcode", "price", "quantity");
    std::string nameText, barcodeText;
    for (const Stock& s : items(list)) {
        line(shown(s.name, nameText), shown(s.barcode, barcodeText), std::to_string(s.price),
             std::to_string(s.quantity));
    }
    return out;
}

}  // namespace pos

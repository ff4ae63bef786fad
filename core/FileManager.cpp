#include "FileManager.h"

#include <sys/stat.h>

#include <cerrno>
#include <fstream>
#include <set>

#include "clock.h"
#include "console.h"
#include "fileio.h"
#include "numbers.h"
#include "records.h"
#include "texts.h"

namespace pos {
namespace {

bool isSpace(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Reads white-space separated fields from a file, knowing where lines end.
class FieldReader {
public:
    explicit FieldReader(std::streambuf* buf) : buf_(buf) {}

    // The next field, or false at the end of the file or on a read error.
    bool next(std::string& field) {
        field.clear();
        try {
            int c = buf_->sgetc();
            while (c != eof && isSpace(c)) c = buf_->snextc();
            if (c == eof) return false;
            while (c != eof && !isSpace(c)) {
                field.push_back(static_cast<char>(c));
                c = buf_->snextc();
            }
            return true;
        } catch (const std::ios_base::failure&) {
            // A file buffer throws when a read fails (a folder, an I/O error).
            failed_ = true;
            field.clear();
            return false;
        }
    }

    // Skips the rest of the current line, its line end included.
    void skipLine() {
        try {
            int c = buf_->sgetc();
            while (c != eof && c != '\n') c = buf_->snextc();
            if (c == '\n') buf_->sbumpc();
        } catch (const std::ios_base::failure&) {
            failed_ = true;
        }
    }

    // True once a read has failed; the file then counts as unreadable.
    bool failed() const { return failed_; }

private:
    static constexpr int eof = std::char_traits<char>::eof();
    std::streambuf* buf_;
    bool failed_ = false;
};

void releaseEntries(StockList& list) {
    Stock* node = list.header.next;
    while (node != nullptr && node != &list.tailer) {
        Stock* next = node->next;
        delete node;
        node = next;
    }
}

void addDefaultStock(StockList& list) {
    addStock(list, makeStock("fruit", "001", 100, 100));
    addStock(list, makeStock("beer", "010", 100, 150));
}

void appendRecord(std::string& content, const Stock& entry) {
    content += entry.name;
    content += ' ';
    content += std::to_string(entry.price);
    content += ' ';
    content += entry.barcode;
    content += ' ';
    content += std::to_string(entry.quantity);
}

}  // namespace

StockList::StockList() {
    header.next = &tailer;
    tailer.prev = &header;
}

StockList::~StockList() { releaseEntries(*this); }

void initStockList(StockList& list) {
    releaseEntries(list);
    list.header = Stock{};
    list.tailer = Stock{};
    list.header.next = &list.tailer;
    list.tailer.prev = &list.header;
    list.count = 0;
}

std::unique_ptr<Stock> makeStock(std::string_view name, std::string_view barcode, int32_t quantity,
                                 int32_t price) {
    auto entry = std::make_unique<Stock>();
    entry->name = name;
    entry->barcode = barcode;
    entry->quantity = quantity;
    entry->price = price;
    return entry;
}

void linkStock(Stock* before, std::unique_ptr<Stock> entry) {
    Stock* node = entry.release();
    node->prev = before->prev;
    node->next = before;
    before->prev->next = node;
    before->prev = node;
}

void addStock(StockList& list, std::unique_ptr<Stock> entry) {
    linkStock(&list.tailer, std::move(entry));
    if (list.count < INT32_MAX) list.count += 1;
}

Stock* matchBarcode(const StockList& stockList, std::string_view barcode) {
    for (Stock* s = stockList.header.next; s != &stockList.tailer; s = s->next) {
        if (agreeInFirst(s->barcode, barcode, 3)) return s;
    }
    return nullptr;
}

int checkStockList(const StockList& stockList, std::string_view barcode, int32_t& price,
                   std::string& name) {
    const Stock* entry = matchBarcode(stockList, barcode);
    if (entry == nullptr) return 0;
    price = entry->price;
    name = entry->name;
    return 1;
}

Stock* findBarcode(const StockList& stockList, std::string_view barcode) {
    for (Stock* s = stockList.header.next; s != &stockList.tailer; s = s->next) {
        if (s->barcode == barcode) return s;
    }
    return nullptr;
}

StockFile readStockFile(const std::string& path, StockList& list) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return errno == ENOENT || errno == ENOTDIR ? StockFile::missing : StockFile::unreadable;
    }
    if (!S_ISREG(info.st_mode)) return StockFile::unreadable;
    std::ifstream file(path, std::ios::binary);
    if (!file.is_open()) return StockFile::unreadable;
    FieldReader reader(file.rdbuf());
    std::string name, price, barcode, quantity;
    while (reader.next(name)) {
        if (!reader.next(price)) break;
        const std::optional<int32_t> priceValue = parseInt32(price);
        if (!priceValue) {
            reader.skipLine();
            continue;
        }
        if (!reader.next(barcode) || !reader.next(quantity)) break;
        const std::optional<int32_t> quantityValue = parseInt32(quantity);
        if (!quantityValue) {
            reader.skipLine();
            continue;
        }
        addStock(list, makeStock(name, barcode, *quantityValue, *priceValue));
    }
    return reader.failed() ? StockFile::unreadable : StockFile::read;
}

std::unique_ptr<StockList> getStockList(const std::string& path, int32_t fileDay, StockFile* how) {
    auto list = std::make_unique<StockList>();
    const StockFile found = readStockFile(path, *list);
    if (how != nullptr) *how = found;
    if (found == StockFile::read) return list;
    initStockList(*list);
    if (found == StockFile::missing) {
        makeStockList(*list, fileDay);
    } else {
        // Never write over a real file that merely failed to open.
        addDefaultStock(*list);
    }
    say(text::fileNotOpened);
    return list;
}

void makeStockList(StockList& list, int32_t fileDay) {
    addDefaultStock(list);
    syncStockFile(list, fileDay);
}

std::string makesnum3(int32_t n) { return makesnum2(n); }

std::string stockFilePath(int32_t fileDay) { return stockFilePathOf("201709" + makesnum3(fileDay)); }

std::string stockFileContent(const StockList& stockList) {
    std::string content;
    for (const Stock* s = stockList.header.next; s != &stockList.tailer; s = s->next) {
        if (s != stockList.header.next) content += "\r\n";
        appendRecord(content, *s);
    }
    return content;
}

namespace {

std::set<std::string>& keptStockFiles() {
    static std::set<std::string> kept;
    return kept;
}

}  // namespace

void keepStockFile(const std::string& path) { keptStockFiles().insert(path); }

void releaseKeptStockFiles() { keptStockFiles().clear(); }

bool isKeptStockFile(const std::string& path) { return keptStockFiles().contains(path); }

bool writeStockFile(const std::string& path, std::string_view content) {
    if (isKeptStockFile(path) || !replaceFile(path, content)) {
        say(text::fileNotOpenedSpaced);
        return false;
    }
    return true;
}

void syncStockFile(const StockList& stockList, int32_t fileDay) {
    writeStockFile(stockFilePath(fileDay), stockFileContent(stockList));
}

void addToQuantity(Stock& entry, int64_t amount) {
    entry.quantity = clampToInt32(int64_t{entry.quantity} + amount);
}

void addReturnedStock(const StockList& returned, StockList& stockList) {
    for (const Stock* r = returned.header.next; r != &returned.tailer; r = r->next) {
        for (Stock* s = stockList.header.next; s != &stockList.tailer; s = s->next) {
            if (s->name == r->name) {
                addToQuantity(*s, r->quantity);
                break;
            }
        }
    }
}

void fixStockFile(const StockList& returned, StockList& stockList, const std::string& path) {
    addReturnedStock(returned, stockList);
    writeStockFile(path, stockFileContent(stockList));
}

std::string getMyClockFile() {
    std::ifstream file;
    if (!openRecord(timeFilePath(), file)) {
        say(text::fileNotOpenedSpaced);
        return "";
    }
    FieldReader reader(file.rdbuf());
    std::string word;
    if (reader.next(word)) say(word);
    if (reader.failed()) say(text::fileNotOpenedSpaced);
    return word;
}

void setMyClockFile(std::string_view text) {
    if (!replaceFile(timeFilePath(), text)) say(text::fileNotOpenedSpaced);
}

}  // namespace pos

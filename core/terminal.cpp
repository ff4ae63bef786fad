#include "terminal.h"

#include <cerrno>
#include <istream>
#include <optional>
#include <ostream>
#include <string>

#include "checkout.h"
#include "clock.h"
#include "console.h"
#include "numbers.h"
#include "quantity.h"
#include "refund.h"
#include "scan.h"
#include "screens.h"
#include "settlement.h"
#include "shop.h"
#include "stockreport.h"
#include "texts.h"

namespace pos {
namespace {

constexpr int kStartMinute = 10;

// The numbers the home menu takes as choices.
bool isMenuChoice(int32_t number) { return number >= 1 && number <= 7; }

// The home menu's answer with a barcode scanner beside the touch screen: one
// word. Exactly the barcode of a stock entry, even one that reads as a number
// ("001"), it is scanned into the sale there and then and is no choice (-1);
// any other word is the touch screen's (the choice 1..7, else -1; 0 at the
// end of input).
int readScannerOrTouchScreen(SaleList& sale, StockList& stockList) {
    const std::optional<std::string> word = readWord();
    if (!word) return 0;
    if (scanWholeBarcode(sale, stockList, *word) == 1) return -1;
    const std::optional<int32_t> number = parseInt32(*word);
    return number && isMenuChoice(*number) ? *number : -1;
}

// The stock list of a power-on. The first power-on of a run reads the day's
// file (the default stock when it is missing); later ones keep the running
// list when the day's file is missing or unreadable, so a new simulated day
// carries the shop's stock over instead of resetting it.
std::unique_ptr<StockList> powerOnStock(std::unique_ptr<StockList> running) {
    releaseKeptStockFiles();
    const int32_t today = day.load();
    const std::string path = onRealTime() ? todaysStockFilePath() : stockFilePathForDay(today);
    if (!running) {
        StockFileStatus found = StockFileStatus::read;
        std::unique_ptr<StockList> list = onRealTime() ? getTodaysStockList(&found) : getStockList(path, today, &found);
        // The file holds the shop's real counts even though it could not be
        // read now: no write of this power-on may replace it.
        if (found == StockFileStatus::unreadable) keepStockFile(path);
        return list;
    }
    auto fresh = std::make_unique<StockList>();
    const StockFileStatus found = readStockFile(path, *fresh);
    const int failure = errno;
    switch (found) {
        case StockFileStatus::read: return fresh;
        case StockFileStatus::missing:
            // A missing folder is named by the write that follows.
            writeStockFile(path, stockFileContent(*running));
            return running;
        case StockFileStatus::unreadable:
            keepStockFile(path);
            say(text::fileNotOpened);
            reportReadError(path, failure);
            return running;
    }
    return running;
}

}  // namespace

int PowerButtonInterface() {
    const IntAnswer answer = readInt();
    if (answer.kind == Answer::end) return -1;
    return answer.kind == Answer::number && answer.value == 1 ? 1 : 0;
}

int TouchScreenInterface() {
    const IntAnswer answer = readInt();
    if (answer.kind == Answer::end) return 0;
    if (answer.kind == Answer::number && isMenuChoice(answer.value)) return answer.value;
    return -1;
}

HomeExit homeView(SaleList& sale, StockList& stockList, bool scanner) {
    for (;;) {
        clearScreen();
        if (const std::optional<DateStamp> ended = takeDayChange()) createTotal(sale, stockList, *ended);
        saleListView(sale);
        custView(sale);
        say(text::menuLine);
        const int choice = scanner ? readScannerOrTouchScreen(sale, stockList) : TouchScreenInterface();
        switch (choice) {
            case 1: barcodeInputView(sale, stockList); break;
            case 2: numOfGoodsView(sale, stockList); break;
            case 3: inMoneyView(sale, stockList); break;
            case 4: returnView(sale, stockList); break;
            case 5: stockView(sale, stockList); break;
            case 7: createTotal(sale, stockList); break;
            case 6: return HomeExit::powerOff;
            default: break;
        }
        if (inputEnded()) return HomeExit::inputEnded;
    }
}

void powerView(int state, bool startClockThread, bool scanner) {
    std::unique_ptr<StockList> stock;
    for (;;) {
        // The real calendar is the machine's: nothing to start, and a power
        // off and on does not move it.
        if (startClockThread && !onRealTime()) startClock(kStartMinute);
        stock = powerOnStock(std::move(stock));
        SaleList sale;
        initSaleList(sale);
        while (state != 1) {
            clearScreen();
            say(text::powerOn);
            state = PowerButtonInterface();
            if (state < 0) return;
        }
        if (homeView(sale, *stock, scanner) == HomeExit::inputEnded) return;
        state = 0;
    }
}

int runTerminal(std::istream& in, std::ostream& o, const SessionOptions& options) {
    ConsoleScope console(in, o, options.runClear);
    removeShopTemporaries(Temporaries::ofGoneProcesses);
    getMyClockFile();
    if (onRealTime()) {
        watchDayChangesFromToday();
        settleDaysMissedWhileOff();
    }
    powerView(0, options.startClock, options.scanner);
    return 0;
}

}  // namespace pos

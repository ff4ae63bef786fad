// Start-up, the power-on sequence and the home menu.
#pragma once

#include <iosfwd>
#include <memory>

#include "FileManager.h"
#include "salelist.h"

namespace pos {

// How a terminal session is run.
struct SessionOptions {
    bool startClock = true;  // false: the calendar stays as it is (tests, fuzzing)
    bool runClear = true;    // false: the shell's "clear" is not run
    bool scanner = false;    // true: a barcode read at the home menu scans that item
};

// A whole terminal session on the given streams: removes stale temporaries,
// echoes the time file, then power cycles until the input ends. Returns 0.
int runTerminal(std::istream& in, std::ostream& out, const SessionOptions& options);

// The power button: 1 when the integer read is 1, otherwise 0; -1 at the end
// of input.
int PowerButtonInterface();

// The touch screen: the integer read when it lies in 1..7, otherwise -1; 0 at
// the end of input.
int TouchScreenInterface();

// The power-on sequences, one after another, until the input ends. `state` is
// the power button's state on entry (0: the prompt is shown); `scanner` is
// handed to the home menu.
void powerView(int state, bool startClockThread, bool scanner);

// How a home menu run ended.
enum class HomeExit { powerOff, inputEnded };

// The home menu loop on the current sale and stock list. With `scanner` (a
// barcode scanner beside the touch screen), an answer that is exactly the
// barcode of a stock entry scans that item, as choice 1 with that barcode
// would, and any other answer is a choice as TouchScreenInterface reads it.
HomeExit homeView(SaleList& sale, StockList& stockList, bool scanner);

}  // namespace pos

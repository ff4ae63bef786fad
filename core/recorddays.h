// The days a record folder holds daily records of: the stock files, logs and
// settlements named by a date stamp.
#pragma once

#include <string>
#include <vector>

#include "datestamp.h"
#include "records.h"

namespace pos {

// The days whose records of `kind` (one named by a date stamp) stand in its
// folder, in day order: each name of the kind that carries a date stamp
// either calendar writes, spelt as it writes it ("20250131", "201709100";
// never "2025131"). Anything else in the folder (temporaries among it) is
// passed over; an unreadable folder holds none.
std::vector<DateStamp> dailyRecordDays(const RecordKind& kind);

// Whether something stands at `path` (a file, a folder, a broken link): only
// a name that is certainly absent counts as none.
bool recordExists(const std::string& path);

}  // namespace pos

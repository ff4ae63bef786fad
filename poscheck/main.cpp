// poscheck: runs the self-checks against the core and exits with the number
// of failed checks.
#include <string_view>

#include "console.h"
#include "datestamp.h"
#include "descriptors.h"
#include "shop.h"
#include "test.h"

namespace {

// Beyond any count of failed checks: another program holds the shop folder.
constexpr int kShopTaken = 75;

}  // namespace

int main(int argc, char** argv) {
    pos::openStandardDescriptors();
    // --real-time checks the stock file a terminal on the real calendar
    // loads; any other argument is ignored, as every one always was.
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--real-time") pos::useCalendar(pos::Calendar::real);
    }
    pos::setProgramName("poscheck");
    if (!pos::takeShop("poscheck")) return kShopTaken;
    return poscheck::runChecks();
}

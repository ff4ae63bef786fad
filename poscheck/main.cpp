// poscheck: runs the self-checks against the core and exits with the number
// of failed checks.
#include "console.h"
#include "descriptors.h"
#include "shop.h"
#include "test.h"

namespace {

// Beyond any count of failed checks: another program holds the shop folder.
constexpr int kShopTaken = 75;

}  // namespace

int main() {
    pos::openStandardDescriptors();
    pos::setProgramName("poscheck");
    if (!pos::takeShop("poscheck")) return kShopTaken;
    return poscheck::runChecks();
}

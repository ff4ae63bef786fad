/*
 * Guards the shop's records against a user's output path and words the failures of output writes.
 * The path is resolved first, then made relative to the shop folder and checked against the record
 * paths.
 */
#include "output.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "console.h"
#include "fileio.h"
#include "records.h"

namespace pos {

std::string outputRefusal(const std::string& output, const std::string& shop) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path folder = fs::canonical(shop, ec);
    if (ec) return "";
    const std::string target = outputTarget(fs::absolute(output, ec).string());
    const std::string root = folder.string();
    std::string relative;
    if (target == root) {
        relative = kShopRoot;
    } else if (target.starts_with(root == "/" ? root : root + "/")) {
        // With root "/a/shop", "/a/shop/x/y" becomes "x/y"; the added slash keeps "/a/shop2/x"
        // from matching. The root "/" already ends in one.
        relative = target.substr(root == "/" ? 1 : root.size() + 1);
    } else {
        return "";
    }
    // Comparing the first component alone covers a record folder at any depth below it.
    const std::size_t slash = relative.find('/');
    if (slash != std::string::npos && findRecordFolder(relative.substr(0, slash)) != nullptr) {
        return "will not write into a record folder of the shop: " + target;
    }
    if (isShopRecordPath(relative)) return "will not write over a record of the shop: " + target;
    return "";
}

std::string outputFailure(int cause, const std::string& output) {
    std::string reason = std::strerror(cause);
    struct stat info {};
    // ENXIO has other causes too, so the hint needs stat to confirm a FIFO.
    if (cause == ENXIO && ::stat(output.c_str(), &info) == 0 && S_ISFIFO(info.st_mode)) {
        reason += " (nothing is reading this FIFO)";
    }
    return reason;
}

bool writeStandardOutput(std::string_view content) {
    // fwrite may only fill the buffer, so a full disk can first show at the flush.
    if (std::fwrite(content.data(), 1, content.size(), stdout) != content.size() || std::fflush(stdout) != 0) {
        reportFile("standard output", std::strerror(errno));
        return false;
    }
    return true;
}

}  // namespace pos

/*
 * Gives each fuzz run an empty shop in a temporary folder and checks afterwards that files landed
 * only where records belong. The folder tree is made once per process, on first use; freshShop
 * then empties just the record folders and enters the shop, so relative record paths resolve
 * inside it. A target calls freshShop before putFile and the code under test, and checkShop after
 * them. A broken expectation ends in fail, whose abort also skips the removal registered for a
 * normal exit.
 */
#include "shop.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <ostream>
#include <streambuf>
#include <vector>

#include "records.h"

namespace posfuzz {
namespace {

struct Shop {
    std::string parent;  // holds nothing but the shop
    std::string root;
};

struct Entry {
    std::string name;
    bool folder;
};

// lstat does not follow links, so a link to a folder counts as a file and removeTree unlinks it
// without touching its target.
bool isFolder(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::vector<Entry> entriesOf(const std::string& folder) {
    std::vector<Entry> entries;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) fail("a shop folder cannot be listed");
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        // Some file systems report no type here; only then is the extra lstat needed.
        const bool folderEntry = entry->d_type == DT_UNKNOWN ? isFolder(folder + "/" + name) : entry->d_type == DT_DIR;
        entries.push_back({name, folderEntry});
    }
    ::closedir(dir);
    return entries;
}

bool isRecordFolder(const std::string& name) {
    for (const char* folder : pos::kShopFolders) {
        if (name == folder) return true;
    }
    return false;
}

void removeTree(const std::string& path, bool folder) {
    if (folder) {
        for (const Entry& entry : entriesOf(path)) removeTree(path + "/" + entry.name, entry.folder);
        ::rmdir(path.c_str());
    } else {
        ::unlink(path.c_str());
    }
}

Shop& shop() {
    // The Shop is never deleted, so the exit handler can still read its paths.
    static Shop* made = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/posfuzz-XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (::mkdtemp(name.data()) == nullptr) fail("no temporary folder for the shop");
        auto* s = new Shop{name.data(), std::string(name.data()) + "/shop"};
        if (::mkdir(s->root.c_str(), 0777) != 0) fail("the shop folder cannot be made");
        for (const char* folder : pos::kShopFolders) {
            if (::mkdir((s->root + "/" + folder).c_str(), 0777) != 0) fail("a record folder cannot be made");
        }
        std::atexit([] { removeTree(shop().parent, true); });
        return s;
    }();
    return *made;
}

class NullBuffer : public std::streambuf {
protected:
    // not_eof keeps the result from being eof, which the stream would take as a failed write.
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char* /*s*/, std::streamsize n) override { return n; }
};

}  // namespace

void fail(const char* what) {
    std::fprintf(stderr, "posfuzz: %s\n", what);
    std::abort();
}

void freshShop() {
    Shop& s = shop();
    if (::chdir(s.root.c_str()) != 0) fail("the shop folder cannot be entered");
    for (const char* folder : pos::kShopFolders) {
        for (const Entry& entry : entriesOf(folder)) removeTree(std::string(folder) + "/" + entry.name, entry.folder);
    }
}

void checkShop() {
    Shop& s = shop();
    // A path that climbs one level, such as "../x", lands in the parent folder and is caught here.
    for (const Entry& entry : entriesOf(s.parent)) {
        if (entry.name != "shop") fail("a file was written beside the shop folder");
    }
    std::size_t folders = 0;
    for (const Entry& entry : entriesOf(s.root)) {
        if (!isRecordFolder(entry.name) || !entry.folder) {
            fail("a file was written into the shop folder outside the record folders");
        }
        ++folders;
    }
    // Names within a folder are unique and each one counted is a record folder, so equal counts
    // mean that none is missing.
    if (folders != std::size(pos::kShopFolders)) fail("a record folder went missing");
    for (const char* folder : pos::kShopFolders) {
        for (const Entry& entry : entriesOf(s.root + "/" + folder)) {
            if (entry.folder) fail("a folder was made inside a record folder");
            if (entry.name[0] == '.') fail("a temporary file was left behind");
        }
    }
}

void putFile(const std::string& path, std::string_view bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Flushing here brings out a failed open or write, which the destructor would swallow.
    if (!file.flush()) fail("a seed file cannot be written");
}

std::string_view bytesOf(const uint8_t* data, std::size_t size) {
    // An empty input may come with a null pointer, so `data` is not used then.
    return size == 0 ? std::string_view() : std::string_view(reinterpret_cast<const char*>(data), size);
}

std::ostream& nullOut() {
    static NullBuffer buffer;
    static std::ostream stream(&buffer);
    return stream;
}

}  // namespace posfuzz

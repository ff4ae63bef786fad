// The report page rendered by Debian's chromium, headless: the DOM it builds
// holds the day totals, a screenshot is not blank and the page prints to a
// PDF. Set REPORT_SCREENSHOT=path to keep the screenshot of the scripted day.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "harness.h"
#include "shopday.h"

namespace {

namespace fs = std::filesystem;

// chromium on PATH, or "" when it is not there.
std::string chromium() {
    const char* path = std::getenv("PATH");
    std::string rest = path != nullptr ? path : "";
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        const std::string folder = rest.substr(0, colon);
        rest = colon == std::string::npos ? "" : rest.substr(colon + 1);
        const std::string candidate = (folder.empty() ? "." : folder) + "/chromium";
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return "";
}

std::string grouped(std::string digits) {
    const bool negative = !digits.empty() && digits[0] == '-';
    if (negative) digits.erase(0, 1);
    for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
    return negative ? "-" + digits : digits;
}

// A page that reads a PNG back through a canvas and writes how many colours
// its pixels have (up to 1000) into its DOM; it needs a browser that lets
// file pages read files (--allow-file-access-from-files).
constexpr std::string_view kPixelCheck = R"(<!DOCTYPE html><html><body><p id="colours">none</p><script>
const img = new Image();
img.onload = () => {
  const c = document.createElement('canvas'); c.width = img.width; c.height = img.height;
  const g = c.getContext('2d'); g.drawImage(img, 0, 0);
  const d = g.getImageData(0, 0, c.width, c.height).data;
  const seen = new Set();
  for (let i = 0; i < d.length && seen.size < 1000; i += 4) seen.add((d[i] << 16) | (d[i + 1] << 8) | d[i + 2]);
  document.getElementById('colours').textContent = 'colours ' + seen.size;
};
img.src = new URLSearchParams(location.search).get('png');
</script></body></html>
)";

class Browser : public testing::Test {
protected:
    static void SetUpTestSuite() {
        shop_ = new e2e::Shop;
        if (!e2e::runShopDay(*shop_)) return;
        e2e::RunOptions options;
        const e2e::RunResult page = shop_->run(e2e::posreport(), "", options);
        options.args = {"--csv", "-o", "-"};
        const e2e::RunResult csv = shop_->run(e2e::posreport(), "", options);
        ready_ = page.exitCode == 0 && csv.exitCode == 0;
        csv_ = csv.out;
        shop_->write("pixels.html", kPixelCheck);
        shop_->write("blank.html", "<!DOCTYPE html><html><body style=\"background:#fff\"></body></html>");
    }
    static void TearDownTestSuite() {
        delete shop_;
        shop_ = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(ready_) << "the scripted day or its report did not go through";
        ASSERT_FALSE(chromium().empty()) << "chromium is not on PATH (scripts/setup.sh test installs it)";
    }

    // Runs chromium headless on a file of the shop with a new, empty profile.
    static e2e::RunResult browse(std::vector<std::string> args, const std::string& file) {
        const std::string profile = shop_->path("profile-" + std::to_string(++runs_));
        fs::create_directory(profile);
        e2e::RunOptions options;
        options.args = {"--headless",
                        "--disable-gpu",
                        "--disable-quic",
                        "--no-first-run",
                        "--disable-background-networking",
                        "--disable-component-update",
                        "--disable-sync",
                        "--user-data-dir=" + profile};
        // Its sandbox refuses to start as root; only then is it turned off.
        if (::geteuid() == 0) options.args.push_back("--no-sandbox");
        options.args.insert(options.args.end(), args.begin(), args.end());
        options.args.push_back("file://" + shop_->path(file));
        return shop_->run(chromium(), "", options);
    }

    // How many colours the PNG's pixels have, as the browser decodes it.
    static std::string coloursOf(const std::string& png) {
        const e2e::RunResult r = browse({"--allow-file-access-from-files", "--virtual-time-budget=10000", "--dump-dom"},
                                        "pixels.html?png=" + png);
        const std::size_t at = r.out.find("<p id=\"colours\">");
        if (at == std::string::npos) return "no answer: " + r.out + r.err;
        return r.out.substr(at + 16, r.out.find("</p>", at) - at - 16);
    }

    static e2e::Shop* shop_;
    static bool ready_;
    static std::string csv_;
    static int runs_;
};

e2e::Shop* Browser::shop_ = nullptr;
bool Browser::ready_ = false;
std::string Browser::csv_;
int Browser::runs_ = 0;

// Every day's row and the total row, with the figures the CSV gives.
TEST_F(Browser, TheDomHoldsTheDayTotals) {
    const e2e::RunResult r = browse({"--dump-dom"}, "report.html");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::size_t rows = 0;
    for (std::size_t at = csv_.find("\r\n") + 2; at < csv_.size(); at = csv_.find("\r\n", at) + 2) {
        const std::string row = csv_.substr(at, csv_.find("\r\n", at) - at);
        std::vector<std::string> fields;
        std::size_t f = 0;
        for (std::size_t comma; (comma = row.find(',', f)) != std::string::npos; f = comma + 1) {
            fields.push_back(row.substr(f, comma - f));
        }
        fields.push_back(row.substr(f));
        ASSERT_GE(fields.size(), 7u) << row;
        std::string cells = "<th scope=\"row\">" + (fields[0] == "total" ? std::string("Total") : fields[0]) + "</th>";
        for (std::size_t i = 1; i <= 6; ++i) cells += "<td class=\"n\">" + grouped(fields[i]) + "</td>";
        EXPECT_NE(r.out.find(cells), std::string::npos) << cells;
        ++rows;
    }
    EXPECT_GE(rows, 3u);
}

// The page's screenshot has many colours where a blank page's has one: the
// check itself can tell them apart.
TEST_F(Browser, AScreenshotIsNotBlank) {
    const std::string shot = shop_->path("report.png");
    const e2e::RunResult r =
        browse({"--window-size=1100,1820", "--hide-scrollbars", "--screenshot=" + shot}, "report.html");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_TRUE(shop_->exists("report.png"));
    EXPECT_TRUE(shop_->read("report.png").starts_with("\x89PNG\r\n\x1A\n"));
    const std::string colours = coloursOf("report.png");
    ASSERT_TRUE(colours.starts_with("colours ")) << colours;
    EXPECT_GT(std::stoi(colours.substr(8)), 10) << colours;

    const e2e::RunResult blank =
        browse({"--window-size=400,300", "--screenshot=" + shop_->path("blank.png")}, "blank.html");
    ASSERT_EQ(blank.exitCode, 0) << blank.err;
    EXPECT_EQ(coloursOf("blank.png"), "colours 1");

    if (const char* keep = std::getenv("REPORT_SCREENSHOT"))
        fs::copy_file(shot, keep, fs::copy_options::overwrite_existing);
}

TEST_F(Browser, ThePagePrintsToAPdf) {
    const std::string pdf = shop_->path("report.pdf");
    const e2e::RunResult r = browse({"--no-pdf-header-footer", "--print-to-pdf=" + pdf}, "report.html");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_TRUE(shop_->exists("report.pdf"));
    const std::string bytes = shop_->read("report.pdf");
    EXPECT_TRUE(bytes.starts_with("%PDF-"));
    EXPECT_NE(bytes.find("%%EOF", bytes.size() > 64 ? bytes.size() - 64 : 0), std::string::npos);
    EXPECT_NE(bytes.find("/Type /Page"), std::string::npos);
}

}  // namespace

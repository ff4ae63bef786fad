// The receipt file and the daily sale log, byte for byte.
#include "salerecords.h"

#include <gtest/gtest.h>

#include "shop_fixture.h"
#include "texts.h"

namespace {

using postest::readFile;

// The worked example: two fruit at 100 and one beer at 150, day 27, 13:40.
const std::string kReceipt =
    "\xBF\xB5\xBC\xF6\xC1\xF5 \xB9\xF8\xC8\xA3 : 2017.09.27.13.40.\r\n"  // 영수증 번호 :
    "\xB3\xAF\xC2\xA5 : 2017.09.27.\r\n"                                // 날짜 :
    "\xC6\xC7\xB8\xC5\xBB\xF3\xC7\xB0\r\n"                              // 판매상품
    "fruit, 100, 2, 200\r\n"
    "beer, 150, 1, 150\r\n"
    "\xC3\xD1\xBE\xD7  350";  // 총액
const std::string kLogEntry =
    "\xBF\xB5\xBC\xF6\xC1\xF5 \xB9\xF8\xC8\xA3 : 2017.09.27.13.40\r\n"
    "\xC6\xC7\xB8\xC5\xBB\xF3\xC7\xB0\r\n"
    "fruit,\t100,\t2,\t200\r\n"
    "beer,\t150,\t1,\t150\r\n"
    "\xC3\xD1\xBE\xD7  350\r\n";

void fillWorkedExample(pos::SaleList& sale) {
    postest::fillSale(sale, {{"001", "fruit", 100, 2}, {"010", "beer", 150, 1}});
}

TEST(SaleRecords, BuildersGiveTheWorkedExampleBytes) {
    pos::SaleList sale;
    fillWorkedExample(sale);
    EXPECT_EQ(pos::receiptContent(sale, "27", "13", "40"), kReceipt);
    EXPECT_EQ(pos::saleLogEntry(sale, "27", "13", "40"), kLogEntry);
}

class SaleRecordFiles : public testing::Test {
protected:
    postest::ShopFolder shop;
};

TEST_F(SaleRecordFiles, WorkedExampleWritesReceiptAndLogEntry) {
    postest::CalendarAt at(27, 13, 40);
    pos::SaleList sale;
    fillWorkedExample(sale);
    sale.total = 0;  // both writers store the sum of the lines
    postest::Dialogue console;
    pos::createReceipt(sale);
    EXPECT_EQ(sale.total, 350);
    sale.total = 1;
    pos::setSalemanage(sale);
    EXPECT_EQ(sale.total, 350);
    EXPECT_EQ(readFile("sale/sale_201709271340.txt"), kReceipt);
    EXPECT_EQ(readFile("saleinfo/20170927_sale_management.txt"), kLogEntry);
    EXPECT_EQ(postest::namesIn("sale"), std::vector<std::string>{"sale_201709271340.txt"});
    EXPECT_EQ(console.printed(), "");
}

// One line, and single-digit day, hour and minute padded in the names and headers.
TEST_F(SaleRecordFiles, OneLineSaleOnDay28At0506) {
    postest::CalendarAt at(28, 5, 6);
    pos::SaleList sale;
    postest::fillSale(sale, {{"010", "beer", 150, 3}});
    postest::Dialogue console;
    pos::createReceipt(sale);
    pos::setSalemanage(sale);
    const std::string number = std::string(pos::text::receiptNumberLabel) + "2017.09.28.05.06";
    EXPECT_EQ(readFile("sale/sale_201709280506.txt"),
              number + ".\r\n" + std::string(pos::text::dateLabel) + "2017.09.28.\r\n" +
                  std::string(pos::text::soldSection) + "beer, 150, 3, 450\r\n" +
                  std::string(pos::text::totalLabel) + "450");
    EXPECT_EQ(readFile("saleinfo/20170928_sale_management.txt"),
              number + "\r\n" + std::string(pos::text::soldSection) + "beer,\t150,\t3,\t450\r\n" +
                  std::string(pos::text::totalLabel) + "450\r\n");
}

TEST_F(SaleRecordFiles, TwoCheckoutsAppendTwoEntriesAndTheLaterReceiptReplaces) {
    postest::CalendarAt at(27, 13, 40);
    postest::Dialogue console;
    pos::SaleList first;
    fillWorkedExample(first);
    pos::createReceipt(first);
    pos::setSalemanage(first);
    pos::SaleList second;
    postest::fillSale(second, {{"001", "fruit", 100, 1}});
    pos::createReceipt(second);
    pos::setSalemanage(second);
    EXPECT_EQ(readFile("saleinfo/20170927_sale_management.txt"),
              kLogEntry + pos::saleLogEntry(second, "27", "13", "40"));
    // Same minute, same receipt number: the second receipt replaces the first.
    EXPECT_EQ(readFile("sale/sale_201709271340.txt"), pos::receiptContent(second, "27", "13", "40"));
    EXPECT_EQ(postest::namesIn("sale").size(), 1u);
}

TEST(SaleRecords, NegativeAndLargeAmountsInPlainDecimal) {
    pos::SaleList sale;
    postest::fillSale(sale, {{"001", "fruit", -5, 3}, {"020", "gold", 2000000000, 1}});
    const std::string receipt = pos::receiptContent(sale, "27", "00", "00");
    EXPECT_NE(receipt.find("fruit, -5, 3, -15\r\n"), std::string::npos);
    EXPECT_NE(receipt.find("gold, 2000000000, 1, 2000000000\r\n"), std::string::npos);
    EXPECT_TRUE(receipt.ends_with(std::string(pos::text::totalLabel) + "1999999985"));
}

TEST_F(SaleRecordFiles, MissingFoldersAreReportedAndNothingIsWritten) {
    postest::CalendarAt at(27, 13, 40);
    std::filesystem::remove("sale");
    std::filesystem::remove("saleinfo");
    pos::SaleList sale;
    fillWorkedExample(sale);
    postest::Dialogue console;
    pos::createReceipt(sale);
    EXPECT_EQ(console.printed(), pos::text::fileNotOpened);
    pos::setSalemanage(sale);
    EXPECT_EQ(console.printed(), std::string(pos::text::fileNotOpened) + std::string(pos::text::fileNotOpened));
    EXPECT_FALSE(std::filesystem::exists("sale"));
    EXPECT_FALSE(std::filesystem::exists("saleinfo"));
    EXPECT_EQ(sale.total, 350);
}

TEST_F(SaleRecordFiles, AFailedReceiptWriteLeavesTheOldReceipt) {
    postest::CalendarAt at(27, 13, 40);
    postest::WriteFaultGuard guard;
    postest::writeFile("sale/sale_201709271340.txt", "old");
    pos::setWriteFault([](const std::string& path) { return path.starts_with("sale/"); });
    pos::SaleList sale;
    fillWorkedExample(sale);
    postest::Dialogue console;
    pos::createReceipt(sale);
    pos::setSalemanage(sale);
    EXPECT_EQ(console.printed(), pos::text::fileNotOpened);
    EXPECT_EQ(readFile("sale/sale_201709271340.txt"), "old");
    EXPECT_EQ(postest::namesIn("sale"), std::vector<std::string>{"sale_201709271340.txt"});
    EXPECT_EQ(readFile("saleinfo/20170927_sale_management.txt"), kLogEntry);
}

}  // namespace

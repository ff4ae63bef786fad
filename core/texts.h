// Every text the terminal shows or writes, in one place.
// Korean texts are CP949 bytes written as hex escapes (any compiler gives the
// same bytes); the Korean stands beside each. ASCII that follows an escape is
// a separate literal so it cannot be read as part of the escape.
#pragma once

#include <string_view>

namespace pos::text {

// ---- Start-up, power-on and home menu ----
inline constexpr std::string_view powerOn = "1. power on  ";
inline constexpr std::string_view menuLine = "1.InBarcode 2:NumOfGoods 3:Sell 4:Refund 5:Stock 6:Power Off \n";
inline constexpr std::string_view backPrompt = "1. \xB5\xDA\xB7\xCE ";  // 1. 뒤로

// ---- Failure lines ----
inline constexpr std::string_view fileNotOpened = "file not opened!\n";
inline constexpr std::string_view fileNotOpenedSpaced = " file not opened\n";
// Reasons on standard error, after the failed file's name, where the system
// gives none of its own.
inline constexpr std::string_view notARegularFile = "not a regular file";
inline constexpr std::string_view linkNotFollowed = "a symbolic link, which is not followed";
inline constexpr std::string_view keptUnread = "left as it is, since power-on could not read it";
inline constexpr std::string_view failedForNoKnownReason = "failed";
// After a log's name on standard error: "a line longer than 1048576 bytes is
// not read", "3 lines longer than 1048576 bytes are not read".
inline constexpr std::string_view oneLineNotRead = "a line longer than ";
inline constexpr std::string_view bytesNotRead = " bytes is not read";
inline constexpr std::string_view linesNotRead = " lines longer than ";
inline constexpr std::string_view bytesNotReadMany = " bytes are not read";

// ---- Screens ----
inline constexpr std::string_view rule =
    "  ------------------------------------------------------------------------------\n";
inline constexpr std::string_view closingRule =
    " -------------------------------------------------------------------------------\n";
inline constexpr std::string_view casherTitle = "      Casher View \n";
inline constexpr std::string_view columnHeads = " number\t  |name\t  |price\t  |quantity\t  |totalprice\t  |\n";
inline constexpr std::string_view customerTitle = " Customer View \n";
inline constexpr std::string_view totalBuy = " Total Buy : ";
inline constexpr std::string_view cashLabel = " Cash : ";
inline constexpr std::string_view changeLabel = " Change : ";
inline constexpr std::string_view amountEnd = "\t    \n";
inline constexpr std::string_view listBar = "\xA4\xD3";  // ㅣ

// ---- Scanning, quantities, payment ----
inline constexpr std::string_view scanPrompt =
    "\xB9\xD9\xC4\xDA\xB5\xE5\xB9\xF8\xC8\xA3\xC0\xD4\xB7\xC2\n";  // 바코드번호입력
inline constexpr std::string_view lineNumberPrompt = "No:";
inline constexpr std::string_view howMany = "how many?\n";
inline constexpr std::string_view shortStock =
    " \xB0\xB3\xBC\xF6\xB0\xA1 \xBA\xCE\xC1\xB7\xC7\xD5\xB4\xCF\xB4\xD9.\n";  // " 개수가 부족합니다."
inline constexpr std::string_view removePrompt =
    "\xBB\xE8\xC1\xA6\xC7\xD2 \xB9\xF8\xC8\xA3 \xC0\xD4\xB7\xC2\n";                          // 삭제할 번호 입력
inline constexpr std::string_view cashPrompt = "\xB9\xDE\xC0\xBA\xB5\xB7 \xC0\xD4\xB7\xC2";  // 받은돈 입력
inline constexpr std::string_view cashShort =
    "\xB9\xDE\xC0\xBA \xB5\xB7\xC0\xCC \xC0\xFB\xBD\xC0\xB4\xCF\xB4\xD9.\n";  // 받은 돈이 적습니다.

// ---- Record words ----
inline constexpr std::string_view receiptNumberLabel =
    "\xBF\xB5\xBC\xF6\xC1\xF5 \xB9\xF8\xC8\xA3 : ";                                            // "영수증 번호 : "
inline constexpr std::string_view dateLabel = "\xB3\xAF\xC2\xA5 : ";                           // "날짜 : "
inline constexpr std::string_view soldSection = "\xC6\xC7\xB8\xC5\xBB\xF3\xC7\xB0\r\n";        // 판매상품
inline constexpr std::string_view totalLabel = "\xC3\xD1\xBE\xD7  ";                           // "총액  "
inline constexpr std::string_view refundedSection = "\xC8\xAF\xBA\xD2\xBB\xF3\xC7\xB0\r\n";    // 환불상품
inline constexpr std::string_view refundAmountLabel = "\xC8\xAF\xBA\xD2 \xB1\xDD\xBE\xD7 : ";  // "환불 금액 : "
inline constexpr std::string_view refundLogTotalLabel = "\xC8\xAF\xBA\xD2\xBE\xD7 : ";         // "환불액 : "
inline constexpr std::string_view salesSumLabel = "\xC6\xC7\xB8\xC5\xB1\xDD\xBE\xD7 : ";       // "판매금액 : "
inline constexpr std::string_view refundSumLabel = "\xC8\xAF\xBA\xD2\xB1\xDD\xBE\xD7 : ";      // "환불금액 : "

// Tokens the log and receipt readers look for.
inline constexpr std::string_view receiptWord = "\xBF\xB5\xBC\xF6\xC1\xF5";      // 영수증
inline constexpr std::string_view totalWord = "\xC3\xD1\xBE\xD7";                // 총액
inline constexpr std::string_view refundTotalWord = "\xC8\xAF\xBA\xD2\xBE\xD7";  // 환불액

// ---- Refund dialogue ----
inline constexpr std::string_view receiptPrompt =
    "\xBF\xB5\xBC\xF6\xC1\xF5 \xB9\xF8\xC8\xA3\xB8\xA6 \xC0\xD4\xB7\xC2\xC7\xCF\xBC\xBC\xBF\xE4."
    " (YYYYMMDDhhmm)\n";  // 영수증 번호를 입력하세요. (YYYYMMDDhhmm)
// The same under the real calendar, whose receipt numbers carry the second.
inline constexpr std::string_view receiptPromptToTheSecond =
    "\xBF\xB5\xBC\xF6\xC1\xF5 \xB9\xF8\xC8\xA3\xB8\xA6 \xC0\xD4\xB7\xC2\xC7\xCF\xBC\xBC\xBF\xE4."
    " (YYYYMMDDhhmmss)\n";  // 영수증 번호를 입력하세요. (YYYYMMDDhhmmss)
inline constexpr std::string_view refundConfirm =
    "\xC1\xA4\xB8\xBB \xC8\xAF\xBA\xD2\xC7\xCF\xBD\xC3\xB0\xDA\xBD\xC0\xB4\xCF\xB1\xEE"
    " yes=1 no=-1?\n";  // 정말 환불하시겠습니까 yes=1 no=-1?
inline constexpr std::string_view saleDateLabel = "\xC6\xC7\xB8\xC5 \xB3\xAF\xC2\xA5 : ";   // "판매 날짜 : "
inline constexpr std::string_view yearUnit = "\xB3\xE2 ";                                   // "년 "
inline constexpr std::string_view monthUnit = "\xBF\xF9 ";                                  // "월 "
inline constexpr std::string_view dayUnit = "\xC0\xCF ";                                    // "일 "
inline constexpr std::string_view hourUnit = "\xBD\xC3 ";                                   // "시 "
inline constexpr std::string_view minuteUnit = "\xBA\xD0 ";                                 // "분 "
inline constexpr std::string_view summaryQuantity = " | \xBC\xF6\xB7\xAE : ";               // " | 수량 : "
inline constexpr std::string_view summaryUnitPrice = " / \xB4\xDC\xB0\xA1 : ";              // " / 단가 : "
inline constexpr std::string_view summaryAmount = " / \xC6\xC7\xB8\xC5 \xB1\xDD\xBE\xD7 ";  // " / 판매 금액 "
inline constexpr std::string_view alreadyRefunded =
    "\xC0\xCC\xB9\xCC \xC8\xAF\xBA\xD2\xB5\xC8 \xBF\xB5\xBC\xF6\xC1\xF5\xC0\xD4\xB4\xCF\xB4\xD9.\n";  // 이미 환불된 영수증입니다.
inline constexpr std::string_view nothingToRefund =
    "\xC8\xAF\xBA\xD2\xC7\xD2 \xB3\xBB\xBF\xAA\xC0\xCC \xBE\xF8\xBD\xC0\xB4\xCF\xB4\xD9.\n";  // 환불할 내역이 없습니다.

// ---- Stock report ----
inline constexpr std::string_view stockTitle = "\xC0\xE7\xB0\xED \xC8\xAE\xC0\xCE\n";  // 재고 확인

}  // namespace pos::text

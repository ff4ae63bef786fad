# A shop of many days, byte for byte as the terminal writes its sales (CP949
# words, CR LF): n sale entries, `perday` a day (at most 1,440, one a minute,
# so every receipt number is distinct), each with its receipt file when
# `receipts` is 1. A day's log and receipts are those of a real date from
# 2017-01-01 on (28 days a month), so the dates go on as far as n needs.
#
#   n         sale entries
#   perday    entries a day (default 1000)
#   receipts  1 to write every entry's receipt file, 0 for the logs alone
#   logs      the path of a day's sale log in the shop folder (its record
#             folders exist), @ where its date stamp goes
#   numbered  the path of a receipt there, @ where its receipt number goes
#             (both as posterm --records names them)
function pad(v) { return sprintf("%02d", v) }
function named(path, stamp) { sub(/@/, stamp, path); return path }
BEGIN {
    if (perday == "" || perday < 1 || perday > 1440) perday = 1000
    label = sprintf("%c%c%c%c%c%c %c%c%c%c : ", 191, 181, 188, 246, 193, 245, 185, 248, 200, 163)
    dateLabel = sprintf("%c%c%c%c : ", 179, 175, 194, 165)
    soldWord = sprintf("%c%c%c%c%c%c%c%c", 198, 199, 184, 197, 187, 243, 199, 176)
    total = sprintf("%c%c%c%c", 195, 209, 190, 215)
    logFile = ""
    for (e = 0; e < n; e++) {
        d = int(e / perday); m = e % perday
        y = 2017 + int(d / 336); mo = 1 + int((d % 336) / 28); dd = 1 + d % 28
        stamp = y pad(mo) pad(dd)
        if (stamp != day) {
            if (logFile != "") close(logFile)
            day = stamp
            logFile = named(logs, stamp)
        }
        hh = pad(int(m / 60)); mm = pad(m % 60)
        price = 100 + e % 900; qty = 1 + e % 5
        name = "item" (e % 1000)
        marker = label y "." pad(mo) "." pad(dd) "." hh "." mm
        printf "%s\r\n%s\r\n%s,\t%d,\t%d,\t%d\r\n%s  %d\r\n", marker, soldWord, name, price, qty, price * qty,
            total, price * qty >logFile
        if (receipts == 1) {
            receipt = named(numbered, stamp hh mm)
            printf "%s.\r\n%s%d.%s.%s.\r\n%s\r\n%s, %d, %d, %d\r\n%s  %d", marker, dateLabel, y, pad(mo),
                pad(dd), soldWord, name, price, qty, price * qty, total, price * qty >receipt
            close(receipt)
        }
    }
}

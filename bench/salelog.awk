# A day's sale log and refund log, byte for byte as the terminal appends them
# (CP949 words, CR LF): n sale entries of one to five item lines each, and a
# refund block for every tenth entry, refunding that entry's lines.
#
#   n       sale entries
#   names   the pool of item names, drawn from evenly (a quarter of them
#           Korean); with n large enough every name of the pool occurs
#   sale    the sale log to write
#   refund  the refund log to write
#
# A name's price rises by 10 on one of its lines in 97, so the first price
# and the later ones differ. The numbers come from a Park-Miller generator:
# exact in any awk's doubles, so every awk writes the same bytes.
function random() {
    seed = (seed * 16807) % 2147483647
    return seed
}
function itemName(id) {
    if (id % 4 != 0) return "item" id
    # Two Hangul syllables of CP949 (lead 0xB0 to 0xC8, trail 0xA1 to 0xFE).
    return sprintf("%c%c%c%c%d", 176 + id % 25, 161 + int(id / 25) % 94, 176 + int(id / 7) % 25, 161 + id % 94, id)
}
BEGIN {
    receipt = sprintf("%c%c%c%c%c%c", 191, 181, 188, 246, 193, 245)
    number = sprintf("%c%c%c%c", 185, 248, 200, 163)
    soldWord = sprintf("%c%c%c%c%c%c%c%c", 198, 199, 184, 197, 187, 243, 199, 176)
    refundWord = sprintf("%c%c%c%c%c%c%c%c", 200, 175, 186, 210, 187, 243, 199, 176)
    total = sprintf("%c%c%c%c", 195, 209, 190, 215)
    refundTotal = sprintf("%c%c%c%c%c%c", 200, 175, 186, 210, 190, 215)
    seed = 20170927
    for (e = 0; e < n; e++) {
        hh = int(e / 10) % 24; mm = (e * 6) % 60
        lines = 1 + random() % 5
        sum = 0
        entry = sprintf("%s %s : 2017.09.27.%02d.%02d\r\n%s\r\n", receipt, number, hh, mm, soldWord)
        refunded = (e % 10 == 0)
        if (refunded) block = sprintf("%s %s : 2017.09.27.%02d.%02d.\r\n%s\r\n", receipt, number, hh, mm, refundWord)
        for (j = 0; j < lines; j++) {
            id = random() % names
            name = itemName(id)
            price = 100 + id % 900
            if (random() % 97 == 0) price += 10
            qty = 1 + random() % 5
            entry = entry sprintf("%s,\t%d,\t%d,\t%d\r\n", name, price, qty, price * qty)
            if (refunded) block = block sprintf("%s, %d, %d, %d\r\n", name, qty, price, price * qty)
            sum += price * qty
        }
        printf "%s%s  %d\r\n", entry, total, sum >sale
        if (refunded) printf "%s%s : %d\r\n", block, refundTotal, sum >refund
    }
}

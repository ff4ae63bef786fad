# A day's sale log of n entries of three item lines each, byte for byte as
# the terminal appends them (CP949 words, CR LF). names=fixed cycles through
# 1,000 names; otherwise there are n names, each sold three times.
BEGIN {
    receipt = sprintf("%c%c%c", 191, 181, 188) sprintf("%c%c%c", 246, 193, 245)
    number = sprintf("%c%c%c%c", 185, 248, 200, 163)
    section = sprintf("%c%c%c%c", 198, 199, 184, 197) sprintf("%c%c%c%c", 187, 243, 199, 176)
    total = sprintf("%c%c%c%c", 195, 209, 190, 215)
    pool = (names == "fixed") ? 1000 : n
    prefix = (names == "fixed") ? "p" : "g"
    k = 0
    for (e = 0; e < n; e++) {
        printf "%s %s : 2017.09.27.%02d.%02d\r\n%s\r\n", receipt, number, int(e / 10) % 24, (e * 6) % 60, section
        sum = 0
        for (j = 0; j < 3; j++) {
            id = k % pool
            k++
            price = 100 + id % 900
            qty = 1 + (e + j) % 5
            printf "%s%06d,\t%d,\t%d,\t%d\r\n", prefix, id, price, qty, price * qty
            sum += price * qty
        }
        printf "%s  %d\r\n", total, sum
    }
}

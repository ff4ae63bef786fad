# The settlement's aggregation in awk, the yardstick of the benchmark: per
# log, the quantity per name in first-seen order with the first price, and
# the sum of the total lines; rows are numbered across both logs and a
# receipt line and the line after it are passed over. Prints the report
# without its date line. Run with LC_ALL=C as
#   awk -f settle.awk S=1 P=2 Q=3 K=2 'FS=,\t' SALELOG S=2 P=3 Q=2 K=3 'FS=, ' REFUNDLOG
# (S the section, P and Q the fields of price and quantity, K the word of the
# total line that holds the amount).
BEGIN {
    receipt = sprintf("%c%c%c%c%c%c", 191, 181, 188, 246, 193, 245)
    word[1] = sprintf("%c%c%c%c", 195, 209, 190, 215)
    word[2] = sprintf("%c%c%c%c%c%c", 200, 175, 186, 210, 190, 215)
    head[1] = sprintf("%c%c%c%c%c%c%c%c\r\n", 198, 199, 184, 197, 187, 243, 199, 176)
    head[2] = sprintf("%c%c%c%c%c%c%c%c\r\n", 200, 175, 186, 210, 187, 243, 199, 176)
    label[1] = sprintf("%c%c%c%c%c%c%c%c : ", 198, 199, 184, 197, 177, 221, 190, 215)
    label[2] = sprintf("%c%c%c%c%c%c%c%c : ", 200, 175, 186, 210, 177, 221, 190, 215)
    skip = 2
}
index($0, receipt) == 1 { skip = NR + 1; next }
NR <= skip { next }
index($0, word[S]) == 1 { split($0, a, " "); sum[S] += a[K]; next }
{
    key = S SUBSEP $1
    if (!(key in q)) { order[S, ++count[S]] = $1; price[key] = $P + 0 }
    q[key] += $Q
}
END {
    for (s = 1; s <= 2; s++) {
        printf "%s", head[s]
        for (i = 1; i <= count[s]; i++) {
            name = order[s, i]; key = s SUBSEP name
            printf "%s, %d, %d, %d\r\n", name, q[key], price[key], q[key] * price[key]
        }
        printf "%s%d\r\n", label[s], sum[s]
    }
}

# A daily stock file of n entries: "name price barcode quantity" records
# joined by CR LF, with nothing after the last one.
BEGIN {
    for (i = 0; i < n; i++) {
        if (i > 0) printf "\r\n"
        printf "n%06d %d b%06d %d", i, 100 + i % 900, i, 1000 + i % 50
    }
}

# The items CSV of n entries that posstock imports into the very stock file
# stock.awk makes: a header, then "name,price,barcode,quantity" rows, CR LF.
BEGIN {
    printf "name,price,barcode,quantity\r\n"
    for (i = 0; i < n; i++) printf "n%06d,%d,b%06d,%d\r\n", i, 100 + i % 900, i, 1000 + i % 50
}

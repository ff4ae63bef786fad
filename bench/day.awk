# A shop day typed into the terminal: power on, then sales of ten scans
# (fruit and beer by turns) each paid in cash and confirmed at the back
# prompt. checkouts=0 leaves every scan on one open sale.
BEGIN {
    printf "1\n"
    per = (checkouts > 0) ? scans / checkouts : scans
    done = 0
    while (done < scans) {
        for (j = 0; j < per && done < scans; j++) {
            printf "1\n%s\n", (done % 2) ? "010" : "001"
            done++
        }
        if (checkouts > 0) printf "3\n1000000\n1\n"
    }
}

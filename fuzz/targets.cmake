# The fuzz targets: <name>_fuzz.cpp each, with a seed corpus in corpus/<name>.
set(POS_FUZZ_TARGETS stockfile tokenizer receipt settlement session itemscsv)

// The standard descriptors, made safe before a program opens anything.
#pragma once

namespace pos {

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed (input
// for reading, output and error for writing). A program started with one of
// them closed would otherwise hand its number to the next thing it opens: the
// stop signals' pipe would become standard input, a record file standard
// output. A closed input then reads as the end of input, and what is written
// to a closed output is dropped. Call first thing in main, before anything
// opens a file, a pipe or a thread. Aborts when /dev/null cannot be opened,
// where no program of the shop can run safely.
void openStandardDescriptors();

}  // namespace pos

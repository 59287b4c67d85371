#pragma once

// The largest brain file Vurl loads. The interpreter itself takes a text of any size; the
// program refuses a larger file before reading it, and the author tools refuse it with the
// same words, so that they never pass a brain the program will not load.
inline constexpr long long kLargestBrainFile = 16 * 1024 * 1024;

// Why such a file is refused, as the program's report ends.
inline constexpr const char kLargestBrainFileReason[]
    = "it is larger than 16 MiB, far more than any brain needs.";

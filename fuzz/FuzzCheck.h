#pragma once
// How a fuzzer says that a result differs from its reference: it stops at once, so
// libFuzzer keeps the input that showed the difference.

#include <cstdio>
#include <cstdlib>
#include <string>

[[noreturn]] inline void Mismatch(const char* what, const std::string& detail = "")
{
    std::fprintf(stderr, "MISMATCH in %s: %s\n", what, detail.c_str());
    std::abort();
}

inline void Expect(bool ok, const char* what, const std::string& detail = "")
{
    if (!ok)
        Mismatch(what, detail);
}

#pragma once
// The other programs a benchmark compares with its own (another build of vurl, say), named
// after the benchmark's own options, each as name=program.

#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Each argument after argv[0] as (name, program); none after a message on standard error
// when an argument is not of that form (`form` says what it should be).
inline std::optional<std::vector<std::pair<std::string, std::string>>> OtherPrograms(
    int argc, char** argv, const char* form = "name=program")
{
    std::vector<std::pair<std::string, std::string>> programs;
    for (int i = 1; i < argc; ++i) {
        const std::string other = argv[i];
        const size_t equals = other.find('=');
        if (equals == std::string::npos || equals == 0) {
            std::fprintf(stderr, "%s: %s is not %s\n", argv[0], argv[i], form);
            return std::nullopt;
        }
        programs.emplace_back(other.substr(0, equals), other.substr(equals + 1));
    }
    return programs;
}

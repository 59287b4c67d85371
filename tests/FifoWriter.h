#pragma once
// A writer for a named pipe, on a thread of its own: it waits for the pipe's reader without
// blocking, so a failing test cannot hang on it, and gives up after ten seconds.

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

enum class FifoPace {
    AtOnce,
    ByteAtATime, // as a slow writer would
};

inline std::thread WriteToFifo(std::string fifo, std::string text, FifoPace pace = FifoPace::AtOnce)
{
    return std::thread([fifo = std::move(fifo), text = std::move(text), pace] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        int fd;
        while ((fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0 && errno == ENXIO
            && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (fd < 0)
            return;
        if (pace == FifoPace::ByteAtATime) {
            for (const char c : text)
                EXPECT_EQ(write(fd, &c, 1), 1);
        } else {
            EXPECT_EQ(write(fd, text.data(), text.size()), ssize_t(text.size()));
        }
        close(fd);
    });
}

// The least a program does to load a file whole: its size asked once, one buffer of that size,
// read() until the end. The benchmark runs it beside vurl loading the same brain.

#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    const int fd = open(argv[1], O_RDONLY | O_CLOEXEC);
    struct stat state;
    if (fd < 0 || fstat(fd, &state) != 0)
        return 1;
    const size_t size = size_t(state.st_size);
    std::unique_ptr<char[]> text(new char[size + 1]);
    size_t done = 0;
    while (done < size) {
        const ssize_t got = read(fd, text.get() + done, size - done);
        if (got <= 0)
            return 1;
        done += size_t(got);
    }
    close(fd);
    // The bytes read, so that the reading is not taken for dead code.
    unsigned sum = 0;
    for (size_t at = 0; at < done; at += 4096)
        sum += static_cast<unsigned char>(text[at]);
    return sum != ~0u ? 0 : 1;
}

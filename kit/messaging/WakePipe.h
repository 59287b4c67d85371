#pragma once
// A self-pipe: any thread, or a signal handler, wakes a thread that polls its read end
// together with other descriptors.

namespace kit {

class WakePipe {
public:
    WakePipe();
    ~WakePipe();
    WakePipe(const WakePipe&) = delete;
    WakePipe& operator=(const WakePipe&) = delete;

    bool IsValid() const { return read_ >= 0; }
    // The descriptor to poll for POLLIN.
    int ReadEnd() const { return read_; }
    // Async-signal-safe; never blocks (a full pipe already means "wake up").
    void Wake() const;
    // Empties the pipe after a wake-up; call on the polling thread.
    void Drain() const;

private:
    int read_ = -1;
    int write_ = -1;
};

} // namespace kit

#pragma once

// Splits a text into items: maximal runs of characters that are not in a delimiter set.
// Works on private copies, so the caller's strings may change or go away meanwhile.
// Runs forward only; once More() is false it stays false.
class ZItemizer {
public:
    ZItemizer(const char* text, const char* delims);
    ~ZItemizer();

    ZItemizer(const ZItemizer&) = delete;
    ZItemizer& operator=(const ZItemizer&) = delete;

    // Passes over the delimiters at the current position.
    void SkipDelims();
    // True when another item follows.
    bool More();
    // The next item as a new, never empty heap string (release it with z_del);
    // null when no item is left.
    char* Next();
    // A new heap string equal to what the following Next returns, without consuming it;
    // null when no item is left.
    char* Peek();
    // Passes over the next item without building it.
    void NextD();

private:
    bool IsDelim(int p) const;
    int ItemEnd(int start) const;

    int pos;
    int len;
    char* text;
    char* delims;
};

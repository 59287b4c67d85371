#pragma once

// The error-reporter interface. A concrete reporter decides how a report reaches the user;
// every report is framed by the title and the header given at construction.
//
// Show is synchronous: the report has been presented when it returns. The reporter neither
// keeps nor releases message and detail.
class ZBlooper {
public:
    // Copies both texts; they stay the caller's.
    ZBlooper(const char* title, const char* header);
    virtual ~ZBlooper();

    ZBlooper(const ZBlooper&) = delete;
    ZBlooper& operator=(const ZBlooper&) = delete;

    virtual void Show(const char* message) = 0;
    // The detail follows the message directly, with no separator of its own.
    virtual void Show(const char* message, const char* detail) = 0;

protected:
    // Each holds at least 256 bytes, more when its text needs it; never changed after
    // construction.
    char* title;
    char* header;
};

#pragma once
// A message: a code (`what`) and named fields, each holding one or more values of one kind.

#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "kit/interface/Rect.h"
#include "kit/storage/Entry.h"
#include "kit/support/KitDefs.h"

class BMessage {
public:
    BMessage() = default;
    explicit BMessage(uint32 what)
        : what(what)
    {
    }

    uint32 what = 0;

    // Each Add appends one value under the name; Find reads the value at an index and
    // answers B_NAME_NOT_FOUND or B_BAD_INDEX when there is none, B_BAD_TYPE for another kind.
    status_t AddRef(const char* name, const entry_ref* ref);
    status_t FindRef(const char* name, int32 index, entry_ref* ref) const;
    status_t FindRef(const char* name, entry_ref* ref) const { return FindRef(name, 0, ref); }
    status_t AddString(const char* name, const std::string& value);
    status_t FindString(const char* name, int32 index, std::string* value) const;
    status_t FindString(const char* name, std::string* value) const { return FindString(name, 0, value); }
    status_t AddInt32(const char* name, int32 value);
    status_t FindInt32(const char* name, int32 index, int32* value) const;
    status_t FindInt32(const char* name, int32* value) const { return FindInt32(name, 0, value); }
    status_t AddInt64(const char* name, std::int64_t value);
    status_t FindInt64(const char* name, int32 index, std::int64_t* value) const;
    status_t FindInt64(const char* name, std::int64_t* value) const { return FindInt64(name, 0, value); }
    status_t AddFloat(const char* name, float value);
    status_t FindFloat(const char* name, int32 index, float* value) const;
    status_t FindFloat(const char* name, float* value) const { return FindFloat(name, 0, value); }

    // How many values the name holds (0 when it is absent).
    int32 CountValues(const char* name) const;

private:
    using Value = std::variant<entry_ref, std::string, int32, std::int64_t, float>;
    template <typename T> status_t Find(const char* name, int32 index, T* out) const;

    std::map<std::string, std::vector<Value>> fields_;
};

/*
 * Stores values in a map from a name to a list of variants. The Add methods append, and the
 * argument's type picks the variant's alternative. The indexed finders share one template that
 * checks name, index and type in that order.
 */
#include "kit/messaging/Message.h"

// On failure `out` is left untouched, so a caller may preset a default. Nothing is converted: a
// value added with AddInt32 answers B_BAD_TYPE to FindInt64.
template <typename T> status_t BMessage::Find(const char* name, int32 index, T* out) const
{
    auto field = fields_.find(name);
    if (field == fields_.end())
        return B_NAME_NOT_FOUND;
    // With two values under a name, indexes 0 and 1 pass, while 2 and -1 answer B_BAD_INDEX.
    if (index < 0 || size_t(index) >= field->second.size())
        return B_BAD_INDEX;
    const T* value = std::get_if<T>(&field->second[size_t(index)]);
    if (value == nullptr)
        return B_BAD_TYPE;
    *out = *value;
    return B_OK;
}

status_t BMessage::AddRef(const char* name, const entry_ref* ref)
{
    // Checked before the map is touched, since indexing by name would create an empty field.
    if (ref == nullptr)
        return B_BAD_VALUE;
    fields_[name].emplace_back(*ref);
    return B_OK;
}

status_t BMessage::FindRef(const char* name, int32 index, entry_ref* ref) const
{
    return Find(name, index, ref);
}

status_t BMessage::AddString(const char* name, const std::string& value)
{
    fields_[name].emplace_back(value);
    return B_OK;
}

status_t BMessage::FindString(const char* name, int32 index, std::string* value) const
{
    return Find(name, index, value);
}

status_t BMessage::AddInt32(const char* name, int32 value)
{
    fields_[name].emplace_back(value);
    return B_OK;
}

status_t BMessage::FindInt32(const char* name, int32 index, int32* value) const
{
    return Find(name, index, value);
}

status_t BMessage::AddInt64(const char* name, std::int64_t value)
{
    fields_[name].emplace_back(value);
    return B_OK;
}

status_t BMessage::FindInt64(const char* name, int32 index, std::int64_t* value) const
{
    return Find(name, index, value);
}

status_t BMessage::AddFloat(const char* name, float value)
{
    fields_[name].emplace_back(value);
    return B_OK;
}

status_t BMessage::FindFloat(const char* name, int32 index, float* value) const
{
    return Find(name, index, value);
}

int32 BMessage::CountValues(const char* name) const
{
    auto field = fields_.find(name);
    return field == fields_.end() ? 0 : int32(field->second.size());
}

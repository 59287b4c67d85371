// Checks the string routines and the itemizer against plain std::string computations of
// their defined results, on arbitrary strings, positions and operation sequences. Any
// difference aborts, so the fuzzer finds wrong answers as well as crashes.

#include "fuzz/FuzzCheck.h"
#include "fuzz/ModelBlank.h"
#include "library/ZItemizer.h"
#include "library/ZString.h"

#include <fuzzer/FuzzedDataProvider.h>
#include <sanitizer/allocator_interface.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

char* Heap(const std::string& s)
{
    char* copy = new char[s.size() + 1];
    for (std::size_t k = 0; k < s.size(); ++k)
        copy[k] = s[k];
    copy[s.size()] = '\0';
    return copy;
}

// A C string: the routines never see past a NUL, so the references do not either.
std::string TakeString(FuzzedDataProvider& data, std::size_t maxLength)
{
    std::string s = data.ConsumeRandomLengthString(maxLength);
    return std::string(s.c_str());
}

// Positions mostly near the string, sometimes anywhere in the int range.
int TakePosition(FuzzedDataProvider& data, int length)
{
    if (data.ConsumeIntegralInRange(0, 7) == 0)
        return data.ConsumeIntegral<int>();
    return data.ConsumeIntegralInRange(-2, length + 2);
}

// z_pos with a substring, as ZString.h defines it: the position of the first occurrence of
// find in s at or after from, or -1; a from outside [0, length of s) gives -1, and so does an
// empty find.
int RefPos(const std::string& s, const std::string& find, int from)
{
    const int length = static_cast<int>(s.size());
    if (from < 0 || from >= length || find.empty())
        return -1;
    // find occurs at p when the characters of s from p on begin with it.
    auto occursAt = [&](int p) { return s.substr(static_cast<std::size_t>(p), find.size()) == find; };
    for (int p = from; p < length; ++p) {
        if (occursAt(p))
            return p;
    }
    return -1;
}

// z_pos with a character: the position of the first c in s at or after from, or -1; a NUL c
// is never found.
int RefPos(const std::string& s, char c, int from)
{
    const int length = static_cast<int>(s.size());
    if (from < 0 || c == '\0')
        return -1;
    for (int p = from; p < length; ++p) {
        if (s[static_cast<std::size_t>(p)] == c)
            return p;
    }
    return -1;
}

// What z_sub gives: null, the shared empty string, or a heap string with this text.
struct Cut {
    enum Kind { Null, SharedEmpty, Heap } kind;
    std::string text;
};

Cut RefSub(const std::string& s, int start, int end)
{
    int n = static_cast<int>(s.size());
    if (start < 0 || start > n || end < start)
        return { Cut::Null, "" };
    if (end == start)
        return { Cut::SharedEmpty, "" };
    int stop = end > n ? n : end;
    return { Cut::Heap, s.substr(start, stop - start) };
}

void ExpectCut(const char* what, char* result, const Cut& expected)
{
    switch (expected.kind) {
    case Cut::Null:
        Expect(result == nullptr, what, "expected null");
        return;
    case Cut::SharedEmpty:
        Expect(result == z_empty(), what, "expected the shared empty string");
        return;
    case Cut::Heap:
        Expect(result && result != z_empty(), what, "expected a heap string");
        Expect(std::string(result) == expected.text, what, "text '" + std::string(result) + "'");
        Expect(__sanitizer_get_allocated_size(result) >= expected.text.size() + 1, what, "capacity");
        return;
    }
}

// The trimmed core [first, end) of s, by the model's reading of blanks.
void RefCore(const std::string& s, int& first, int& end)
{
    std::size_t low, high;
    model::Core(s, low, high);
    first = static_cast<int>(low);
    end = static_cast<int>(high);
}

void CheckPositions(FuzzedDataProvider& data, const std::string& s, const std::string& find)
{
    int n = static_cast<int>(s.size());
    int from = TakePosition(data, n);
    Expect(z_pos(s.c_str(), find.c_str(), from) == RefPos(s, find, from), "z_pos(string)",
        "from " + std::to_string(from));
    char c = static_cast<char>(data.ConsumeIntegral<unsigned char>());
    int cfrom = TakePosition(data, n);
    Expect(z_pos(s.c_str(), c, cfrom) == RefPos(s, c, cfrom), "z_pos(char)", "from " + std::to_string(cfrom));

    bool inSet = false;
    for (char member : find)
        inSet = inSet || (c != '\0' && member == c);
    Expect(z_inSet(c, find.c_str()) == inSet, "z_inSet");
    Expect(z_same(s.c_str(), find.c_str()) == (s == find), "z_same");
    Expect(z_same(s.c_str(), s.c_str()), "z_same with itself");

    int i = TakePosition(data, n);
    char expected = i >= 0 && i < n ? s[i] : '\0';
    Expect(z_char(s.c_str(), i) == expected, "z_char", "i " + std::to_string(i));
}

void CheckCuts(FuzzedDataProvider& data, const std::string& s)
{
    int n = static_cast<int>(s.size());
    int start = TakePosition(data, n);
    int end = TakePosition(data, n);
    // Ends just past start are the interesting ones; stay inside the int range.
    if (data.ConsumeBool() && start > -1000 && start < 1000)
        end = start + data.ConsumeIntegralInRange(-1, 3);
    Cut expected = RefSub(s, start, end);
    char* sub = z_sub(s.c_str(), start, end);
    ExpectCut("z_sub", sub, expected);
    z_del(sub);

    // The consuming form also takes the shared empty string when s is empty.
    char* owned = s.empty() && data.ConsumeBool() ? z_empty() : Heap(s);
    char* subd = z_subd(owned, start, end);
    ExpectCut("z_subd", subd, expected);
    z_del(subd);
}

// z_trimRange on a stretch of s sees only that stretch, as the model does the stretch alone.
void CheckTrimRange(FuzzedDataProvider& data, const std::string& s)
{
    int n = static_cast<int>(s.size());
    int from = data.ConsumeIntegralInRange(0, n);
    int to = data.ConsumeIntegralInRange(from, n);
    int first, end;
    RefCore(s.substr(from, to - from), first, end);
    int gotFirst = from, gotEnd = to;
    z_trimRange(s.c_str(), gotFirst, gotEnd);
    Expect(gotFirst == from + first && gotEnd == from + end, "z_trimRange",
        std::to_string(from) + ".." + std::to_string(to) + " gave " + std::to_string(gotFirst) + ".."
            + std::to_string(gotEnd));
}

void CheckTrims(const std::string& s)
{
    int n = static_cast<int>(s.size());
    int first, end;
    RefCore(s, first, end);
    bool untouched = first == 0 && end == n;

    char* trimmed = z_trim(s.c_str());
    if (untouched)
        ExpectCut("z_trim copy", trimmed, { Cut::Heap, s });
    else
        ExpectCut("z_trim", trimmed, RefSub(s, first, end));
    z_del(trimmed);

    char* owned = Heap(s);
    char* trimmedd = z_trimd(owned);
    if (untouched)
        Expect(trimmedd == owned, "z_trimd keeps s");
    else
        ExpectCut("z_trimd", trimmedd, RefSub(s, first, end));
    z_del(trimmedd);
}

void CheckSwap(FuzzedDataProvider& data, const std::string& s)
{
    std::string from = TakeString(data, 8);
    // Equal lengths most of the time, so that mapping, not only refusal, is exercised.
    std::string to = data.ConsumeIntegralInRange(0, 3) == 0 ? TakeString(data, 8) : std::string();
    if (to.empty() && !from.empty()) {
        for (std::size_t k = 0; k < from.size(); ++k) {
            char c = static_cast<char>(data.ConsumeIntegral<unsigned char>());
            to += c == '\0' ? 'x' : c;
        }
    }
    char* swapped = z_swap(s.c_str(), from.c_str(), to.c_str());
    if (from.size() != to.size()) {
        Expect(swapped == nullptr, "z_swap of unequal lengths");
        return;
    }
    std::string expected = s;
    for (char& c : expected) {
        for (std::size_t j = 0; j < from.size(); ++j) {
            if (c == from[j])
                c = to[j];
        }
    }
    Expect(swapped != nullptr && swapped != z_empty(), "z_swap gives a heap string");
    Expect(std::string(swapped) == expected, "z_swap", "got '" + std::string(swapped) + "'");
    // Callers may fill a swap result up to 256 bytes.
    Expect(__sanitizer_get_allocated_size(swapped) >= 256, "z_swap capacity");
    z_del(swapped);
}

void CheckCopies(const std::string& a, const std::string& b)
{
    std::vector<char> dst(a.size() + b.size() + 1, '#');
    Expect(z_copy(dst.data(), a.c_str()) == dst.data(), "z_copy result");
    Expect(std::string(dst.data()) == a, "z_copy");
    Expect(z_cat(dst.data(), b.c_str()) == dst.data(), "z_cat result");
    Expect(std::string(dst.data()) == a + b, "z_cat");

    z_copyd(dst.data(), Heap(b));
    Expect(std::string(dst.data()) == b, "z_copyd");
    z_catd(dst.data(), Heap(a));
    Expect(std::string(dst.data()) == b + a, "z_catd");
}

std::vector<std::string> RefItems(const std::string& text, const std::string& delims)
{
    std::vector<std::string> items;
    std::string item;
    for (char c : text) {
        if (delims.find(c) != std::string::npos) {
            if (!item.empty())
                items.push_back(item);
            item.clear();
        } else {
            item += c;
        }
    }
    if (!item.empty())
        items.push_back(item);
    return items;
}

void ExpectItem(const char* what, char* got, const std::vector<std::string>& items, std::size_t next)
{
    if (next >= items.size()) {
        Expect(got == nullptr, what, "expected null at the end");
        return;
    }
    Expect(got != nullptr && got != z_empty(), what, "expected a heap item");
    Expect(std::string(got) == items[next], what, "got '" + std::string(got) + "' not '" + items[next] + "'");
}

void CheckItemizer(FuzzedDataProvider& data, const std::string& text)
{
    std::string delims = TakeString(data, 4);
    std::vector<std::string> items = RefItems(text, delims);
    // The itemizer must not depend on the caller's strings after construction.
    char* callerText = Heap(text);
    char* callerDelims = Heap(delims);
    ZItemizer itemizer(callerText, callerDelims);
    delete[] callerText;
    delete[] callerDelims;

    std::size_t next = 0;
    for (int step = 0; step < 64 && data.remaining_bytes() > 0; ++step) {
        switch (data.ConsumeIntegralInRange(0, 4)) {
        case 0:
            Expect(
                itemizer.More() == (next < items.size()), "ZItemizer::More", "item " + std::to_string(next));
            break;
        case 1: {
            char* item = itemizer.Next();
            ExpectItem("ZItemizer::Next", item, items, next);
            if (next < items.size())
                ++next;
            z_del(item);
            break;
        }
        case 2: {
            char* peeked = itemizer.Peek();
            ExpectItem("ZItemizer::Peek", peeked, items, next);
            if (peeked && data.ConsumeBool()) {
                char* taken = itemizer.Next();
                Expect(taken != peeked, "Peek and Next share storage");
                ExpectItem("ZItemizer::Next after Peek", taken, items, next);
                ++next;
                z_del(taken);
            }
            z_del(peeked);
            break;
        }
        case 3:
            itemizer.NextD();
            if (next < items.size())
                ++next;
            break;
        case 4:
            itemizer.SkipDelims();
            break;
        }
    }
    // Whatever came before, the rest of the items follow in order and then nothing.
    while (itemizer.More()) {
        char* item = itemizer.Next();
        ExpectItem("ZItemizer::Next to the end", item, items, next);
        ++next;
        z_del(item);
    }
    Expect(next == items.size(), "ZItemizer::More ended early", std::to_string(next));
    Expect(itemizer.Next() == nullptr && itemizer.Peek() == nullptr, "ZItemizer after the end");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    FuzzedDataProvider data(bytes, size);
    // Long enough to pass the 255-byte working sizes the routines once had.
    std::string s = TakeString(data, 600);
    std::string find = TakeString(data, 300);

    CheckPositions(data, s, find);
    // A find cut out of s, so that matches at every place are common.
    if (!s.empty()) {
        int at = data.ConsumeIntegralInRange<int>(0, static_cast<int>(s.size()) - 1);
        int length = data.ConsumeIntegralInRange<int>(0, static_cast<int>(s.size()) - at);
        CheckPositions(data, s, s.substr(at, length));
    }
    CheckCuts(data, s);
    CheckTrims(s);
    CheckTrims(find);
    CheckTrimRange(data, s);
    CheckSwap(data, s);
    CheckCopies(s, find);
    CheckItemizer(data, data.ConsumeBool() ? s : find);
    return 0;
}

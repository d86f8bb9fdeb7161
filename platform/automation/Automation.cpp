/*
 * Implements the string, variant, Invoke and event helpers that the kit's objects and their
 * callers share. Strings are single heap blocks addressed just past their length prefix, so
 * allocating, measuring and freeing all depend on the same four-byte offset. Calls go from invoke
 * through invokeArgs to the target, which can test what it receives with checkInvokeFrame and
 * argsMatch. A connection point changes its slots under a mutex but delivers events through
 * atomics alone. Failures travel as negative codes until check turns them into an Error.
 */
#include "Automation.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace ob::automation {

namespace {

// Valid only for a non-null string from allocStringLen, whose block starts at this prefix.
uint32_t* prefixOf(BStr s)
{
    return reinterpret_cast<uint32_t*>(reinterpret_cast<char*>(s) - sizeof(uint32_t));
}

} // namespace

BStr allocStringLen(const char16_t* text, uint32_t len)
{
    // Keeps the byte length within 31 bits: 0x3FFFFFF0 characters are 0x7FFFFFE0 bytes.
    if (len > 0x3FFFFFF0u)
        return nullptr;
    // Prefix, characters and terminator: 3 characters take 4 + 4 * 2 = 12 bytes, and the prefix
    // then holds 6, leaving the terminator out.
    const size_t bytes = sizeof(uint32_t) + (size_t(len) + 1) * sizeof(char16_t);
    // Zero-filled only where no text is copied in.
    auto* block = static_cast<char*>(text ? std::malloc(bytes) : std::calloc(1, bytes));
    if (!block)
        return nullptr;
    *reinterpret_cast<uint32_t*>(block) = len * uint32_t(sizeof(char16_t));
    auto* s = reinterpret_cast<char16_t*>(block + sizeof(uint32_t));
    if (text && len)
        std::memcpy(s, text, len * sizeof(char16_t));
    s[len] = 0;
    return s;
}

BStr allocString(const char16_t* text)
{
    if (!text)
        return nullptr;
    return allocStringLen(text, uint32_t(std::char_traits<char16_t>::length(text)));
}

BStr allocString(const std::u16string& text)
{
    // data() is never null, so an empty text gives an allocated string of length 0, not the absent
    // string.
    return allocStringLen(text.data(), uint32_t(text.size()));
}

void freeString(BStr s)
{
    if (s)
        std::free(prefixOf(s));
}

uint32_t stringLen(const BStr s)
{
    // Taken from the prefix, not by searching for the terminator, so embedded NULs count as
    // characters.
    return s ? *prefixOf(s) / uint32_t(sizeof(char16_t)) : 0;
}

std::u16string toU16(const BStr s)
{
    return s ? std::u16string(s, stringLen(s)) : std::u16string();
}

void clearVariant(Variant& v)
{
    if (v.vt == VT_BSTR)
        freeString(v.bstrVal);
    // With the type back to empty, a second call frees nothing. Types other than VT_BSTR are
    // emptied without releasing what they point to.
    v = Variant::empty();
}

Result invokeArgs(Dispatch* target, int32_t member, int32_t kind, std::vector<Variant>& args,
                  Variant* result)
{
    if (!target)
        return -4;
    ArgList list{args.empty() ? nullptr : args.data(), int32_t(args.size())};
    Variant scratch = Variant::empty();
    // A caller may pass no result, but checkInvokeFrame refuses a null one with -4, so the target
    // gets a scratch variant instead.
    return target->Invoke(member, kind, &list, result ? result : &scratch);
}

Result invoke(Dispatch* target, int32_t member, int32_t kind, std::initializer_list<Variant> args,
              Variant* result)
{
    // ArgList needs writable variants and an initializer_list has only const ones. The copy is
    // shallow: strings inside remain the caller's.
    std::vector<Variant> list(args);
    return invokeArgs(target, member, kind, list, result);
}

Result checkInvokeFrame(int32_t kind, const ArgList* args, const Variant* result, int32_t* argc)
{
    int32_t count = 0;
    // No block and a count of 0 both mean no arguments; a negative count, or a count without an
    // array, is refused.
    if (args && args->count != 0) {
        if (args->count < 0 || !args->args)
            return -4;
        count = args->count;
    }
    if (!result)
        return -4;
    if (kind == INVOKE_PROPERTYPUT && count != 1)
        return -7;
    if (kind != INVOKE_METHOD && kind != INVOKE_PROPERTYGET && kind != INVOKE_PROPERTYPUT)
        return -7;
    // Written only when all checks have passed; on failure the caller's value is untouched.
    if (argc)
        *argc = count;
    return 0;
}

bool argsMatch(const ArgList* args, std::initializer_list<uint16_t> types)
{
    // A null or malformed block counts as 0 arguments and so matches only an empty type list.
    const int32_t count = (args && args->count > 0 && args->args) ? args->count : 0;
    if (count != int32_t(types.size()))
        return false;
    int32_t i = 0;
    for (uint16_t t : types) {
        if (args->args[i].vt != t)
            return false;
        ++i;
    }
    return true;
}

// Stores the bare pointer without AddRef, so the sink must be kept alive by others while it is
// advised.
Result ConnectionPoint::advise(Dispatch* sink, int32_t* cookie)
{
    if (!cookie)
        return -4;
    std::lock_guard<std::mutex> guard(lock_);
    *cookie = 0;
    // The cookie is already 0 here, a value unadvise refuses with -8.
    if (!sink)
        return -4;
    for (int i = 0; i < kCapacity; ++i) {
        if (!sinks_[i].load(std::memory_order_relaxed)) {
            sinks_[i].store(sink, std::memory_order_release);
            // The sink is stored before the end moves, so a fire that sees the new end also sees
            // the sink. Refilling a gap leaves the end alone: with slots 0 and 2 taken, the new
            // sink gets slot 1 and cookie 2, and the end stays 3.
            if (end_.load(std::memory_order_relaxed) <= i)
                end_.store(i + 1, std::memory_order_release);
            *cookie = i + 1;
            return 0;
        }
    }
    return -5;
}

Result ConnectionPoint::unadvise(int32_t cookie)
{
    if (cookie < 1 || cookie > kCapacity)
        return -8;
    std::lock_guard<std::mutex> guard(lock_);
    if (!sinks_[cookie - 1].load(std::memory_order_relaxed))
        return -7;
    sinks_[cookie - 1].store(nullptr, std::memory_order_release);
    trimEnd();
    return 0;
}

// Runs with the lock held by unadvise. With the end at 5 and slots 3 and 4 free, it becomes 3;
// gaps lower down remain.
void ConnectionPoint::trimEnd()
{
    int end = end_.load(std::memory_order_relaxed);
    while (end > 0 && !sinks_[end - 1].load(std::memory_order_relaxed))
        --end;
    end_.store(end, std::memory_order_release);
}

Result ConnectionPoint::fire(int32_t event, ArgList* args)
{
    Result last = -1;
    // The end is read again on each round, so a sink advised into a later slot during delivery is
    // still reached. Taking the mutex here would deadlock a sink that calls advise.
    for (int i = 0; i < end_.load(std::memory_order_acquire); ++i) {
        Dispatch* sink = sinks_[i].load(std::memory_order_acquire);
        if (!sink)
            continue;
        try {
            // Each result replaces the one before, so an earlier failure does not show once a
            // later sink succeeds.
            last = sink->Invoke(event, INVOKE_METHOD, args, nullptr);
        } catch (...) {
            last = -1;
        }
    }
    return last;
}

int ConnectionPoint::sinkCount() const
{
    std::lock_guard<std::mutex> guard(lock_);
    int n = 0;
    for (const auto& s : sinks_)
        n += s.load(std::memory_order_relaxed) ? 1 : 0;
    return n;
}

void ConnectionPoint::clear()
{
    std::lock_guard<std::mutex> guard(lock_);
    for (auto& s : sinks_)
        s.store(nullptr, std::memory_order_release);
    // Old cookies now give -7 until their slots are taken again.
    end_.store(0, std::memory_order_release);
}

Error::Error(Result code)
    : std::runtime_error("automation error " + std::to_string(code)), code_(code)
{
}

namespace {

std::string utf8Of(const std::u16string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            // Joins a surrogate pair: D83D DE00 becomes 0x1F600, written below as F0 9F 98 80. The
            // extra step skips the second half.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            // Three bytes, 4 + 6 + 6 bits: U+3042 becomes E3 81 82.
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

} // namespace

// The base class is initialised first, so utf8Of reads the description before it is moved into the
// member.
Error::Error(Result code, uint32_t status, std::u16string description)
    : std::runtime_error(description.empty() ? "automation error " + std::to_string(code) : utf8Of(description)),
      code_(code), status_(status), description_(std::move(description))
{
}

Result check(Result code)
{
    if (code < 0)
        throw Error(code);
    return code;
}

} // namespace ob::automation

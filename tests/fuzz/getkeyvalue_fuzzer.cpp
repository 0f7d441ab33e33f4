// GetKeyValue against whatever the in-memory registry can be made to hold and answer: each input
// describes one registry and one call, and the outcome is held to a reference written apart from
// the reader, so a fault shows as a trap (or as ASan's report when the reader looks past its
// data), with the case printed first.
//
// An input, byte by byte (libFuzzer mutates it freely; anything short is padded with zeros):
//   0     flags: 1 the key exists, 2 the value exists, 4 read the predefined key itself
//         (KeyName ""), 8 ask with the names in other case, 16 KeyVal starts as "before"
//   1, 2  the forced result of the open and of the query, by selector (see forcedCode)
//   3     the value's type: below 0xf0 one of 0..12, else four bytes follow
//   4     the rights the key grants, by selector (see grantsFrom)
//   5, 6  the value's size, little-endian, modulo 2001
//   ...   the four-byte codes, type and rights the selectors asked for, in that order, and then
//         the pattern the value's bytes repeat (zeros when there is none)

#include "about/getkeyvalue.h"
#include "host/registry/registry_memory.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

namespace {

class Input
{
public:
    Input(const std::uint8_t *data, std::size_t size)
        : m_data(data)
        , m_size(size)
    { }

    std::uint8_t byte() { return m_at < m_size ? m_data[m_at++] : 0; }

    std::uint32_t word()
    {
        std::uint32_t w = 0;
        for (int i = 0; i < 4; ++i)
            w |= std::uint32_t(byte()) << (8 * i);
        return w;
    }

    // The rest, repeated to size bytes.
    std::string pattern(std::size_t size) const
    {
        std::string bytes(size, '\0');
        const std::size_t left = m_size - m_at;
        if (left > 0) {
            for (std::size_t i = 0; i < size; ++i)
                bytes[i] = char(m_data[m_at + i % left]);
        }
        return bytes;
    }

private:
    const std::uint8_t *m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

// The codes Windows answers most (success, not found, denied, bad handle, more data) and any
// other, or none forced at all.
std::optional<long> forcedCode(std::uint8_t selector, Input &in)
{
    switch (selector % 8) {
    case 1:
        return host::ERROR_SUCCESS;
    case 2:
        return host::ERROR_FILE_NOT_FOUND;
    case 3:
        return host::ERROR_ACCESS_DENIED;
    case 4:
        return host::ERROR_INVALID_HANDLE;
    case 5:
        return host::ERROR_MORE_DATA;
    case 6:
        return long(std::int32_t(in.word()));
    default:
        return std::nullopt;
    }
}

std::uint32_t grantsFrom(std::uint8_t selector, Input &in)
{
    switch (selector % 6) {
    case 0:
        return host::KEY_ALL_ACCESS;
    case 1:
        return host::KEY_READ;
    case 2:
        return host::KEY_QUERY_VALUE; // not all of KEY_READ: the open is refused
    case 3:
        return host::KEY_READ & ~host::KEY_NOTIFY;
    case 4:
        return 0;
    default:
        return in.word();
    }
}

struct Case
{
    bool keyExists, valueExists, rootItself, otherCase;
    std::optional<long> openCode, queryCode;
    std::uint32_t type, grants;
    std::string data, entry;
};

struct Outcome
{
    bool result;
    std::string keyVal;
};

// What the rules give, worked out from the case alone.
Outcome expected(const Case &c)
{
    const auto fails = Outcome {false, std::string()};
    if (c.openCode && *c.openCode != host::ERROR_SUCCESS)
        return fails;
    std::uint32_t access = c.grants;
    if (!c.rootItself) {
        if (!c.keyExists || (host::KEY_READ & ~c.grants) != 0)
            return fails;
        access = host::KEY_READ;
    }
    // The predefined key opens with any rights; the query then needs them.
    const bool reachable = c.valueExists && (access & host::KEY_QUERY_VALUE) != 0;
    long natural = host::ERROR_FILE_NOT_FOUND;
    if ((access & host::KEY_QUERY_VALUE) == 0)
        natural = host::ERROR_ACCESS_DENIED;
    else if (reachable)
        natural = c.data.size() > 1024 ? host::ERROR_MORE_DATA : host::ERROR_SUCCESS;
    if (c.queryCode.value_or(natural) != host::ERROR_SUCCESS)
        return fails;

    // A value the query did not reach leaves the type unset and the size at the buffer's.
    const std::uint32_t type = reachable ? c.type : host::REG_NONE;
    const std::size_t reported = reachable ? c.data.size() : 1024;
    const std::size_t n = reported < 1024 ? reported : 1024;
    std::string buffer(1024, '\0');
    if (reachable)
        buffer.replace(0, n, c.data, 0, n);
    const std::size_t kept = (n > 0 && buffer[n - 1] == '\0') ? n - 1 : n;

    if (type == host::REG_SZ)
        return {true, buffer.substr(0, kept)};
    if (type == host::REG_DWORD) {
        unsigned long long number = 0, weight = 1;
        for (std::size_t i = 0; i < kept && i < 8; ++i, weight <<= 8)
            number += (unsigned long long)(std::uint8_t(buffer[i])) * weight;
        char text[24];
        std::snprintf(text, sizeof text, "%llu", number);
        return {true, text};
    }
    return {true, c.entry};
}

// The first bytes of a text, readable whatever they are.
std::string shown(const std::string &text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size() && i < 48; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7f && c != '\\') {
            out += char(c);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            out += escaped;
        }
    }
    return text.size() > 48 ? out + "..." : out;
}

void describe(const Case &c, const Outcome &want, const Outcome &got, std::size_t handles)
{
    const auto code = [](const std::optional<long> &v) {
        return v ? std::to_string(*v) : std::string("none");
    };
    std::fprintf(stderr,
        "GetKeyValue: key %d value %d root itself %d other case %d, open %s, query %s, type %u, "
        "grants 0x%x, size %zu, KeyVal before \"%s\"\n"
        "  wanted %d \"%s\" (%zu bytes); got %d \"%s\" (%zu bytes); %zu handles left open\n",
        c.keyExists, c.valueExists, c.rootItself, c.otherCase, code(c.openCode).c_str(),
        code(c.queryCode).c_str(), c.type, c.grants, c.data.size(), c.entry.c_str(), want.result,
        shown(want.keyVal).c_str(), want.keyVal.size(), got.result, shown(got.keyVal).c_str(),
        got.keyVal.size(), handles);
}

const char *const KeyName = "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO";
const char *const KeyNameOtherCase = "software\\MICROSOFT\\shared tools\\msinfo";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    Input in(data, size);
    Case c;
    const std::uint8_t flags = in.byte();
    c.rootItself = flags & 4;
    c.keyExists = c.rootItself || (flags & 1); // a predefined key is always there
    c.valueExists = c.keyExists && (flags & 2);
    c.otherCase = flags & 8;
    c.entry = (flags & 16) ? "before" : "";
    const std::uint8_t openSelector = in.byte();
    const std::uint8_t querySelector = in.byte();
    const std::uint8_t typeSelector = in.byte();
    const std::uint8_t grantsSelector = in.byte();
    const std::size_t valueSize = (std::size_t(in.byte()) | std::size_t(in.byte()) << 8) % 2001;
    c.openCode = forcedCode(openSelector, in);
    c.queryCode = forcedCode(querySelector, in);
    c.type = typeSelector < 0xf0 ? typeSelector % 13u : in.word();
    c.grants = grantsFrom(grantsSelector, in);
    c.data = in.pattern(valueSize);

    host::MemoryRegistry registry(c.rootItself ? c.grants : host::KEY_ALL_ACCESS);
    const std::string keyName = c.rootItself ? std::string() : KeyName;
    if (c.keyExists && !c.rootItself)
        registry.addKey(host::HKEY_LOCAL_MACHINE, keyName, c.grants);
    if (c.valueExists)
        registry.setValue(host::HKEY_LOCAL_MACHINE, keyName, "Path", c.type, c.data);
    if (c.openCode)
        registry.forceOpenResult(c.openCode);
    if (c.queryCode)
        registry.forceQueryResult(c.queryCode);

    Outcome got {false, c.entry};
    got.result = GetKeyValue(registry, host::HKEY_LOCAL_MACHINE,
        c.rootItself ? std::string() : (c.otherCase ? KeyNameOtherCase : KeyName),
        c.otherCase ? "PATH" : "Path", got.keyVal);

    const Outcome want = expected(c);
    const std::size_t handles = registry.openHandleCount();
    if (got.result != want.result || got.keyVal != want.keyVal || handles != 0) {
        describe(c, want, got, handles);
        __builtin_trap();
    }
    return 0;
}

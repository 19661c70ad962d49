#include "platform/text.h"

#include <cerrno>
#include <iconv.h>

namespace platform {
namespace {

bool IsCp932TrailByte(unsigned char b) { return (b >= 0x40 && b <= 0x7e) || (b >= 0x80 && b <= 0xfc); }

// Converts with one iconv descriptor; unconvertible input is replaced by '?'
// and the conversion goes on after it.  in_step is how many input bytes an
// invalid sequence skips (1 for CP932 input, a UTF-8 character otherwise).
std::string Convert(const char* to, const char* from, std::string_view in, bool from_utf8, bool* ok) {
    if (ok) *ok = true;
    std::string out;
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        if (ok) *ok = false;
        return out;
    }
    char* src = const_cast<char*>(in.data());
    size_t left = in.size();
    char buf[256];
    while (left > 0) {
        char* dst = buf;
        size_t room = sizeof buf;
        const size_t r = iconv(cd, &src, &left, &dst, &room);
        out.append(buf, static_cast<size_t>(dst - buf));
        if (r != static_cast<size_t>(-1)) continue;
        if (errno == E2BIG) continue;
        // EILSEQ or EINVAL: replace one character and go on.
        if (ok) *ok = false;
        out.push_back('?');
        size_t skip = 1;
        if (from_utf8) {
            // The lead byte and the continuation bytes that follow it.
            const unsigned char b = static_cast<unsigned char>(*src);
            const size_t want = b >= 0xc0 && b < 0xe0 ? 2 : b >= 0xe0 && b < 0xf0 ? 3 : b >= 0xf0 && b < 0xf8 ? 4 : 1;
            while (skip < want && skip < left && (static_cast<unsigned char>(src[skip]) & 0xc0) == 0x80) ++skip;
        } else if (IsCp932LeadByte(static_cast<unsigned char>(*src)) && left >= 2 &&
                   IsCp932TrailByte(static_cast<unsigned char>(src[1]))) {
            // A pair CP932 leaves unassigned goes as one character; a lead
            // byte before anything that cannot trail it goes alone.
            skip = 2;
        }
        if (skip > left) skip = left;
        src += skip;
        left -= skip;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(cd);
    return out;
}

size_t Utf8CharLength(unsigned char b) { return b < 0x80 ? 1 : b < 0xe0 ? 2 : b < 0xf0 ? 3 : 4; }

}  // namespace

std::string Utf8ToCp932(std::string_view utf8, bool* ok) { return Convert("CP932", "UTF-8", utf8, true, ok); }

std::string Cp932ToUtf8(std::string_view cp932, bool* ok) { return Convert("UTF-8", "CP932", cp932, false, ok); }

size_t Cp932Width(std::string_view utf8) { return Utf8ToCp932(utf8).size(); }

std::string_view CutCp932(std::string_view s, size_t max_bytes) {
    size_t i = 0;
    while (i < s.size()) {
        const size_t n = IsCp932LeadByte(static_cast<unsigned char>(s[i])) ? 2 : 1;
        if (i + n > max_bytes || i + n > s.size()) break;
        i += n;
    }
    return s.substr(0, i);
}

std::string CutUtf8ToCp932Width(std::string_view utf8, size_t max_bytes) {
    size_t i = 0, width = 0;
    while (i < utf8.size()) {
        const size_t n = Utf8CharLength(static_cast<unsigned char>(utf8[i]));
        if (i + n > utf8.size()) break;
        const size_t w = Utf8ToCp932(utf8.substr(i, n)).size();
        if (width + w > max_bytes) break;
        width += w;
        i += n;
    }
    return std::string(utf8.substr(0, i));
}

}  // namespace platform

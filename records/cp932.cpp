// CP932 conversion over glibc iconv.
#include "records/cp932.h"

#include <iconv.h>

#include <cerrno>
#include <mutex>

namespace {

// One converter per direction, shared under a lock (iconv_t keeps state).
class Converter {
public:
    // A failed iconv_open leaves cd_ at -1, and Run then hands its text back unconverted.
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts text; bad input of `skip` bytes is replaced by `replacement`.
    std::string Run(std::string_view text, const char* replacement, bool utf8_input) {
        std::lock_guard<std::mutex> lock(mutex_);
        std::string out;
        if (cd_ == reinterpret_cast<iconv_t>(-1)) return std::string(text);
        // Clears any conversion state the previous call left in this shared converter.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char* in = const_cast<char*>(text.data());
        size_t in_left = text.size();
        char buf[1024];
        while (in_left > 0) {
            char* o = buf;
            size_t o_left = sizeof buf;
            size_t r = iconv(cd_, &in, &in_left, &o, &o_left);
            // Kept before the result is tested, because iconv may have converted good characters
            // ahead of the one it stopped at.
            out.append(buf, static_cast<size_t>(o - buf));
            if (r != static_cast<size_t>(-1)) break;
            // The buffer is full, but in and in_left have moved on, so the next pass resumes
            // there.
            if (errno == E2BIG) continue;
            // EILSEQ or EINVAL: replace one character and go on.
            size_t skip = 1;
            if (utf8_input) {
                unsigned char c = static_cast<unsigned char>(*in);
                skip = c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : c >= 0xc0 ? 2 : 1;
                // Skip continuation bytes only while they are there.
                size_t k = 1;
                while (k < skip && k < in_left && (static_cast<unsigned char>(in[k]) & 0xc0) == 0x80) ++k;
                // For the bytes E3 41 this is 1, not 3, so the letter after a broken lead byte
                // survives.
                skip = k;
            }
            if (skip > in_left) skip = in_left;
            in += skip;
            in_left -= skip;
            out += replacement;
            iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        }
        return out;
    }

private:
    iconv_t cd_;
    std::mutex mutex_;
};

Converter& ToCp932() {
    static Converter c("CP932", "UTF-8");
    return c;
}
Converter& FromCp932() {
    static Converter c("UTF-8", "CP932");
    return c;
}

}  // namespace

std::string Utf8ToCp932(std::string_view utf8) { return ToCp932().Run(utf8, "?", true); }

std::string Cp932ToUtf8(std::string_view cp932) { return FromCp932().Run(cp932, "\xEF\xBF\xBD", false); }

// A character CP932 lacks counts as one byte, the width of its replacement.
int Cp932Width(std::string_view utf8) { return static_cast<int>(Utf8ToCp932(utf8).size()); }

// The result is a view into the caller's text and must not outlive it.
std::string_view Cp932Prefix(std::string_view cp932, size_t max_bytes) {
    size_t i = 0;
    while (i < cp932.size()) {
        const size_t len = static_cast<size_t>(SjisCharLength(cp932, i));
        // With a one-byte and then a two-byte character and max_bytes 2, i stops at 1 rather than
        // split the second.
        if (i + len > max_bytes) break;
        i += len;
    }
    return cp932.substr(0, i);
}

std::string Utf8LimitCp932(std::string_view utf8, size_t max_bytes) {
    std::string sj = Utf8ToCp932(utf8);
    // Text that fits is returned untouched, even with characters CP932 lacks; only a cut text
    // makes the round trip and shows them replaced.
    if (sj.size() <= max_bytes) return std::string(utf8);
    return Cp932ToUtf8(Cp932Prefix(sj, max_bytes));
}

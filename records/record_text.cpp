/*
 * Converts the program's UTF-8 text to CP932 for writing and for comparing at a byte offset, and
 * formats dates without the locale.
 */
#include "records/record_text.h"

#include <cstdio>
#include <map>
#include <mutex>

#include "records/cp932.h"

const std::string& Sj(const char* utf8_literal) {
    static std::mutex mutex;
    // The key is the pointer, not the text, so pass literals: a reused buffer would get its
    // earlier conversion back.
    static std::map<const char*, std::string> cache;
    std::lock_guard<std::mutex> lock(mutex);
    auto it = cache.find(utf8_literal);
    if (it == cache.end()) it = cache.emplace(utf8_literal, Utf8ToCp932(utf8_literal)).first;
    // Later inserts leave map references valid, so this one may be used after the lock is
    // released.
    return it->second;
}

void PutText(KifuOutStream& out, std::string_view utf8) {
    const std::string sj = Utf8ToCp932(utf8);
    if (!sj.empty()) out.Write(sj.data(), static_cast<int>(sj.size()));
}

bool HasAt(std::string_view text, size_t at, const char* utf8_literal) {
    const std::string& lit = Sj(utf8_literal);
    // Checking at first keeps the unsigned subtraction from wrapping.
    return at <= text.size() && text.size() - at >= lit.size() && text.compare(at, lit.size(), lit) == 0;
}

std::string FormatDate(const std::tm& tm, bool with_weekday) {
    static const char* const WeekdayNames[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    char buf[64];
    // The double remainder keeps the index within 0 to 6: a tm_wday of -1 gives 6, Sat.
    if (with_weekday)
        std::snprintf(buf, sizeof buf, "%04d/%02d/%02d(%s) %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1,
                      tm.tm_mday, WeekdayNames[(tm.tm_wday % 7 + 7) % 7], tm.tm_hour, tm.tm_min, tm.tm_sec);
    else
        std::snprintf(buf, sizeof buf, "%04d/%02d/%02d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                      tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}

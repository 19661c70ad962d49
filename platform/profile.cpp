/*
 * Stores strings in a QSettings INI file under section/entry keys and converts between text and
 * lists of integers. ReadIntList fetches its text through GetString, has ScanInts parse it into a
 * scratch vector and copies that out only on full success. ScanInts and JoinInts keep no state and
 * work without a Profile.
 */
#include "platform/profile.h"

#include <QSettings>
#include <QString>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

namespace platform {
namespace {

QString Key(const std::string& section, const std::string& entry) {
    // QSettings reads "\" in a key as a group separator, as the registry does.
    return QString::fromStdString(section) + QLatin1Char('/') + QString::fromStdString(entry);
}

}  // namespace

Profile::Profile()
    : settings_(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QString::fromUtf8(CompanyName),
                                            QString::fromUtf8(AppTitle))) {}

Profile::Profile(const std::string& ini_path)
    : settings_(std::make_unique<QSettings>(QString::fromStdString(ini_path), QSettings::IniFormat)) {}

// Defined here, where QSettings is a complete type, because unique_ptr must be able to delete it.
Profile::~Profile() = default;

std::string Profile::GetString(const std::string& section, const std::string& entry,
                               const std::string& fallback) const {
    const QVariant v = settings_->value(Key(section, entry));
    // Only a missing key gives fallback; a stored empty string comes back empty.
    if (!v.isValid()) return fallback;
    return v.toString().toStdString();
}

void Profile::WriteString(const std::string& section, const std::string& entry, const std::string& value) {
    settings_->setValue(Key(section, entry), QString::fromStdString(value));
}

void Profile::Remove(const std::string& section, const std::string& entry) { settings_->remove(Key(section, entry)); }

void Profile::Sync() { settings_->sync(); }

std::string Profile::FileName() const { return settings_->fileName().toStdString(); }

bool Profile::ReadIntList(const std::string& section, const std::string& entry, char separator, int base,
                          std::span<int> values) const {
    const std::string text = GetString(section, entry);
    if (text.empty()) return false;
    std::vector<int> read(values.begin(), values.end());
    // Text after the last wanted number is not looked at.
    if (ScanInts(text, separator, base, read) != static_cast<int>(values.size())) return false;
    std::copy(read.begin(), read.end(), values.begin());
    return true;
}

// With separator ',' and three values, "4, 5,x" stores 4 and 5 and returns 2: the blank before 5
// is skipped, and strtol finds no digits at x. In base 0, "0x10" reads as 16 and "010" as 8.
int ScanInts(std::string_view text, char separator, int base, std::span<int> values) {
    std::string s(text);  // strtol needs a terminator
    const char* p = s.c_str();
    int n = 0;
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0) {
            // A blank separator also matches no white space at all, so "7-2" reads as 7 and -2.
            if (separator == ' ') {
                while (std::isspace(static_cast<unsigned char>(*p))) ++p;
            } else {
                if (*p != separator) break;
                ++p;
            }
        }
        while (std::isspace(static_cast<unsigned char>(*p))) ++p;
        char* end = nullptr;
        errno = 0;
        const long v = std::strtol(p, &end, base);
        if (end == p) break;
        // A long can be wider than int, so 3000000000 is stored as 2147483647 instead of wrapping.
        values[i] = static_cast<int>(v < INT_MIN ? INT_MIN : v > INT_MAX ? INT_MAX : v);
        p = end;
        ++n;
    }
    return n;
}

std::string JoinInts(std::span<const int> values, std::string_view separator) {
    std::string out;
    for (size_t i = 0; i < values.size(); ++i) {
        if (i) out += separator;
        out += std::to_string(values[i]);
    }
    return out;
}

}  // namespace platform

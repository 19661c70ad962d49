// Per-user profile strings in place of the registry: sections and values
// under the company "MZN" and the application title, kept by QSettings as an
// INI file in the user's config folder (or in a file a test names).
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>

class QSettings;

namespace platform {

inline constexpr const char* CompanyName = "MZN";
inline constexpr const char* AppTitle = "翠嶺将棋２Olva段位戦記";

class Profile {
public:
    // The user's profile of this program.
    Profile();
    // A profile kept in the given INI file (tests).
    explicit Profile(const std::string& ini_path);
    ~Profile();
    Profile(const Profile&) = delete;
    Profile& operator=(const Profile&) = delete;

    // The stored string, or fallback when the value is missing.
    std::string GetString(const std::string& section, const std::string& entry,
                          const std::string& fallback = std::string()) const;
    void WriteString(const std::string& section, const std::string& entry, const std::string& value);
    void Remove(const std::string& section, const std::string& entry);
    // Writes pending changes to disk.
    void Sync();
    std::string FileName() const;

    // Reads a list of integers stored as one string; the values change only
    // when all of them are read (see ScanInts).
    bool ReadIntList(const std::string& section, const std::string& entry, char separator, int base,
                     std::span<int> values) const;

private:
    std::unique_ptr<QSettings> settings_;
};

// Reads integers from text as sscanf would with a format of "%i" (base 0) or
// "%d" (base 10) conversions joined by separator (a blank separator matches
// any run of white space, as in a scanf format).  Returns how many were read
// before the first mismatch; values beyond it are left alone.
int ScanInts(std::string_view text, char separator, int base, std::span<int> values);

// Formats integers joined by a separator string.
std::string JoinInts(std::span<const int> values, std::string_view separator);

}  // namespace platform

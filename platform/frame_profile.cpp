/*
 * Converts window state to and from profile entries: ten integers joined by colons, bar bytes as
 * base64, recent files as numbered entries. Loading a placement does not check it against the
 * screens; ClampToScreens is a separate step. The recent list lives in memory, so what Add and
 * Remove change reaches the profile only through Save.
 */
#include "platform/frame_profile.h"

#include <QByteArray>
#include <algorithm>

namespace platform {
namespace {

const char SettingsSection[] = "Settings";
const char PlacementEntry[] = "WindowPos";
const char BarSection[] = "ControlBars\\State";
const char BarEntry[] = "Layout";
const char RecentSection[] = "Recent File List";

// Area the two rectangles share, 0 when they are apart or merely touch. Both sides are tested
// because two negative ones would multiply to a positive area.
long long Overlap(const PlacementRect& a, const PlacementRect& b) {
    const long long w = std::min(a.right, b.right) - std::max(a.left, b.left);
    const long long h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    return w > 0 && h > 0 ? w * h : 0;
}

}  // namespace

bool LoadWindowPlacement(const Profile& profile, WindowPlacement* out) {
    int v[10] = {};
    if (!profile.ReadIntList(SettingsSection, PlacementEntry, ':', 0, v)) return false;
    // The order must match the array in SaveWindowPlacement, since the entry stores positions
    // without names.
    out->flags = v[0];
    out->show_command = v[1];
    out->min_x = v[2];
    out->min_y = v[3];
    out->max_x = v[4];
    out->max_y = v[5];
    out->normal = PlacementRect{v[6], v[7], v[8], v[9]};
    return true;
}

void SaveWindowPlacement(Profile& profile, const WindowPlacement& p) {
    const int v[10] = {p.flags, p.show_command, p.min_x,      p.min_y,        p.max_x,
                       p.max_y, p.normal.left,  p.normal.top, p.normal.right, p.normal.bottom};
    profile.WriteString(SettingsSection, PlacementEntry, JoinInts(v, ":"));
}

PlacementRect ClampToScreens(const PlacementRect& rect, std::span<const PlacementRect> screens) {
    if (screens.empty()) return rect;
    const PlacementRect* best = &screens[0];
    long long most = 0;
    for (const PlacementRect& s : screens) {
        const long long o = Overlap(rect, s);
        // Strictly greater, so the earlier screen wins a tie and the first stays chosen when
        // nothing overlaps.
        if (o > most) {
            most = o;
            best = &s;
        }
    }
    const PlacementRect& s = *best;
    PlacementRect r = rect;
    if (r.Width() <= 0 || r.Height() <= 0) r = PlacementRect{s.left, s.top, s.left + 640, s.top + 480};
    // The size is cut before the position is clamped: with w no wider than the screen, s.right - w
    // cannot fall below s.left, which std::clamp requires. On a screen from 0 to 1920, a rectangle
    // from 1800 to 2600 keeps its width of 800 and moves to 1120.
    const int w = std::min(r.Width(), s.Width());
    const int h = std::min(r.Height(), s.Height());
    const int left = std::clamp(r.left, s.left, s.right - w);
    const int top = std::clamp(r.top, s.top, s.bottom - h);
    return PlacementRect{left, top, left + w, top + h};
}

std::string LoadBarState(const Profile& profile) {
    const std::string text = profile.GetString(BarSection, BarEntry);
    const QByteArray bytes = QByteArray::fromBase64(QByteArray::fromStdString(text));
    return bytes.toStdString();
}

void SaveBarState(Profile& profile, const std::string& state) {
    profile.WriteString(BarSection, BarEntry, QByteArray::fromStdString(state).toBase64().toStdString());
}

void RecentFileList::Load(const Profile& profile) {
    files_.clear();
    for (int i = 1; i <= Size; ++i) {
        const std::string path = profile.GetString(RecentSection, "File" + std::to_string(i));
        // Gaps and repeats are skipped: entries a, empty, a, b load as a, b.
        if (!path.empty() && std::find(files_.begin(), files_.end(), path) == files_.end()) files_.push_back(path);
    }
}

void RecentFileList::Save(Profile& profile) const {
    for (int i = 1; i <= Size; ++i) {
        const std::string entry = "File" + std::to_string(i);
        if (i <= static_cast<int>(files_.size()))
            profile.WriteString(RecentSection, entry, files_[i - 1]);
        else
            profile.Remove(RecentSection, entry);
    }
}

void RecentFileList::Add(const std::string& path) {
    if (path.empty()) return;
    files_.erase(std::remove(files_.begin(), files_.end(), path), files_.end());
    files_.insert(files_.begin(), path);
    if (files_.size() > static_cast<size_t>(Size)) files_.resize(Size);
}

void RecentFileList::Remove(int index) {
    if (index >= 0 && index < static_cast<int>(files_.size())) files_.erase(files_.begin() + index);
}

}  // namespace platform

// What the main frame and the document keep in the profile beside the
// settings: the window placement ("Settings" "WindowPos"), the toolbar and
// status bar layout ("ControlBars\State") and the recent-file list ("Recent
// File List", "File1" .. "File4").
#pragma once

#include <span>
#include <string>
#include <vector>

#include "platform/profile.h"

namespace platform {

// A rectangle as the placement stores it: left, top, right, bottom.
struct PlacementRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

// The ten integers of "WindowPos", in their stored order.
struct WindowPlacement {
    static constexpr int RestoreToMaximized = 2;  // flags: the window was closed maximised
    static constexpr int ShowNormal = 1;          // show command

    int flags = 0;
    int show_command = ShowNormal;
    int min_x = 0, min_y = 0;
    int max_x = 0, max_y = 0;
    PlacementRect normal{0, 0, 640, 480};
};

// True and *out filled when "WindowPos" is present and all ten integers
// parse; otherwise false and *out untouched.
bool LoadWindowPlacement(const Profile& profile, WindowPlacement* out);
void SaveWindowPlacement(Profile& profile, const WindowPlacement& placement);

// The normal rectangle moved (and, when larger, shrunk) so that it lies on
// one of the screens' available areas: the screen it overlaps most, else the
// first.  Without screens it is returned as it is; an empty or inverted
// rectangle becomes the default 640 x 480 at that screen's origin.
PlacementRect ClampToScreens(const PlacementRect& rect, std::span<const PlacementRect> screens);

// The frame's bar layout, as the window system hands it over (bytes), kept
// as text; empty when none was stored.
std::string LoadBarState(const Profile& profile);
void SaveBarState(Profile& profile, const std::string& state);

// The four most recent record files, the newest first.
class RecentFileList {
public:
    static constexpr int Size = 4;

    void Load(const Profile& profile);
    void Save(Profile& profile) const;
    // Puts path first; an entry of the same path moves up, the oldest drops.
    void Add(const std::string& path);
    void Remove(int index);
    const std::vector<std::string>& Files() const { return files_; }

private:
    std::vector<std::string> files_;
};

}  // namespace platform

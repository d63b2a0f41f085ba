#pragma once
// The accelerometer of a Linux convertible or phone, read from the kernel's industrial-I/O files
// in sysfs (SDL has no Linux sensor backend). Readings come out as the phone platforms give them:
// gravity's pull in g along the screen's axes (x right, y up, z out of the screen).
#include <filesystem>
#include <optional>
#include <string>

#include "platform/core/math.h"

namespace engine {

class IioAccelerometer {
public:
    // The root of sysfs: $PREFIXSYSFS, PREFIX the application's variable prefix (tests give a small
    // tree of their own), else /sys.
    static std::filesystem::path sysfsRoot();

    // The device named by $PREFIXIIO_DEVICE (its folder, "iio:device1", or the text of its
    // `name` file), else the first device with in_accel_{x,y,z}_raw and a scale, one whose name
    // says "accel" first. Nothing when there is none; a named device that is missing or lacks
    // those files is logged.
    static std::optional<IioAccelerometer> find(const std::filesystem::path& sysfs);

    const std::string& name() const { return name_; }

    // One reading for a panel turned `quarterTurns` clockwise from its natural orientation with
    // the picture turned back upright, so the axes stay the screen's. Nothing when the files can
    // no longer be read (the device went away).
    std::optional<Vector3> read(int quarterTurns) const;

private:
    std::filesystem::path folder_;
    std::string name_;
    Vector3 scale_{0, 0, 0};  // metres per second squared per raw step, by axis
    glm::mat3 mount_{1.0f};   // from the sensor's axes to the panel's

    static std::optional<IioAccelerometer> open(const std::filesystem::path& folder);
};

// Whether the built-in panel (an eDP, DSI or LVDS connector of sysfs's DRM class) is portrait in
// its natural orientation, as phones are: its preferred mode is taller than wide. False without
// such a panel.
bool builtInPanelIsPortrait(const std::filesystem::path& sysfs);

}  // namespace engine

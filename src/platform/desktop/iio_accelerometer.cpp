/*
 * Finds an accelerometer among the IIO devices in sysfs and reads it as gravity's pull, in g,
 * along the axes of the upright picture. Finding a device picks a folder and opens it, which
 * stores its name, scales and mount matrix, so a later read touches just the three raw axis files.
 * Files that are absent or hold no usable value come back as empty optionals, and the callers
 * choose between a fallback and giving up. A separate query tells from the DRM connectors whether
 * the built-in panel is taller than wide.
 */
#include "platform/desktop/iio_accelerometer.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/core/app_identity.h"
#include "platform/core/log.h"

namespace engine {

namespace {

namespace fs = std::filesystem;

constexpr float kStandardGravity = 9.80665f;
constexpr std::array<const char*, 3> kAxes = {"x", "y", "z"};

// An empty file gives nothing, since getline fails without reading a character. The newline is
// stripped, so callers can compare the result with plain words.
std::optional<std::string> firstLine(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    if (!in || !std::getline(in, line)) {
        return std::nullopt;
    }
    return line;
}

std::optional<float> number(const fs::path& file) {
    const auto line = firstLine(file);
    if (!line) {
        return std::nullopt;
    }
    // sysfs writes numbers in the C locale; strtof would follow the process's.
    std::istringstream in(*line);
    in.imbue(std::locale::classic());
    float value = 0;
    if (!(in >> value)) {
        return std::nullopt;
    }
    return value;
}

// Checks only that the files exist; reading them can still fail later, which read() reports as an
// empty result.
bool hasRawAxes(const fs::path& folder) {
    return std::all_of(kAxes.begin(), kAxes.end(), [&folder](const char* axis) {
        return fs::exists(folder / (std::string("in_accel_") + axis + "_raw"));
    });
}

// "x1, y1, z1; x2, y2, z2; x3, y3, z3": the rows of the matrix taking the sensor's axes to the
// panel's. The identity when the driver gives none or an unreadable one.
glm::mat3 mountMatrix(const fs::path& folder) {
    // The first file with a line decides: if its matrix cannot be parsed, the identity is returned
    // without trying the second.
    for (const char* file : {"in_accel_mount_matrix", "mount_matrix"}) {
        const auto line = firstLine(folder / file);
        if (!line) {
            continue;
        }
        std::string text = *line;
        std::replace(text.begin(), text.end(), ',', ' ');
        std::replace(text.begin(), text.end(), ';', ' ');
        std::istringstream in(text);
        in.imbue(std::locale::classic());
        glm::mat3 m(1.0f);
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 3; ++column) {
                if (!(in >> m[column][row])) {  // glm indexes column first
                    Log::error("tilt: unreadable mount matrix in " + (folder / file).string());
                    return glm::mat3(1.0f);
                }
            }
        }
        return m;
    }
    return glm::mat3(1.0f);
}

// The panel's axes as the upright picture's, for a panel turned clockwise by quarter turns.
Vector3 toScreen(Vector3 panel, int quarterTurns) {
    // The double remainder brings negative turns into 0 to 3: -1 % 4 is -1, plus 4 is 3, so it
    // acts as three quarter turns.
    switch (((quarterTurns % 4) + 4) % 4) {
        case 1:
            return {panel.y, -panel.x, panel.z};
        case 2:
            return {-panel.x, -panel.y, panel.z};
        case 3:
            return {-panel.y, panel.x, panel.z};
        default:
            return panel;
    }
}

}  // namespace

namespace {

// The application's environment variable of that name, when set and not empty.
const char* variable(const char* name) {
    const std::string full = appIdentity().variablePrefix + name;
    const char* value = std::getenv(full.c_str());
    return value && *value ? value : nullptr;
}

}  // namespace

fs::path IioAccelerometer::sysfsRoot() {
    if (const char* root = variable("SYSFS")) {
        return root;
    }
    return "/sys";
}

std::optional<IioAccelerometer> IioAccelerometer::open(const fs::path& folder) {
    if (!hasRawAxes(folder)) {
        return std::nullopt;
    }
    IioAccelerometer device;
    device.folder_ = folder;
    device.name_ = firstLine(folder / "name").value_or(folder.filename().string());
    const std::optional<float> shared = number(folder / "in_accel_scale");
    for (int i = 0; i < 3; ++i) {
        // An axis's own scale wins over the shared one. Without a shared scale all three axes need
        // their own, or the device is refused.
        const std::optional<float> own =
            number(folder / (std::string("in_accel_") + kAxes[i] + "_scale"));
        if (!own && !shared) {
            return std::nullopt;
        }
        device.scale_[i] = own.value_or(shared.value_or(0));
    }
    device.mount_ = mountMatrix(folder);
    return device;
}

std::optional<IioAccelerometer> IioAccelerometer::find(const fs::path& sysfs) {
    const fs::path devices = sysfs / "bus" / "iio" / "devices";
    std::vector<fs::path> folders;
    std::error_code error;
    // With the error code passed in, a missing devices folder gives an empty loop instead of an
    // exception.
    for (const auto& entry : fs::directory_iterator(devices, error)) {
        folders.push_back(entry.path());
    }
    // Directory order is unspecified, so sorting keeps the choice repeatable. It compares text:
    // "iio:device10" comes before "iio:device2".
    std::sort(folders.begin(), folders.end());

    // A device the user names is matched by folder name or by its name file. If no match opens,
    // the search ends here rather than falling back to another device.
    if (const char* wanted = variable("IIO_DEVICE")) {
        for (const fs::path& folder : folders) {
            if (folder.filename() == wanted || firstLine(folder / "name") == wanted) {
                if (auto device = open(folder)) {
                    return device;
                }
            }
        }
        Log::error("tilt: " + appIdentity().variablePrefix +
                   "IIO_DEVICE names no readable accelerometer (" + wanted + ") in " +
                   devices.string());
        return std::nullopt;
    }
    // Devices with "accel" in their name are tried first, and the stable partition keeps the
    // sorted order within both groups. The others still get their turn, as open() decides by the
    // axis files.
    std::stable_partition(folders.begin(), folders.end(), [](const fs::path& folder) {
        return firstLine(folder / "name").value_or("").find("accel") != std::string::npos;
    });
    for (const fs::path& folder : folders) {
        if (auto device = open(folder)) {
            return device;
        }
    }
    return std::nullopt;
}

// One unreadable axis discards the whole sample, so no mix of fresh and missing axes gets out.
// With an identity mount and no turns, a raw z of 1000 at scale 0.00980665 is 9.80665 m/s²,
// returned as -1.
std::optional<Vector3> IioAccelerometer::read(int quarterTurns) const {
    Vector3 raw;
    for (int i = 0; i < 3; ++i) {
        const std::optional<float> value =
            number(folder_ / (std::string("in_accel_") + kAxes[i] + "_raw"));
        if (!value) {
            return std::nullopt;
        }
        raw[i] = *value * scale_[i];
    }
    // The kernel, like the phones' sensor APIs, reports the reaction to gravity (at rest a panel
    // lying face up reads +1 g on z); the game wants gravity's pull.
    return toScreen(mount_ * raw, quarterTurns) / -kStandardGravity;
}

// The first connected built-in connector with a readable mode decides: "800x1280" gives true.
// False also covers finding no such panel.
bool builtInPanelIsPortrait(const fs::path& sysfs) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(sysfs / "class" / "drm", error)) {
        const std::string connector = entry.path().filename().string();
        const bool builtIn = connector.find("-eDP-") != std::string::npos ||
                             connector.find("-DSI-") != std::string::npos ||
                             connector.find("-LVDS-") != std::string::npos;
        // A missing status file compares unequal to "connected", so that connector is skipped too.
        if (!builtIn || firstLine(entry.path() / "status") != "connected") {
            continue;
        }
        const auto mode = firstLine(entry.path() / "modes");
        int width = 0;
        int height = 0;
        if (mode && std::sscanf(mode->c_str(), "%dx%d", &width, &height) == 2) {
            return height > width;
        }
    }
    return false;
}

}  // namespace engine

/*
 * Builds a small imitation of sysfs in a temporary folder and checks how an accelerometer is found
 * in it, how its raw numbers become gravity's pull in g, and how the built-in panel's shape is
 * read. The fixture's helpers write the files, find() searches the tree through the environment,
 * and read() goes back to the files on each call. The environment and the log belong to the whole
 * process, so SetUp puts both in a known state before a test writes its devices.
 */
#include "platform/desktop/iio_accelerometer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "support/scoped_environment.h"
#include "support/vector_expect.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// One raw step is a thousandth of g, so raw 1000 on an axis reads 1 g of reaction.
constexpr const char* kMilliG = "0.009806650";

// A small sysfs tree in a temporary folder, found through ZEMBRA_SYSFS as the game finds /sys.
class IioAccelerometerTest : public ::testing::Test {
protected:
    fs::path root;
    ScopedEnvironment environment;

    void SetUp() override {
        // One tree per process: ctest runs the cases side by side.
        root = fs::temp_directory_path() / ("zembra-sysfs-" + std::to_string(getpid()));
        // A process that crashed before TearDown may have left a tree under the same process id,
        // and its devices would be found here.
        fs::remove_all(root);
        environment.set("ZEMBRA_SYSFS", root.string());
        // A value set in the shell running the tests would otherwise pick the device by name and
        // change what find() returns.
        environment.unset("ZEMBRA_IIO_DEVICE");
        Log::clear();
    }
    void TearDown() override { fs::remove_all(root); }

    // Paths are relative to the root. The parent folders are made first because an ofstream does
    // not create them.
    void write(const fs::path& relative, const std::string& text) {
        fs::create_directories((root / relative).parent_path());
        // The stream is a temporary that closes at the end of the statement, so the text is on
        // disk before the next read. Opening it also empties an existing file, which lets a test
        // overwrite a value. An empty text leaves a lone newline.
        std::ofstream(root / relative) << text << '\n';
    }

    void device(const std::string& folder, const std::map<std::string, std::string>& files) {
        for (const auto& [file, text] : files) {
            write(fs::path("bus/iio/devices") / folder / file, text);
        }
    }

    // Makes a complete device: three raw axes and one scale shared by them. The values are in
    // thousandths of g, so z = 1000 means lying face up.
    void accelerometer(const std::string& folder, const std::string& name, int x, int y, int z) {
        device(folder, {{"name", name},
                        {"in_accel_x_raw", std::to_string(x)},
                        {"in_accel_y_raw", std::to_string(y)},
                        {"in_accel_z_raw", std::to_string(z)},
                        {"in_accel_scale", kMilliG}});
    }

    // Takes the root from sysfsRoot() and not from the fixture's field, so the environment
    // variable is tested along the way.
    std::optional<IioAccelerometer> find() {
        return IioAccelerometer::find(IioAccelerometer::sysfsRoot());
    }
};

TEST_F(IioAccelerometerTest, FindsTheAccelerometerAmongOtherDevices) {
    device("iio:device0", {{"name", "als"}, {"in_illuminance_raw", "20"}});
    device("iio:device1", {{"name", "bmc150_magn"},
                           {"in_accel_x_raw", "0"},
                           {"in_accel_y_raw", "0"},
                           {"in_accel_z_raw", "0"}});  // no scale: not usable
    // This one has the full set of files and a lower number than the next, so taking the first
    // complete device would pick it.
    accelerometer("iio:device2", "gyro_3d", 0, 0, 0);
    accelerometer("iio:device3", "accel_3d", 0, 0, 1000);

    const auto found = find();
    ASSERT_TRUE(found);
    EXPECT_EQ(found->name(), "accel_3d") << "a device named for acceleration comes first";

    // The wanted text may be the device's folder or the content of its name file; both rows lead
    // to the same device, which would lose to accel_3d without the variable.
    struct Case {
        const char* wanted;
        const char* name;
    };
    for (const Case& c : std::vector<Case>{{"iio:device2", "gyro_3d"}, {"gyro_3d", "gyro_3d"}}) {
        SCOPED_TRACE(c.wanted);
        environment.set("ZEMBRA_IIO_DEVICE", c.wanted);
        const auto named = find();
        ASSERT_TRUE(named);
        EXPECT_EQ(named->name(), c.name);
    }
    // Three ways to be wrong: a device without acceleration files, one without a scale, and a
    // folder that does not exist. None of them falls back to accel_3d, although it is still there.
    for (const char* wanted : {"iio:device0", "iio:device1", "iio:device9"}) {
        SCOPED_TRACE(wanted);
        environment.set("ZEMBRA_IIO_DEVICE", wanted);
        // Empties what the previous round logged, so the count of one below belongs to this search
        // alone.
        Log::clear();
        EXPECT_FALSE(find());
        ASSERT_EQ(Log::lines().size(), 1u) << "a wrong name is told, once";
        EXPECT_NE(Log::lines()[0].text.find(wanted), std::string::npos);
    }
}

TEST_F(IioAccelerometerTest, NothingWithoutAnAccelerometer) {
    // Nothing has been written yet, so even the root folder is missing and the search has to cope
    // with that.
    EXPECT_FALSE(find()) << "no iio folder at all";
    device("iio:device0", {{"name", "als"}, {"in_illuminance_raw", "20"}});
    EXPECT_FALSE(find());
    EXPECT_TRUE(Log::lines().empty()) << "a machine without one is normal";
}

// Gravity's pull in g along the screen's axes, as the phone gives it: the panel held upright
// reads -1 g on y whichever way it is turned, once the picture is turned with it.
TEST_F(IioAccelerometerTest, ReadsGravitysPullAlongTheScreensAxes) {
    // The raw values are the reaction to gravity, so the pull has the opposite sign. Each quarter
    // turn then takes (x, y) to (y, -x) and leaves z alone. Raw (-1000, 0, 0) is a pull of (1, 0,
    // 0) on the panel, and one turn makes it (0, -1, 0).
    struct Case {
        const char* held;
        int x, y, z;
        int quarterTurns;
        Vector3 pull;
    };
    const std::vector<Case> cases = {
        {"lying face up", 0, 0, 1000, 0, {0, 0, -1}},
        {"lying face up, picture turned", 0, 0, 1000, 1, {0, 0, -1}},
        {"upright", 0, 1000, 0, 0, {0, -1, 0}},
        {"tilted right", 500, 866, 0, 0, {-0.5f, -0.866f, 0}},
        {"on its right side, picture turned", -1000, 0, 0, 1, {0, -1, 0}},
        {"upside down, picture turned", 0, -1000, 0, 2, {0, -1, 0}},
        {"on its left side, picture turned", 1000, 0, 0, 3, {0, -1, 0}},
        {"on its left side, tilted right", 866, -500, 0, 3, {-0.5f, -0.866f, 0}},
        {"on its left side, picture not turned", 1000, 0, 0, 0, {-1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.held);
        // Each case overwrites the files of the same folder, so the tree holds a single device
        // throughout.
        accelerometer("iio:device0", "accel_3d", c.x, c.y, c.z);
        const auto device = find();
        ASSERT_TRUE(device);
        const auto pull = device->read(c.quarterTurns);
        ASSERT_TRUE(pull);
        testing_support::expectNear(*pull, c.pull, 1e-3f);
    }
}

// Raw x is -2000 * 0.0049033 = -9.8066, or -1 g, and raw z is 1 g. The matrix rows turn (-1, 0, 1)
// into (0, -1, 1), and flipping the sign gives the pull (0, 1, -1). A scale used for the wrong
// axis would show up as half or double the value.
TEST_F(IioAccelerometerTest, AppliesPerAxisScalesAndTheMountMatrix) {
    // A sensor soldered a quarter turn round: its x is the panel's y, its y the panel's -x.
    device("iio:device0", {{"name", "lis3dh-accel"},
                           {"in_accel_x_raw", "-2000"},
                           {"in_accel_y_raw", "0"},
                           {"in_accel_z_raw", "1000"},
                           {"in_accel_x_scale", "0.0049033"},
                           {"in_accel_y_scale", "0.0049033"},
                           {"in_accel_z_scale", kMilliG},
                           {"in_accel_mount_matrix", "0, -1, 0; 1, 0, 0; 0, 0, 1"}});
    const auto device = find();
    ASSERT_TRUE(device);
    const auto pull = device->read(0);
    ASSERT_TRUE(pull);
    testing_support::expectNear(*pull, {0, 1, -1}, 1e-3f);
}

TEST_F(IioAccelerometerTest, ADeviceThatGoesAwayReadsNothing) {
    accelerometer("iio:device0", "accel_3d", 0, 0, 1000);
    // The device is found while its files exist and kept while they vanish, as when a driver is
    // unloaded during play.
    const auto device = find();
    ASSERT_TRUE(device);
    fs::remove_all(root / "bus");
    EXPECT_FALSE(device->read(0));
    // Brings back the folder with only the x file, whose text is not a number; the read has to
    // give nothing rather than throw or report zero.
    write("bus/iio/devices/iio:device0/in_accel_x_raw", "garbage");
    EXPECT_FALSE(device->read(0));
}

TEST_F(IioAccelerometerTest, ThePanelsNaturalShapeComesFromTheBuiltInConnector) {
    struct Case {
        const char* what;
        std::map<std::string, std::pair<std::string, std::string>> connectors;  // status, modes
        bool portrait;
    };
    // Only a connected built-in connector counts, and the mode must be taller than wide: 720x1440
    // is portrait, 1920x1080 is not. The portrait HDMI screen shows that shape alone is not
    // enough.
    const std::vector<Case> cases = {
        {"a phone's DSI panel", {{"card0-DSI-1", {"connected", "720x1440\n1080x2160"}}}, true},
        {"a laptop's eDP panel", {{"card1-eDP-1", {"connected", "1920x1080"}}}, false},
        {"an external screen only", {{"card0-HDMI-A-1", {"connected", "1080x1920"}}}, false},
        {"a built-in panel that is off",
         {{"card0-DSI-1", {"disconnected", "720x1440"}}, {"card0-HDMI-A-1", {"connected", ""}}},
         false},
        {"no DRM at all", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Connectors of the previous case must not linger, or the phone's DSI panel would still
        // answer for the laptop. The last case leaves an empty root with no class/drm in it.
        fs::remove_all(root);
        fs::create_directories(root);
        for (const auto& [connector, state] : c.connectors) {
            write(fs::path("class/drm") / connector / "status", state.first);
            write(fs::path("class/drm") / connector / "modes", state.second);
        }
        EXPECT_EQ(builtInPanelIsPortrait(root), c.portrait);
    }
}

}  // namespace

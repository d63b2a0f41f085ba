#pragma once
// The process's sound device. Everything in the audio module works without one: sources keep
// their state and playback position on the engine's clock and simply make no sound, so the game
// behaves the same with a sound card, with OpenAL's silent driver and with no device at all.
namespace engine {

class AudioDevice {
public:
    // Selects OpenAL's null driver (mixes silently in real time) unless the user chose a driver
    // in ALSOFT_DRIVERS. Must run before the first open(); headless runs and tests use it.
    static void useSilentDriver();
    // No device at all until the next Statics::resetAll: open() opens nothing and says so. For
    // headless runs, which nobody hears: even OpenAL's null driver mixes on a thread of its own.
    static void useNoDevice();

    // Opens the default device on the first call; later calls report the first call's result.
    // Returns whether a real device plays. Without one, one log line says so and audio is silent.
    static bool open();
    static bool available();

    // Releases the device and everything it holds; open() may try again afterwards.
    static void close();
};

}  // namespace engine

#pragma once
// Scaled game time, as the game sees it.
namespace engine {

class Time {
public:
    static constexpr float kPhysicsStep = 0.02f;
    static constexpr float kMaxFrameTime = 1.0f / 3.0f;

    // Frame time in seconds, scaled; the physics step inside a physics tick.
    static float deltaTime();
    // Game time in seconds since the start, scaled.
    static float time();
    static double timePrecise();
    // Seconds since the start, unscaled.
    static double unscaledTime();
    static float timeScale();
    static void setTimeScale(float scale);
    static float fixedDeltaTime() { return kPhysicsStep; }
    static long frameCount();
};

}  // namespace engine

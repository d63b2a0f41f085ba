#pragma once
// Which Android app store the build was made for.

// The store targets.
enum class PlataformaAndroid { GOOGLE_PLAY = 0, AMAZON = 1, SAMSUNG = 2 };

class GameInfo {
public:
    // The build's store: AMAZON for an Amazon build, GOOGLE_PLAY for any other. Asked anew on
    // every call.
    static PlataformaAndroid GetPlataformaAndroid();
};

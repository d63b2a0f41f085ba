#pragma once
// The app store this build targets: the local counterpart of a store-integration module.
#include <string>

namespace engine {

class Store {
public:
    // The application's store ("GOOGLE_PLAY", "AMAZON"), unless changed below.
    static std::string target();
    // Answers with another store from now on; an empty text goes back to the application's.
    // Tests use it to see both kinds of build.
    static void setTarget(std::string store);
};

}  // namespace engine

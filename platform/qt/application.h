// Starts Qt and puts the Qt backend and its system font under the core.
#pragma once

#include <memory>

namespace plat::qt {

class QtBackend;
class QtTextRasterizer;

class Application {
public:
    Application(int& argc, char** argv);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    QtBackend& backend();

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

}  // namespace plat::qt

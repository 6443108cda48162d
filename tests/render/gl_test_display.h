// gl_test_display.h — a GL ES 3.0 context for picture tests: SDL's offscreen driver (EGL with
// Mesa's software renderer, no X server) first, then the X display if there is one, then a
// private Xvfb started here and stopped with the object. Tests skip only when none of them
// gives a context.
#pragma once

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "platform/render/gl_renderer.h"
#include "platform/window/game_window.h"

namespace test {

class GlTestDisplay {
public:
    ~GlTestDisplay() {
        window_.reset();
        if (xvfb_ > 0) {
            kill(xvfb_, SIGTERM);
            waitpid(xvfb_, nullptr, 0);
        }
    }

    // The window, or null with every reason in `why`.
    engine::GameWindow* Open(int width, int height, std::string& why) {
        engine::WindowOptions options;
        options.width = width;
        options.height = height;
        options.hidden = true;
        options.resizable = false;
        options.vsync = false;
        options.drivers = {"offscreen"};
        if (std::getenv("DISPLAY")) options.drivers.push_back("x11");
        if (TryOpen(options, why)) return window_.get();
        std::string display;
        if (!StartXvfb(display, why)) return nullptr;
        setenv("DISPLAY", display.c_str(), 1);
        options.drivers = {"x11"};
        if (TryOpen(options, why)) return window_.get();
        return nullptr;
    }

private:
    bool TryOpen(const engine::WindowOptions& options, std::string& why) {
        window_ = std::make_unique<engine::GameWindow>();
        std::string error;
        if (window_->Open(options, error)) return true;
        window_.reset();
        why += (why.empty() ? "" : "; ") + error;
        return false;
    }

    bool StartXvfb(std::string& display, std::string& why) {
        if (access("/usr/bin/Xvfb", X_OK) != 0) {
            why += "; no Xvfb installed";
            return false;
        }
        for (int n = 91; n < 120; ++n) {
            std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
            struct stat st;
            if (stat(lock.c_str(), &st) == 0) continue;
            display = ":" + std::to_string(n);
            pid_t pid = fork();
            if (pid == 0) {
                execl("/usr/bin/Xvfb", "Xvfb", display.c_str(), "-screen", "0", "1280x720x24",
                      "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
                _exit(127);
            }
            if (pid < 0) break;
            xvfb_ = pid;
            std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
            for (int wait = 0; wait < 100; ++wait) {
                if (stat(socket.c_str(), &st) == 0) return true;
                if (waitpid(pid, nullptr, WNOHANG) == pid) break;  // it died: try the next number
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
            xvfb_ = -1;
        }
        why += "; Xvfb did not start";
        return false;
    }

    std::unique_ptr<engine::GameWindow> window_;
    pid_t xvfb_ = -1;
};

// A renderer over the game's assets on the current GL context, or null with the reason in `why`.
inline engine::GlRenderer* NewTestRenderer(std::string& why) {
    auto* renderer = new engine::GlRenderer;
    std::string error;
    if (renderer->Init(std::string(ABISMO_SOURCE_DIR) + "/assets", error)) return renderer;
    why = "renderer: " + error;
    delete renderer;
    return nullptr;
}

// A display and a renderer on it, opened once for a whole suite of picture tests: `window`
// null when no display gives a context, `renderer` null when the renderer does not start,
// each with the reasons in `why`.
struct GlSuite {
    void Open(int width, int height) {
        display = std::make_unique<GlTestDisplay>();
        window = display->Open(width, height, why);
        if (window) renderer.reset(NewTestRenderer(why));
    }
    void Close() {
        renderer.reset();
        window = nullptr;
        display.reset();
    }
    std::unique_ptr<GlTestDisplay> display;
    engine::GameWindow* window = nullptr;
    std::unique_ptr<engine::GlRenderer> renderer;
    std::string why;
};

}  // namespace test

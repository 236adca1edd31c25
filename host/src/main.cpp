// lumora-desktop [--automation] [--startup-probe]
#include <cstring>
#include <exception>
#include <iostream>

#include "app/app.hpp"
#include "app/startup_trace.hpp"
#include "shell/shell.hpp"

int main(int argc, char** argv) {
    lumora::app::trace_startup("main");
    lumora::shell::ShellOptions options;
    // Only the two exact flags are recognised; any other argument is ignored, and repeats or order
    // make no difference.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--automation") == 0) {
            options.automation = true;
        } else if (std::strcmp(argv[i], "--startup-probe") == 0) {
            options.startup_probe = true;
        }
    }
    // Failures while building the shell or running the application, such as a display that cannot
    // be opened, are printed through fatal_message and give exit status 1.
    try {
        auto shell = lumora::shell::make_platform_shell(&argc, &argv, options);
        return lumora::app::run_application(*shell, options);
    } catch (const std::exception& e) {
        std::cerr << lumora::app::fatal_message(e.what()) << std::endl;
        return 1;
    }
}

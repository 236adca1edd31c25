// Start-up sizing of the main window: a pure rule on the monitor's work area,
// and the setup step that applies it through whatever window layer is in use.
#pragma once

#include <optional>

#include "app/identity.hpp"

namespace lumora::app {

// A monitor's work area (the screen without menu bar and Dock) in physical
// pixels, with the monitor's scale factor.
struct WorkArea {
    double width;
    double height;
    double scale;
};

// 64 % of the logical work-area width clamped to 1024..1440, and 85 % of its
// height clamped to 640..1050; the lower bound is applied first.
LogicalSize startup_inner_size(const WorkArea& area);

// The few window operations the setup step needs. Every call may fail; a
// failure is reported as false and never stops the next step.
class SetupWindow {
public:
    virtual ~SetupWindow() = default;
    virtual std::optional<WorkArea> primary_work_area() = 0;
    virtual bool set_inner_size(LogicalSize size) = 0;
    virtual bool center() = 0;
    virtual bool show() = 0;
};

// Sizes and centres the window when a monitor is known, then always shows it.
void run_setup(SetupWindow* main_window);

}  // namespace lumora::app

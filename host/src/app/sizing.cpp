#include "app/sizing.hpp"

#include <algorithm>

namespace lumora::app {

namespace {
double clamp_low_first(double value, double low, double high) {
    return std::min(std::max(value, low), high);
}
}  // namespace

LogicalSize startup_inner_size(const WorkArea& area) {
    const double scale = area.scale > 0 ? area.scale : 1.0;
    const double logical_w = area.width / scale;
    const double logical_h = area.height / scale;
    return {clamp_low_first(logical_w * 0.64, 1024, 1440),
            clamp_low_first(logical_h * 0.85, 640, 1050)};
}

void run_setup(SetupWindow* main_window) {
    if (main_window == nullptr) return;
    if (auto area = main_window->primary_work_area()) {
        // Errors of the window operations are ignored on purpose: a window
        // of the configured size is better than no window at all.
        (void)main_window->set_inner_size(startup_inner_size(*area));
        (void)main_window->center();
    }
    (void)main_window->show();
}

}  // namespace lumora::app

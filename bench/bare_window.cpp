// The baseline of the start-up benchmark: the plainest WebKitGTK window that
// loads an empty page, quitting once it has painted, measured the same way
// as the host's --exit-on-first-paint.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>

namespace {

constexpr const char* kProbe =
    "return await new Promise(function (done) {"
    "  requestAnimationFrame(function () { requestAnimationFrame(function () { done(1); }); });"
    "});";

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
    if (event != WEBKIT_LOAD_FINISHED) return;
    webkit_web_view_call_async_javascript_function(
        view, kProbe, -1, nullptr, nullptr, nullptr, nullptr,
        [](GObject*, GAsyncResult*, gpointer) {
            std::puts("first-paint");
            std::fflush(stdout);
            gtk_main_quit();
        },
        nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    if (!gtk_init_check(&argc, &argv)) return 1;
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
    GtkWidget* view = webkit_web_view_new();
    gtk_container_add(GTK_CONTAINER(window), view);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
    webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), "<!doctype html><html><body></body></html>",
                              "about:blank");
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}

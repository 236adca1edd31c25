// The baseline of the start-up benchmark: the plainest WebKitGTK window, of
// the host's size, whose page paints a title bar, a sidebar with a few lines
// of text and a header, from inline HTML and CSS with no script.
//
//   bare_window [--size WIDTHxHEIGHT]
//
// Once the page has painted it prints one line of JSON with the time of its
// first contentful paint (wall-clock ms, performance.timeOrigin + startTime)
// and its viewport, then stays until stdin closes, so that the benchmark can
// read its memory.
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kPage = R"HTML(<!doctype html>
<html lang="zh"><head><meta charset="utf-8"><style>
  body { margin: 0; font: 14px sans-serif; color: #1f2937; background: #f8fafc; }
  .bar { position: fixed; inset: 0 0 auto 0; height: 40px; display: flex; align-items: center;
         padding-left: 16px; border-bottom: 1px solid #e5e7eb; background: #fff; font-weight: 600; }
  aside { position: fixed; top: 41px; bottom: 0; left: 0; width: 200px; padding: 12px 8px;
          border-right: 1px solid #e5e7eb; background: #fff; }
  aside p { margin: 0; padding: 8px 12px; }
  main { margin: 41px 0 0 201px; padding: 24px; }
  h1 { margin: 0; font-size: 28px; }
</style></head><body>
  <div class="bar">万特利</div>
  <aside><p>首页</p><p>分类</p><p>订单查询</p><p>账户</p><p>联系客服</p></aside>
  <main><h1>账号交易平台</h1><p>即买即发,自动交付</p></main>
</body></html>)HTML";

// Resolves with the first contentful paint once the page has one.
constexpr const char* kPaintReport =
    "return await new Promise(function (done) {"
    "  new PerformanceObserver(function (list) {"
    "    list.getEntries().forEach(function (e) {"
    "      if (e.name !== 'first-contentful-paint') return;"
    "      done(JSON.stringify({ paint: performance.timeOrigin + e.startTime,"
    "                            width: innerWidth, height: innerHeight }));"
    "    });"
    "  }).observe({ type: 'paint', buffered: true });"
    "});";

void on_report(GObject* view, GAsyncResult* result, gpointer) {
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view),
                                                                            result, &error);
    if (value == nullptr) {
        std::fprintf(stderr, "bare_window: %s\n", error != nullptr ? error->message : "no report");
        if (error != nullptr) g_error_free(error);
        gtk_main_quit();
        return;
    }
    gchar* text = jsc_value_to_string(value);
    std::printf("%s\n", text);
    std::fflush(stdout);
    g_free(text);
    g_object_unref(value);
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
    if (event != WEBKIT_LOAD_FINISHED) return;
    webkit_web_view_call_async_javascript_function(view, kPaintReport, -1, nullptr, nullptr,
                                                   nullptr, nullptr, on_report, nullptr);
}

gboolean on_input(gint fd, GIOCondition, gpointer) {
    char buffer[256];
    if (read(fd, buffer, sizeof buffer) > 0) return G_SOURCE_CONTINUE;
    gtk_main_quit();  // end of input, or an error reading it
    return G_SOURCE_REMOVE;
}

}  // namespace

int main(int argc, char** argv) {
    if (!gtk_init_check(&argc, &argv)) return 1;
    int width = 1280;
    int height = 800;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--size") == 0 &&
            std::sscanf(argv[i + 1], "%dx%d", &width, &height) != 2) {
            std::fprintf(stderr, "bare_window: --size wants WIDTHxHEIGHT\n");
            return 2;
        }
    }
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), width, height);
    GtkWidget* view = webkit_web_view_new();
    // Rendered in software, as the host renders on GTK, so the two windows differ only in what
    // they load.
    webkit_settings_set_hardware_acceleration_policy(
        webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view)),
        WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    gtk_container_add(GTK_CONTAINER(window), view);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    g_unix_fd_add(STDIN_FILENO, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), on_input,
                  nullptr);
    webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), kPage, "about:blank");
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}

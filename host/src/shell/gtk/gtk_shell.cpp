// The shell on GTK 3 and WebKitGTK 4.1. Nothing of GTK or WebKit leaves this
// file: the rest of the host sees only shell::Shell.
#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <vector>

#include "app/startup_trace.hpp"
#include "shell/shell.hpp"

namespace lumora::shell {

namespace {

// WebKit's default enters GPU compositing the first time a page animates an opacity or a
// transform. Where there is no GPU (virtual machines, remote desktops, CI) that switch stalls the
// page for over a second and keeps GL contexts around: measured at start-up, the first frames
// after the catalogue's request came 1.3 s late and the window took ~100 MiB more. The shop
// draws nothing that needs the GPU, so it renders in software unless
// LUMORA_GTK_COMPOSITING=on-demand asks for WebKit's default where a GPU makes it cheap. (3D
// transforms, such as the cards' tilt, then lose their perspective.)
WebKitHardwareAccelerationPolicy compositing_policy() {
    // Only the exact text on-demand selects WebKit's default. Unset, empty, ON-DEMAND or any other
    // value keeps software rendering.
    const char* chosen = std::getenv("LUMORA_GTK_COMPOSITING");
    if (chosen != nullptr && std::strcmp(chosen, "on-demand") == 0) {
        return WEBKIT_HARDWARE_ACCELERATION_POLICY_ON_DEMAND;
    }
    return WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER;
}

// Posts a C++ callable to the GLib main loop (thread-safe).
void post_to_main_loop(std::function<void()> fn) {
    // GLib carries only a pointer, so the callable is moved to the heap. The idle callback runs it
    // once and returns G_SOURCE_REMOVE, and the destroy notify then deletes it, so each posted
    // function runs on the main-loop thread and is freed there.
    auto* heap = new std::function<void()>(std::move(fn));
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        heap, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

std::string origin_of(const char* uri) {
    if (uri == nullptr) return {};
    const std::string text(uri);
    const auto scheme_end = text.find("://");
    if (scheme_end == std::string::npos) return {};
    const auto host_end = text.find_first_of("/?#", scheme_end + 3);
    return text.substr(0, host_end);
}

// Owns one web context, one user content manager, one web view and one toplevel window. Signals
// from these objects reach static handlers that receive `this` as user data, and all shell state
// is read and written on the GTK main thread. Work finished on other threads comes back through
// post_to_main_loop.
class GtkShell final : public Shell {
public:
    GtkShell(int* argc, char*** argv, const ShellOptions& options) {
        if (!options.automation) {
            // WebKit opens a remote inspector when these name an address, and
            // through it any script could run in the page. Only a driven run
            // (--automation) may be inspected.
            for (const char* name : {"WEBKIT_INSPECTOR_SERVER", "WEBKIT_INSPECTOR_HTTP_SERVER"}) {
                g_unsetenv(name);
            }
        }
        // gtk_init_check returns false instead of aborting when no display can be opened. The
        // exception then reaches main, and since the constructor never finished, the destructor
        // does not run.
        if (!gtk_init_check(argc, argv)) {
            throw std::runtime_error("无法打开显示 (DISPLAY 未设置或不可用)");
        }
        app::trace_startup("display open");
    }

    // The shell hands itself to its signal handlers: no handler may outlive it,
    // and a copy would release the web context twice.
    GtkShell(const GtkShell&) = delete;
    GtkShell& operator=(const GtkShell&) = delete;
    GtkShell(GtkShell&&) = delete;
    GtkShell& operator=(GtkShell&&) = delete;

    // The shell holds a reference to each object it connects to, so they are
    // still there to disconnect from after the window has been destroyed.
    ~GtkShell() override {
        // Every handler connected with this shell as data is disconnected first, so a signal
        // raised while the objects are released below never calls into a shell that is being
        // destroyed. Members left null because create_window never ran, or threw early, are
        // skipped.
        for (gpointer object : {static_cast<gpointer>(window_), static_cast<gpointer>(view_),
                                static_cast<gpointer>(context_), static_cast<gpointer>(ucm_)}) {
            if (object != nullptr) g_signal_handlers_disconnect_by_data(object, this);
        }
        // Message handlers are bound to their own records; the closures delete them.
        for (gulong id : message_handler_ids_) g_signal_handler_disconnect(ucm_, id);
        // Releases the reference create_window took on each object: the extra ref on the window,
        // the sunk ref on the view, and the owning refs from the two constructors.
        for (gpointer object : {static_cast<gpointer>(window_), static_cast<gpointer>(view_),
                                static_cast<gpointer>(ucm_), static_cast<gpointer>(context_)}) {
            if (object != nullptr) g_object_unref(object);
        }
    }

    // Must run before register_scheme, add_init_script, on_message and load, because those use
    // context_, ucm_ and view_ directly. The steps are: a data manager under the user's XDG data
    // and cache directories plus the app identifier, a context built on it, optional automation,
    // the content manager, a view bound to both, view settings, the window, and finally the signal
    // connections. A runtime_error on any failed step leaves the later members null.
    void create_window(const app::WindowRecord& record, const ShellOptions& options) override {
        const std::string id(app::kIdentity.identifier);
        gchar* data_dir = g_build_filename(g_get_user_data_dir(), id.c_str(), nullptr);
        gchar* cache_dir = g_build_filename(g_get_user_cache_dir(), id.c_str(), nullptr);
        // GObject copies string construct properties, so the two directory buffers can be freed
        // right after this call.
        WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
            "base-data-directory", data_dir, "base-cache-directory", cache_dir, nullptr);
        g_free(data_dir);
        g_free(cache_dir);
        context_ = webkit_web_context_new_with_website_data_manager(data);
        g_object_unref(data);
        if (context_ == nullptr) throw std::runtime_error("无法创建网页上下文");
        app::trace_startup("web context created");

        // Automation sessions are allowed only with --automation. on_automation_started then
        // describes the application and hands out the existing view.
        if (options.automation) {
            webkit_web_context_set_automation_allowed(context_, TRUE);
            g_signal_connect(context_, "automation-started", G_CALLBACK(on_automation_started),
                             this);
        }

        ucm_ = webkit_user_content_manager_new();
        view_ = WEBKIT_WEB_VIEW(g_object_new(
            WEBKIT_TYPE_WEB_VIEW, "web-context", context_, "user-content-manager", ucm_,
            "is-controlled-by-automation", options.automation ? TRUE : FALSE, nullptr));
        if (view_ == nullptr) throw std::runtime_error("无法创建网页视图");
        // The new view is a floating widget. Sinking it gives the shell a real reference, so view_
        // stays valid after the window destroys its child, until the destructor drops it.
        g_object_ref_sink(view_);
        app::trace_startup("web view created");

        WebKitSettings* settings = webkit_web_view_get_settings(view_);
        webkit_settings_set_user_agent(settings, std::string(record.user_agent).c_str());
        // With developer extras off the page cannot open an inspector, and scripts cannot open
        // windows on their own.
        webkit_settings_set_enable_developer_extras(settings, FALSE);
        webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
        webkit_settings_set_hardware_acceleration_policy(settings, compositing_policy());

        window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        if (window_ == nullptr) throw std::runtime_error("无法创建窗口");
        // GTK owns toplevel windows. This extra reference keeps the object alive after
        // destruction, so the destructor can still disconnect from it and unref it.
        g_object_ref(window_);
        GtkWindow* win = GTK_WINDOW(window_);
        gtk_window_set_title(win, std::string(record.title).c_str());
        gtk_window_set_default_size(win, static_cast<int>(record.inner_size.width),
                                    static_cast<int>(record.inner_size.height));
        // Only the minimum size is hinted. The record's doubles are truncated, not rounded, so a
        // minimum of 799.9 becomes 799, while set_inner_size rounds to the nearest pixel.
        GdkGeometry hints{};
        hints.min_width = static_cast<int>(record.min_inner_size.width);
        hints.min_height = static_cast<int>(record.min_inner_size.height);
        gtk_window_set_geometry_hints(win, nullptr, &hints, GDK_HINT_MIN_SIZE);
        gtk_window_set_resizable(win, record.resizable);
        gtk_window_set_decorated(win, record.decorations);
        gtk_window_set_deletable(win, record.closable);
        gtk_window_set_accept_focus(win, TRUE);
        gtk_window_set_focus_on_map(win, record.focused);
        // The centring hint takes effect when the window is first shown; center() can move it
        // again later.
        gtk_window_set_position(win, GTK_WIN_POS_CENTER);
        set_icon(win);

        gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
        gtk_widget_show(GTK_WIDGET(view_));
        gtk_widget_grab_focus(GTK_WIDGET(view_));

        // Destroying the window ends gtk_main, so closing it makes run() return. This handler
        // carries no shell pointer.
        g_signal_connect(window_, "destroy",
                         G_CALLBACK(+[](GtkWidget*, gpointer) { gtk_main_quit(); }), nullptr);
        // These three handlers, together with start_dragging, make a window move begin on the
        // first motion past the drag threshold rather than at the press.
        g_signal_connect(view_, "button-press-event", G_CALLBACK(on_button_press), this);
        g_signal_connect(view_, "button-release-event", G_CALLBACK(on_button_release), this);
        g_signal_connect(view_, "motion-notify-event", G_CALLBACK(on_motion), this);
        g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy), this);
        g_signal_connect(view_, "create", G_CALLBACK(on_create), this);
        g_signal_connect(view_, "web-process-terminated", G_CALLBACK(on_web_process_terminated),
                         this);
        // Keeps window_state_ current for is_minimized and is_fullscreen.
        g_signal_connect(window_, "window-state-event", G_CALLBACK(on_window_state), this);
    }

    // scheme_handler_ holds one handler, so each scheme registered here is answered by the most
    // recently stored one. Marking the scheme secure and CORS-enabled lets its pages count as
    // secure contexts and use cross-origin requests. on_scheme_request still refuses any URI whose
    // origin is not the app origin.
    void register_scheme(const std::string& scheme, SchemeHandler handler) override {
        scheme_handler_ = std::move(handler);
        webkit_web_context_register_uri_scheme(context_, scheme.c_str(), on_scheme_request, this,
                                               nullptr);
        WebKitSecurityManager* security = webkit_web_context_get_security_manager(context_);
        webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
        webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
    }

    // The script runs at document start, in the top frame only, and only for documents under the
    // app origin. It therefore exists before page scripts run and is absent from subframes and
    // other origins. It applies to loads that start after this call.
    void add_init_script(const std::string& source) override {
        const std::string pattern = std::string(app::kAppOrigin) + "/*";
        const gchar* allow[] = {pattern.c_str(), nullptr};
        WebKitUserScript* script =
            webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
        webkit_user_content_manager_add_script(ucm_, script);
        webkit_user_script_unref(script);
    }

    // The detailed signal name delivers only messages posted to this handler's name. The
    // BoundHandler record lives on the heap and is deleted by the closure's destroy notify when
    // the handler is disconnected in the destructor.
    void on_message(const std::string& handler_name, MessageHandler handler) override {
        const std::string signal = "script-message-with-reply-received::" + handler_name;
        auto* bound = new BoundHandler{this, std::move(handler)};
        message_handler_ids_.push_back(g_signal_connect_data(
            ucm_, signal.c_str(), G_CALLBACK(on_script_message), bound,
            [](gpointer data, GClosure*) { delete static_cast<BoundHandler*>(data); },
            GConnectFlags(0)));
        webkit_user_content_manager_register_script_message_handler_with_reply(
            ucm_, handler_name.c_str(), nullptr);
    }

    void on_navigation(NavigationHandler handler) override {
        navigation_handler_ = std::move(handler);
    }

    // Loading is asynchronous, and the navigation passes through on_decide_policy first.
    void load(const std::string& uri) override { webkit_web_view_load_uri(view_, uri.c_str()); }

    // Failure is reported on standard error and not thrown, so a link that cannot be opened does
    // not interrupt the caller.
    void open_external(const std::string& uri) override {
        GError* error = nullptr;
        if (!gtk_show_uri_on_window(GTK_WINDOW(window_), uri.c_str(), GDK_CURRENT_TIME, &error)) {
            std::cerr << "无法在浏览器中打开链接: " << (error ? error->message : "") << std::endl;
            if (error) g_error_free(error);
        }
    }

    void post_to_ui(std::function<void()> fn) override { post_to_main_loop(std::move(fn)); }

    // Blocks until gtk_main_quit is called, by quit() or by the window's destroy handler, and
    // always returns 0.
    int run() override {
        gtk_main();
        return 0;
    }

    void quit() override { gtk_main_quit(); }

    // --- setup-hook operations ---
    std::optional<app::WorkArea> primary_work_area() override {
        // Uses the primary monitor, or else the first monitor. It returns nullopt when there is no
        // display or monitor, or when the size or scale is not positive.
        GdkDisplay* display = gdk_display_get_default();
        if (display == nullptr) return std::nullopt;
        GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
        if (monitor == nullptr && gdk_display_get_n_monitors(display) > 0) {
            monitor = gdk_display_get_monitor(display, 0);
        }
        if (monitor == nullptr) return std::nullopt;
        GdkRectangle area{};
        gdk_monitor_get_workarea(monitor, &area);
        // The result is in device pixels: a 1920x1040 logical work area at scale 2 gives {3840,
        // 2080, 2.0}.
        const int scale = gdk_monitor_get_scale_factor(monitor);
        if (area.width <= 0 || area.height <= 0 || scale <= 0) return std::nullopt;
        // GDK reports the work area in logical pixels already.
        return app::WorkArea{static_cast<double>(area.width) * scale,
                             static_cast<double>(area.height) * scale, static_cast<double>(scale)};
    }

    // Sizes are rounded to the nearest pixel with lround, half away from zero, so 1280.5 becomes
    // 1281. Setting the default size covers a window that has not been shown yet; resize covers
    // one that has.
    bool set_inner_size(app::LogicalSize size) override {
        const int w = static_cast<int>(std::lround(size.width));
        const int h = static_cast<int>(std::lround(size.height));
        gtk_window_set_default_size(GTK_WINDOW(window_), w, h);
        gtk_window_resize(GTK_WINDOW(window_), w, h);
        return true;
    }

    // With no monitor it falls back to GTK's centring hint. Otherwise it centres the default size,
    // not the current size, in the monitor's work area using integer division. For example, a work
    // area at (0, 27) of 1920x1053 with an 1280x800 default moves the window to (320, 153).
    bool center() override {
        GdkDisplay* display = gdk_display_get_default();
        GdkMonitor* monitor = display ? gdk_display_get_primary_monitor(display) : nullptr;
        if (monitor == nullptr && display && gdk_display_get_n_monitors(display) > 0) {
            monitor = gdk_display_get_monitor(display, 0);
        }
        if (monitor == nullptr) {
            gtk_window_set_position(GTK_WINDOW(window_), GTK_WIN_POS_CENTER);
            return true;
        }
        GdkRectangle area{};
        gdk_monitor_get_workarea(monitor, &area);
        int w = 0, h = 0;
        gtk_window_get_default_size(GTK_WINDOW(window_), &w, &h);
        gtk_window_move(GTK_WINDOW(window_), area.x + (area.width - w) / 2,
                        area.y + (area.height - h) / 2);
        return true;
    }

    bool show() override {
        gtk_widget_show(window_);
        // show maps the window; present also raises it and asks for focus.
        gtk_window_present(GTK_WINDOW(window_));
        return true;
    }

    // --- window actions and queries ---
    void start_dragging() override {
        // The move starts with the pointer's first motion, not at the press: a window manager's
        // move grab would swallow the second click of a double click on the title bar.
        drag_pending_ = press_.valid;
    }
    // The current maximised state from GTK decides the direction, so two calls in a row return the
    // window to where it started.
    void toggle_maximize() override {
        if (is_maximized()) {
            unmaximize();
        } else {
            maximize();
        }
    }
    void maximize() override { gtk_window_maximize(GTK_WINDOW(window_)); }
    void unmaximize() override { gtk_window_unmaximize(GTK_WINDOW(window_)); }
    void minimize() override { gtk_window_iconify(GTK_WINDOW(window_)); }
    void close() override { gtk_window_close(GTK_WINDOW(window_)); }
    bool is_maximized() override { return gtk_window_is_maximized(GTK_WINDOW(window_)); }
    // Both state queries read the last window-state event, so before the first event they report
    // false.
    bool is_minimized() override { return (window_state_ & GDK_WINDOW_STATE_ICONIFIED) != 0; }
    bool is_fullscreen() override { return (window_state_ & GDK_WINDOW_STATE_FULLSCREEN) != 0; }
    bool is_focused() override { return gtk_window_is_active(GTK_WINDOW(window_)); }
    bool is_visible() override { return gtk_widget_is_visible(window_); }
    double scale_factor() override { return gtk_widget_get_scale_factor(window_); }
    app::LogicalSize inner_size() override {
        int w = 0, h = 0;
        gtk_window_get_size(GTK_WINDOW(window_), &w, &h);
        return {static_cast<double>(w), static_cast<double>(h)};
    }
    // The frame extents include window-manager decorations. Before the window is realised there is
    // no GdkWindow, and the inner size is returned instead.
    app::LogicalSize outer_size() override {
        GdkWindow* gdk = gtk_widget_get_window(window_);
        if (gdk == nullptr) return inner_size();
        GdkRectangle frame{};
        gdk_window_get_frame_extents(gdk, &frame);
        return {static_cast<double>(frame.width), static_cast<double>(frame.height)};
    }
    // This is the client area's origin in root coordinates; it stays (0, 0) while the window is
    // unrealised.
    Position inner_position() override {
        GdkWindow* gdk = gtk_widget_get_window(window_);
        int x = 0, y = 0;
        if (gdk != nullptr) gdk_window_get_origin(gdk, &x, &y);
        return {static_cast<double>(x), static_cast<double>(y)};
    }
    Position outer_position() override {
        int x = 0, y = 0;
        gtk_window_get_position(GTK_WINDOW(window_), &x, &y);
        return {static_cast<double>(x), static_cast<double>(y)};
    }
    std::string title() override {
        const char* t = gtk_window_get_title(GTK_WINDOW(window_));
        return t ? t : "";
    }
    // The result has the form "WebKitGTK <major>.<minor>.<micro>", built from the library loaded
    // at run time.
    std::string shell_version() override {
        return "WebKitGTK " + std::to_string(webkit_get_major_version()) + "." +
               std::to_string(webkit_get_minor_version()) + "." +
               std::to_string(webkit_get_micro_version());
    }

private:
    // Pairs the shell with one page-message handler, so the static signal callback can reach both.
    // The signal closure owns it.
    struct BoundHandler {
        GtkShell* shell;
        MessageHandler handler;
    };

    // One message's reply, answered at most once on the UI thread. Dropped
    // unanswered, WebKit answers the page with undefined itself.
    class PendingReply {
    public:
        // Takes its own reference on the reply and on the JavaScript context, because the handler
        // may answer long after the signal callback has returned. It is only held through a
        // shared_ptr, so any answer callable still held by a worker keeps it alive.
        PendingReply(WebKitScriptMessageReply* reply, JSCContext* context)
            : reply_(webkit_script_message_reply_ref(reply)),
              context_(JSC_CONTEXT(g_object_ref(context))) {}
        PendingReply(const PendingReply&) = delete;
        PendingReply& operator=(const PendingReply&) = delete;
        PendingReply(PendingReply&&) = delete;
        PendingReply& operator=(PendingReply&&) = delete;
        // The captured pointers are copies, so the posted release is unaffected by this object
        // going away.
        ~PendingReply() {
            // The last holder may be a worker thread; WebKit is only touched on the UI thread.
            post_to_main_loop([reply = reply_, context = context_] {
                if (reply != nullptr) webkit_script_message_reply_unref(reply);
                g_object_unref(context);
            });
        }

        // Only the first call answers; afterwards reply_ is null and further calls return at once.
        // The JSON is parsed in the message's own context. Text that fails to parse makes the
        // page's postMessage promise reject with an error message, which the bridge passes on as
        // the rejection text.
        void answer(const std::string& json) {
            if (reply_ == nullptr) return;
            JSCValue* value = jsc_value_new_from_json(context_, json.c_str());
            if (value != nullptr) {
                webkit_script_message_reply_return_value(reply_, value);
                g_object_unref(value);
            } else {
                webkit_script_message_reply_return_error_message(reply_, "宿主应答无效");
            }
            webkit_script_message_reply_unref(reply_);
            reply_ = nullptr;
        }

    private:
        WebKitScriptMessageReply* reply_;
        JSCContext* context_;
    };

    // The last single press on the view: its button, root coordinates and time. valid is cleared
    // on release.
    struct Press {
        bool valid = false;
        guint button = 0;
        double x_root = 0;
        double y_root = 0;
        guint32 time = 0;
    };

    // Wraps kWindowIconRgba as a 32x32 RGBA image with alpha, 8 bits per sample and 128 bytes per
    // row. The pixels are not copied and no free function is given, so the array must stay valid
    // as long as the icon is in use.
    void set_icon(GtkWindow* win) {
        GdkPixbuf* icon = gdk_pixbuf_new_from_data(app::kWindowIconRgba.data(), GDK_COLORSPACE_RGB,
                                                   TRUE, 8, 32, 32, 32 * 4, nullptr, nullptr);
        if (icon != nullptr) {
            gtk_window_set_icon(win, icon);
            g_object_unref(icon);
        }
    }

    // Only GDK_BUTTON_PRESS is recorded; the extra double- and triple-click events GTK adds are
    // ignored. Clearing drag_pending_ keeps a start_dragging left over from an earlier press from
    // moving the window on this one. The page's mousedown then reaches the drag script, whose
    // start_dragging arrives afterwards and arms the drag only while this press is still valid.
    static gboolean on_button_press(GtkWidget*, GdkEventButton* event, gpointer self_ptr) {
        auto* self = static_cast<GtkShell*>(self_ptr);
        if (event->type == GDK_BUTTON_PRESS) {
            self->press_ = {true, event->button, event->x_root, event->y_root, event->time};
            self->drag_pending_ = false;
        }
        return FALSE;  // the page still receives the press
    }

    // After release, a start_dragging that arrives late finds press_ invalid and arms nothing.
    static gboolean on_button_release(GtkWidget*, GdkEventButton*, gpointer self_ptr) {
        auto* self = static_cast<GtkShell*>(self_ptr);
        self->press_.valid = false;
        self->drag_pending_ = false;
        return FALSE;
    }

    // Acts only while a drag is armed and button 1 is held. Motion within GTK's drag threshold of
    // the press point is ignored, which lets the second click of a double click arrive first. Past
    // the threshold, the window manager's move starts from the press point with the pressed
    // button, and the drag is disarmed so the move starts once. Root coordinates are truncated to
    // whole pixels.
    static gboolean on_motion(GtkWidget*, GdkEventMotion* event, gpointer self_ptr) {
        auto* self = static_cast<GtkShell*>(self_ptr);
        if (!self->drag_pending_ || (event->state & GDK_BUTTON1_MASK) == 0) return FALSE;
        const Press& press = self->press_;
        if (!gtk_drag_check_threshold(GTK_WIDGET(self->view_), static_cast<gint>(press.x_root),
                                      static_cast<gint>(press.y_root),
                                      static_cast<gint>(event->x_root),
                                      static_cast<gint>(event->y_root))) {
            return FALSE;
        }
        self->drag_pending_ = false;
        gtk_window_begin_move_drag(GTK_WINDOW(self->window_), static_cast<gint>(press.button),
                                   static_cast<gint>(press.x_root), static_cast<gint>(press.y_root),
                                   event->time);
        return FALSE;
    }

    static gboolean on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer self_ptr) {
        static_cast<GtkShell*>(self_ptr)->window_state_ = event->new_window_state;
        return FALSE;
    }

    // Refuses with not-found any request whose origin is not exactly the app origin, and any
    // request that arrives before a handler is stored. The request is kept referenced until the
    // handler's callback has been answered on the main loop, so the handler may reply from any
    // thread.
    static void on_scheme_request(WebKitURISchemeRequest* request, gpointer self_ptr) {
        auto* self = static_cast<GtkShell*>(self_ptr);
        const char* uri = webkit_uri_scheme_request_get_uri(request);
        if (origin_of(uri) != app::kAppOrigin || !self->scheme_handler_) {
            GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found");
            webkit_uri_scheme_request_finish_error(request, error);
            g_error_free(error);
            return;
        }
        const char* path = webkit_uri_scheme_request_get_path(request);
        g_object_ref(request);
        self->scheme_handler_(path ? path : "", [request](std::optional<SchemeResponse> answer) {
            post_to_main_loop([request, answer = std::move(answer)]() mutable {
                finish_scheme_request(request, std::move(answer));
                g_object_unref(request);
            });
        });
    }

    // nullopt becomes a not-found error. Otherwise the body is moved into a heap vector owned by
    // the GBytes and freed with the last reference to it, after WebKit has read the stream. Answer
    // headers are applied after Content-Type, so a header of the same name replaces it. The status
    // is always 200.
    static void finish_scheme_request(WebKitURISchemeRequest* request,
                                      std::optional<SchemeResponse> answer) {
        if (!answer) {
            GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found");
            webkit_uri_scheme_request_finish_error(request, error);
            g_error_free(error);
            return;
        }
        auto* body = new std::vector<std::uint8_t>(std::move(answer->body));
        GBytes* bytes = g_bytes_new_with_free_func(
            body->data(), body->size(),
            [](gpointer data) { delete static_cast<std::vector<std::uint8_t>*>(data); }, body);
        GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
        WebKitURISchemeResponse* response =
            webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
        webkit_uri_scheme_response_set_status(response, 200, "OK");
        webkit_uri_scheme_response_set_content_type(response, answer->content_type.c_str());
        SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
        soup_message_headers_replace(headers, "Content-Type", answer->content_type.c_str());
        for (const auto& [name, value] : answer->headers) {
            soup_message_headers_replace(headers, name.c_str(), value.c_str());
        }
        webkit_uri_scheme_response_set_http_headers(response, headers);  // takes ownership
        webkit_uri_scheme_request_finish_with_response(request, response);
        g_object_unref(response);
        g_object_unref(stream);
        g_bytes_unref(bytes);
    }

    // The message's origin is taken from the view's current URI, and the window label and
    // main-frame flag are fixed. The answer callable may be called from any thread: it posts to
    // the main loop, and the shared PendingReply keeps the reply alive until then. A message that
    // is not a string leaves text empty. Returning TRUE tells WebKit the reply will be given
    // later.
    static gboolean on_script_message(WebKitUserContentManager*, JSCValue* value,
                                      WebKitScriptMessageReply* reply, gpointer bound_ptr) {
        auto* bound = static_cast<BoundHandler*>(bound_ptr);
        GtkShell* self = bound->shell;
        auto pending = std::make_shared<PendingReply>(reply, jsc_value_get_context(value));
        const AnswerPage answer = [pending](std::string json) {
            post_to_main_loop([pending, json = std::move(json)] { pending->answer(json); });
        };
        PageMessage message;
        // WebKitGTK does not say which frame posted a message. The bridge is
        // injected into the top frame of our origin only and signs its calls
        // with a per-run token; the dispatcher refuses calls without it.
        message.origin = origin_of(webkit_web_view_get_uri(self->view_));
        message.window_label = std::string(app::kMainWindow.label);
        message.main_frame = true;
        // Only text is read: the bridge sends JSON text, and turning an
        // arbitrary object into text here could take the window a long while.
        if (jsc_value_is_string(value)) {
            gchar* text = jsc_value_to_string(value);
            if (text != nullptr) message.text = text;
            g_free(text);
        }
        try {
            bound->handler(message, answer);
        } catch (const std::exception& e) {
            std::cerr << "处理页面调用时出错: " << e.what() << std::endl;
            // This runs on the main loop. A second answer after this one, already posted by the
            // handler, finds the reply used and does nothing.
            pending->answer(R"({"ok":false,"error":"宿主处理调用时出错"})");
        }
        return TRUE;
    }

    // Only navigation and new-window decisions are checked; others, or any decision while no
    // handler is stored, fall to WebKit's default. An exception from the handler counts as a
    // refusal. Every checked request is decided here with use or ignore, and TRUE stops WebKit's
    // default handling.
    static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                     WebKitPolicyDecisionType type, gpointer self_ptr) {
        auto* self = static_cast<GtkShell*>(self_ptr);
        if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
            type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
            return FALSE;
        }
        if (!self->navigation_handler_) return FALSE;
        auto* nav = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
        WebKitNavigationAction* action =
            webkit_navigation_policy_decision_get_navigation_action(nav);
        WebKitURIRequest* request = webkit_navigation_action_get_request(action);
        const char* uri = webkit_uri_request_get_uri(request);
        NavigationRequest request_info;
        request_info.uri = uri ? uri : "";
        request_info.kind = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION
                                ? NavigationKind::NewWindow
                                : NavigationKind::Load;
        // WebKitGTK says nothing reliable about the frame here (its frame
        // name is empty for every frame), so the policy has to hold whichever
        // frame it is.
        request_info.frame = FrameKind::Unknown;
        request_info.user_gesture = webkit_navigation_action_is_user_gesture(action) != FALSE;
        bool allow = false;
        try {
            allow = self->navigation_handler_(request_info);
        } catch (const std::exception& e) {
            std::cerr << "导航检查出错: " << e.what() << std::endl;
        }
        if (allow) {
            webkit_policy_decision_use(decision);
        } else {
            webkit_policy_decision_ignore(decision);
        }
        return TRUE;
    }

    static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) {
        return nullptr;  // the host makes exactly one window
    }

    // The reload runs the document-start scripts again for the fresh document, so the bridge is
    // redefined. The reason is printed as its numeric value.
    static void on_web_process_terminated(WebKitWebView* view,
                                          WebKitWebProcessTerminationReason reason, gpointer) {
        std::cerr << "网页进程意外退出 (" << static_cast<int>(reason) << "),正在重新加载"
                  << std::endl;
        webkit_web_view_reload(view);
    }

    // The version is read as up to three dot-separated numbers, and missing or unreadable parts
    // stay 0, so "2.5" gives 2.5.0. Sessions that ask for a view get the existing one, so
    // automation drives the shell's only window.
    static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session,
                                      gpointer self_ptr) {
        WebKitApplicationInfo* info = webkit_application_info_new();
        webkit_application_info_set_name(info, std::string(app::kIdentity.product_name).c_str());
        guint64 parts[3] = {0, 0, 0};
        const std::string version(app::kIdentity.version);
        std::sscanf(version.c_str(),
                    "%" G_GUINT64_FORMAT ".%" G_GUINT64_FORMAT ".%" G_GUINT64_FORMAT, &parts[0],
                    &parts[1], &parts[2]);
        webkit_application_info_set_version(info, parts[0], parts[1], parts[2]);
        webkit_automation_session_set_application_info(session, info);
        webkit_application_info_unref(info);
        g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_view),
                         self_ptr);
    }

    // The shell keeps ownership of view_; no extra reference is handed to the session.
    static WebKitWebView* on_automation_create_view(WebKitAutomationSession*, gpointer self_ptr) {
        return static_cast<GtkShell*>(self_ptr)->view_;
    }

    WebKitWebContext* context_ = nullptr;
    WebKitUserContentManager* ucm_ = nullptr;
    WebKitWebView* view_ = nullptr;
    GtkWidget* window_ = nullptr;
    SchemeHandler scheme_handler_;
    NavigationHandler navigation_handler_;
    // Handler ids on ucm_, disconnected in the destructor so each BoundHandler is freed.
    std::vector<gulong> message_handler_ids_;
    Press press_;
    // Set by start_dragging while a press is valid. It is cleared by a new press, by release, and
    // when the move begins.
    bool drag_pending_ = false;
    // The last state reported by a window-state event; it starts at zero, meaning no state flags.
    GdkWindowState window_state_ = static_cast<GdkWindowState>(0);
};

}  // namespace

// The constructor may throw, for example when no display opens; main catches the exception.
std::unique_ptr<Shell> make_platform_shell(int* argc, char*** argv, const ShellOptions& options) {
    return std::make_unique<GtkShell>(argc, argv, options);
}

}  // namespace lumora::shell

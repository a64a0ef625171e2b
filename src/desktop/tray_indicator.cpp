#include "desktop/tray_indicator.h"

#include <libayatana-appindicator/app-indicator.h>

#include <memory>
#include <string>

#include "common/log.h"
#include "common/threads.h"
#include "files/file_io.h"
#include "desktop/app_paths.h"
#include "watching/watch_status.h"

namespace morvo {

namespace {

// How often the icon follows what changes by itself while not stopped (a
// pause that ended, a camera that went away, the clock in the status line):
// a state read, no work.
constexpr guint kRefreshSeconds = 2;

struct StateIcon {
    WatchControls::State state;
    const char* name;
    const char* description;
    const char* svg;
};

// Drawn for the panel: Morvo's mark (a finger in a crossed ring on its pink
// square), with a green dot while watching and two amber bars while paused;
// greyed and without a badge while stopped.
#define MORVO_MARK(square) \
    "<rect x='1' y='1' width='16' height='16' rx='3' fill='" square "'/>" \
    "<rect x='7' y='5' width='4' height='8' rx='2' fill='#ffffff'/>" \
    "<circle cx='9' cy='9' r='5.5' fill='none' stroke='#ffffff' stroke-width='1'/>" \
    "<line x1='5.5' y1='12.5' x2='12.5' y2='5.5' stroke='#ffffff' stroke-width='1.2'/>"
#define MORVO_ICON(body) "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 22 22'>" body "</svg>"
constexpr StateIcon kIcons[] = {
    {WatchControls::State::Watching, "com.app.morvo-watching", "Morvo: watching",
     MORVO_ICON(MORVO_MARK("#ff4d6d") "<circle cx='17' cy='17' r='4.25' fill='#16a34a' stroke='#ffffff' stroke-width='1.5'/>")},
    {WatchControls::State::Paused, "com.app.morvo-paused", "Morvo: paused",
     MORVO_ICON(MORVO_MARK("#ff4d6d") "<circle cx='17' cy='17' r='4.5' fill='#d97706' stroke='#ffffff' stroke-width='1.5'/>"
                                      "<rect x='15' y='15' width='1.5' height='4' fill='#ffffff'/>"
                                      "<rect x='17.5' y='15' width='1.5' height='4' fill='#ffffff'/>")},
    {WatchControls::State::Stopped, "com.app.morvo-stopped", "Morvo: stopped", MORVO_ICON(MORVO_MARK("#9ca3af"))},
};
#undef MORVO_ICON
#undef MORVO_MARK

struct Tray {
    WatchControls& controls;
    TrayWindow window;
    AppIndicator* indicator = nullptr;
    GtkWidget* status = nullptr;
    GtkWidget* start = nullptr;
    GtkWidget* stop = nullptr;
    GtkWidget* resume = nullptr;
    GtkWidget* pauses[3] = {};
    WorkerPool worker{1};
    std::optional<WatchControls::State> shown;
    guint timer = 0;  // while not stopped
};

std::string icon_dir() {
    const auto dir = app_cache_dir() / "tray-icons";
    if (!make_directories(dir)) return "";
    for (const auto& icon : kIcons) {
        const auto path = dir / (std::string(icon.name) + ".svg");
        auto kept = read_file_bytes(path);
        if ((!kept || *kept != icon.svg) && !replace_file(path, icon.svg)) return "";
    }
    return dir.native();
}

// A pause or a wait may be ended by hand; a step aside for the locked screen
// ends as the screen is unlocked.
bool resumable(const WatchFacts& facts) {
    return facts.state == WatchControls::State::Paused && (facts.paused_until || facts.waiting);
}

void refresh(Tray& tray);

// While stopped, only a choice made through the controls changes the state,
// and they say so (WatchControls::on_change): no timer wakes the app then.
void follow_by_timer(Tray& tray, bool on) {
    if (on == (tray.timer != 0)) return;
    if (!on) {
        g_source_remove(tray.timer);
        tray.timer = 0;
        return;
    }
    tray.timer = g_timeout_add_seconds(kRefreshSeconds, [](gpointer data) -> gboolean {
        refresh(*static_cast<Tray*>(data));
        return G_SOURCE_CONTINUE;
    }, &tray);
}

void refresh(Tray& tray) {
    const WatchFacts facts = watch_facts(tray.controls);
    follow_by_timer(tray, facts.state != WatchControls::State::Stopped);
    // The status line follows the clock too ("until tomorrow" turns "until" at midnight).
    const std::string status = watch_status_text(facts);
    if (status != gtk_menu_item_get_label(GTK_MENU_ITEM(tray.status)))
        gtk_menu_item_set_label(GTK_MENU_ITEM(tray.status), status.c_str());
    const auto state = facts.state;
    if (tray.shown == state && gtk_widget_get_visible(tray.resume) == resumable(facts)) return;
    const bool first = !tray.shown;
    const bool changed = tray.shown != state;
    tray.shown = state;
    if (!first && changed && tray.window.state_changed) tray.window.state_changed();
    for (const auto& icon : kIcons)
        if (icon.state == state) app_indicator_set_icon_full(tray.indicator, icon.name, icon.description);
    gtk_widget_set_visible(tray.start, state == WatchControls::State::Stopped);
    gtk_widget_set_visible(tray.stop, state != WatchControls::State::Stopped);
    gtk_widget_set_visible(tray.resume, resumable(facts));
    for (GtkWidget* pause : tray.pauses) gtk_widget_set_visible(pause, state == WatchControls::State::Watching);
}

// Starting takes seconds: the work runs beside the window, and the icon
// follows once it is done (the controls say so).
void act(Tray& tray, const char* what, std::function<Status()> work) {
    log::info(std::string("Tray: ") + what);
    tray.worker.post([what, work = std::move(work)] {
        if (auto done = work(); !done) log::warn(std::string("Tray: ") + what + " failed: " + done.error());
    });
}

template <class T>
Status status_of(const Result<T>& r) {
    if (!r) return Error{r.error()};
    return success();
}

GtkWidget* item(GtkWidget* menu, const char* label, std::function<void()> on_click) {
    GtkWidget* entry = gtk_menu_item_new_with_label(label);
    auto* callback = new std::function<void()>(std::move(on_click));  // lives as long as the menu: the process
    g_signal_connect(entry, "activate", G_CALLBACK(+[](GtkMenuItem*, gpointer data) {
        (*static_cast<std::function<void()>*>(data))();
    }), callback);
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), entry);
    gtk_widget_show(entry);
    return entry;
}

void separator(GtkWidget* menu) {
    GtkWidget* line = gtk_separator_menu_item_new();
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), line);
    gtk_widget_show(line);
}

// A left click: hosts call the item's Activate, which libayatana-appindicator
// does not serve (it would answer "unknown method" and nothing would open).
// The call is taken off the bus before it reaches the library and answered
// from the main loop, which opens Morvo.
constexpr const char* kItemPathPrefix = "/org/ayatana/NotificationItem/";

struct Activation {
    Tray* tray;
    GDBusConnection* bus;
    GDBusMessage* call;
};

GDBusMessage* take_activate(GDBusConnection* bus, GDBusMessage* message, gboolean incoming, gpointer tray) {
    const gchar* path = g_dbus_message_get_path(message);
    if (!incoming || g_dbus_message_get_message_type(message) != G_DBUS_MESSAGE_TYPE_METHOD_CALL ||
        g_strcmp0(g_dbus_message_get_interface(message), "org.kde.StatusNotifierItem") != 0 ||
        g_strcmp0(g_dbus_message_get_member(message), "Activate") != 0 || !path ||
        !g_str_has_prefix(path, kItemPathPrefix))
        return message;
    // Filters run on the bus's own thread: the answer and the window wait for the main loop.
    auto* activation = new Activation{static_cast<Tray*>(tray), G_DBUS_CONNECTION(g_object_ref(bus)), message};
    g_idle_add([](gpointer data) -> gboolean {
        std::unique_ptr<Activation> a(static_cast<Activation*>(data));
        GDBusMessage* reply = g_dbus_message_new_method_reply(a->call);
        g_dbus_connection_send_message(a->bus, reply, G_DBUS_SEND_MESSAGE_FLAGS_NONE, nullptr, nullptr);
        g_object_unref(reply);
        g_object_unref(a->call);
        g_object_unref(a->bus);
        log::info("Tray: open (left click)");
        a->tray->window.open();
        return G_SOURCE_REMOVE;
    }, activation);
    return nullptr;  // taken: the idle owns the message now
}

}  // namespace

void show_tray_indicator(WatchControls& controls, TrayWindow window) {
    static Tray tray{controls, std::move(window)};
    tray.indicator = app_indicator_new("com.app.morvo", "com.app.morvo-stopped", APP_INDICATOR_CATEGORY_APPLICATION_STATUS);
    if (const auto dir = icon_dir(); !dir.empty()) app_indicator_set_icon_theme_path(tray.indicator, dir.c_str());
    app_indicator_set_title(tray.indicator, "Morvo");
    // The library's bus: the shared session connection, which is ours too.
    g_bus_get(G_BUS_TYPE_SESSION, nullptr, [](GObject*, GAsyncResult* result, gpointer data) {
        if (GDBusConnection* bus = g_bus_get_finish(result, nullptr)) {
            g_dbus_connection_add_filter(bus, take_activate, data, nullptr);
            g_object_unref(bus);  // the singleton stays
        }
    }, &tray);

    GtkWidget* menu = gtk_menu_new();
    tray.status = item(menu, "Stopped", [] {});
    gtk_widget_set_sensitive(tray.status, FALSE);
    separator(menu);
    tray.start = item(menu, "Start", [] {
        act(tray, "start", [] { return status_of(tray.controls.start(tray.controls.remembered())); });
    });
    tray.stop = item(menu, "Stop", [] { act(tray, "stop", [] { return tray.controls.stop_all(); }); });
    const struct {
        PauseChoice choice;
        const char* label;
    } pauses[] = {{PauseChoice::FifteenMinutes, "Pause for 15 minutes"},
                  {PauseChoice::OneHour, "Pause for an hour"},
                  {PauseChoice::UntilTomorrow, "Pause until tomorrow"}};
    for (size_t i = 0; i < std::size(pauses); ++i) {
        const PauseChoice choice = pauses[i].choice;
        tray.pauses[i] = item(menu, pauses[i].label, [choice] {
            act(tray, "pause", [choice] { return tray.controls.pause(pause_end(choice), tray.controls.remembered()); });
        });
    }
    tray.resume = item(menu, "Resume", [] {
        act(tray, "resume", [] {
            // Waiting for the camera or stepped aside: resuming is starting by hand.
            if (tray.controls.paused_until()) return status_of(tray.controls.resume());
            return status_of(tray.controls.start(tray.controls.remembered()));
        });
    });
    separator(menu);
    item(menu, "Open Morvo", [] { tray.window.open(); });
    item(menu, "Quit", [] { tray.window.quit(); });
    app_indicator_set_menu(tray.indicator, GTK_MENU(menu));
    app_indicator_set_status(tray.indicator, APP_INDICATOR_STATUS_ACTIVE);
    refresh(tray);
    tray.controls.on_change([] {
        g_idle_add([](gpointer) -> gboolean {
            refresh(tray);
            return G_SOURCE_REMOVE;
        }, nullptr);
    });
}

}  // namespace morvo

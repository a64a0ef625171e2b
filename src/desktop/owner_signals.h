#pragma once
// The signals of a service on the session bus, heard from the present owner of
// its well-known name only (that owner's unique name), and followed as owners
// come and go: any other client of the session could otherwise send them in
// the service's name.
#include <gio/gio.h>

#include <functional>
#include <string>

namespace morvo {

class OwnerSignals {
public:
    // interface may be null (any); on_owner hears the owner's unique name as
    // one appears and "" as it goes. Main thread.
    OwnerSignals(std::string name, const char* interface, const char* path, GDBusSignalCallback on_signal,
                 gpointer data, std::function<void(const std::string& owner)> on_owner = {});
    ~OwnerSignals();
    OwnerSignals(const OwnerSignals&) = delete;
    OwnerSignals& operator=(const OwnerSignals&) = delete;

    // Starts following the name on that connection (kept until the end).
    void follow(GDBusConnection* bus);

private:
    static void on_appeared(GDBusConnection*, const gchar*, const gchar* owner, gpointer self);
    static void on_vanished(GDBusConnection*, const gchar*, gpointer self);
    void unsubscribe();

    const std::string name_;
    const char* const interface_;
    const char* const path_;
    const GDBusSignalCallback on_signal_;
    const gpointer data_;
    const std::function<void(const std::string&)> on_owner_;
    GDBusConnection* bus_ = nullptr;
    guint watch_ = 0;
    guint subscription_ = 0;
};

}  // namespace morvo

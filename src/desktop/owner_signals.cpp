/*
 * Keeps one signal subscription pinned to the unique name that currently owns a well-known name.
 * follow takes a bus reference and starts a name watch. Each appearance replaces the subscription
 * with one for the new owner, each vanishing drops it, and both tell on_owner_. The destructor
 * stops the watch before unsubscribing, so no callback can subscribe again afterwards.
 */
#include "desktop/owner_signals.h"

namespace morvo {

OwnerSignals::OwnerSignals(std::string name, const char* interface, const char* path, GDBusSignalCallback on_signal,
                           gpointer data, std::function<void(const std::string& owner)> on_owner)
    : name_(std::move(name)),
      interface_(interface),
      path_(path),
      on_signal_(on_signal),
      data_(data),
      on_owner_(std::move(on_owner)) {}

OwnerSignals::~OwnerSignals() {
    if (watch_) g_bus_unwatch_name(watch_);
    unsubscribe();
    if (bus_) g_object_unref(bus_);
}

void OwnerSignals::follow(GDBusConnection* bus) {
    bus_ = G_DBUS_CONNECTION(g_object_ref(bus));
    watch_ = g_bus_watch_name_on_connection(bus_, name_.c_str(), G_BUS_NAME_WATCHER_FLAGS_NONE, on_appeared,
                                            on_vanished, this, nullptr);
}

void OwnerSignals::on_appeared(GDBusConnection* bus, const gchar*, const gchar* owner, gpointer data) {
    auto* self = static_cast<OwnerSignals*>(data);
    self->unsubscribe();
    // The sender is the owner's unique name, and the member is null, so every signal of the
    // interface on that path comes from that owner only.
    self->subscription_ = g_dbus_connection_signal_subscribe(bus, owner, self->interface_, nullptr, self->path_,
                                                             nullptr, G_DBUS_SIGNAL_FLAGS_NONE, self->on_signal_,
                                                             self->data_, nullptr);
    if (self->on_owner_) self->on_owner_(owner);
}

void OwnerSignals::on_vanished(GDBusConnection*, const gchar*, gpointer data) {
    auto* self = static_cast<OwnerSignals*>(data);
    self->unsubscribe();
    if (self->on_owner_) self->on_owner_("");
}

void OwnerSignals::unsubscribe() {
    // Zero stands for no subscription, and it is reset even without a bus.
    if (bus_ && subscription_) g_dbus_connection_signal_unsubscribe(bus_, subscription_);
    subscription_ = 0;
}

}  // namespace morvo

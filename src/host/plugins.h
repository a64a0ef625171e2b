#pragma once
// What the page may ask of the desktop through the plug-ins. The shell
// implements these; tests use stand-ins.
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "common/result.h"
#include "files/autostart_migration.h"

namespace morvo {

// Launch at login.
class AutostartPlugin : public AutostartControl {
public:
    virtual Status disable() = 0;
};

// Desktop notifications.
class NotificationPlugin {
public:
    virtual ~NotificationPlugin() = default;
    // true when the desktop shows notifications.
    virtual bool is_permission_granted() = 0;
    // "granted" or "denied".
    virtual std::string request_permission() = 0;
    // options: the page's notification options with "title" added.
    virtual Result<uint32_t> notify(const nlohmann::json& options) = 0;
    virtual void close(uint32_t id) = 0;
};

// Opening links with the desktop's default handler.
class OpenerPlugin {
public:
    virtual ~OpenerPlugin() = default;
    virtual Status open_url(const std::string& url) = 0;
};

}  // namespace morvo

#pragma once
#include "common/result.h"

namespace morvo {

// The login-item operations the migration needs from the autostart plug-in.
class AutostartControl {
public:
    virtual ~AutostartControl() = default;
    virtual Result<bool> is_enabled() = 0;
    virtual Status enable() = 0;
};

// Replaces a leftover ~/Library/LaunchAgents/Morvo.plist by the login item.
// Problems are only logged.
void migrate_macos_autostart(AutostartControl& autostart);

}  // namespace morvo

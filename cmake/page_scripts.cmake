# Writes the page scripts into a header as raw string literals.
file(READ ${DIR}/invoke_bridge.js BRIDGE)
file(READ ${DIR}/invoke_channel.js CHANNEL)
file(READ ${DIR}/notification_routing.js ROUTING)
file(WRITE ${OUT} "#pragma once\n"
  "inline constexpr const char* kInvokeBridgeScript = R\"__js__(${BRIDGE})__js__\";\n"
  "inline constexpr const char* kInvokeChannelScript = R\"__js__(${CHANNEL})__js__\";\n"
  "inline constexpr const char* kNotificationRoutingScript = R\"__js__(${ROUTING})__js__\";\n")

#pragma once

namespace morvo {

// Starts the application and returns when it ends; the process exit status.
int run(int argc, char** argv);

}  // namespace morvo

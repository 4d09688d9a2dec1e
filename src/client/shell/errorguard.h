#pragma once

#include <exception>

// The application-wide error handler of the main window: an error that no
// screen caught ends the user's action instead of the program. A lost
// connection tells the user once and ends the client; anything else is
// written to stderr (the user sees nothing, as before) so it is never lost.
namespace errorguard {

void setActive(bool active);   // while the main window exists
void handle(std::exception_ptr error);
// Runs an action under the guard (for actions that do not come from events).
template <typename Action>
void run(Action &&action)
{
    try {
        action();
    } catch (...) {
        handle(std::current_exception());
    }
}
void reset(); // forgets that the disconnection was already reported

} // namespace errorguard

#pragma once

class ScreenRegistry;

// Repair requests, maintenance and overhauls with their queries: the menu
// screens, and the documents the reminders open at a key.
void registerUpkeepScreens(ScreenRegistry &registry);

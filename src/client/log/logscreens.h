#pragma once

class ScreenRegistry;

// Registers the client's operation-log viewer ("系统操作日志").
void registerLogScreens(ScreenRegistry &registry);

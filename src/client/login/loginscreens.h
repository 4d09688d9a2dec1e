#pragma once

class ScreenRegistry;

// Registers the screens of start-up and login that the main window opens:
// "数据库连接设置" and "切换用户".
void registerLoginScreens(ScreenRegistry &registry);

#pragma once

class ScreenRegistry;

// Registers "用户及权限" and "修改密码".
void registerRightsScreens(ScreenRegistry &registry);

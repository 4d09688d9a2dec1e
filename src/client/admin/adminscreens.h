#pragma once

class ScreenRegistry;

// Registers the account-set screens: 设置帐套, 系统初始化, 数据备份, 数据恢复.
void registerAdminScreens(ScreenRegistry &registry);

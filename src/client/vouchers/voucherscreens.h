#pragma once

class ScreenRegistry;

// "会计科目" (维护设置) and "凭证" (统计分析).
void registerVoucherScreens(ScreenRegistry &registry);

#pragma once

class ScreenRegistry;

// Registers the contact archive under its menu entry "通信档案设置" and as
// the picker of person names.
void registerContactScreens(ScreenRegistry &registry);

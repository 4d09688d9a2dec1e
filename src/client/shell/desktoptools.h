#pragma once

#include <QString>

class QWidget;

// The desktop programs and pages reached from the tools menu.
namespace desktoptools {

// "技术支持", "意见交流", "错误反馈": pages of our own, in the web browser.
void openSupportPage(const QString &page, QWidget *parent);
void startDateTimeSettings(QWidget *parent);
void startCalculator(QWidget *parent);

} // namespace desktoptools

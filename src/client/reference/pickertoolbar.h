#pragma once

#include <functional>

class QDialog;
class QToolBar;

// The toolbar of a picker: "选择" runs `choose`, "关闭" cancels.
QToolBar *pickerToolBar(QDialog *picker, const std::function<void()> &choose);

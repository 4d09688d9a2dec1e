#pragma once

#include <QCborArray>
#include <QCborValue>
#include <QString>

class TFWQ;

// Calls the IFWQ method `name` with wire arguments (the interface's order,
// out arguments left out) and returns its out value (null when none).
// Unknown methods and wrong arguments throw MethodError.
QCborValue callMethod(TFWQ &fwq, const QString &name, const QCborArray &args);

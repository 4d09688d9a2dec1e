#pragma once

#include "lifecycle.h"

// "insert into <table>(columns) values('…', …)" with every value escaped.
QString insertStatement(const QString &table, const lifecycle::Assignments &values);

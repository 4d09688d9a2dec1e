#pragma once

#include <QString>

// The text of a value spliced into SQL between single quotes: every single
// quote doubled, so a name like O'Brien is stored as typed. Every statement
// that splices text, on either side, goes through this.
QString sqlEscape(const QString &value);

// The value as a SQL text literal: escaped and between single quotes.
QString sqlQuoted(const QString &value);

// A name (table, column) as a SQL identifier: between double quotes, every
// double quote doubled.
QString sqlIdentifier(const QString &name);

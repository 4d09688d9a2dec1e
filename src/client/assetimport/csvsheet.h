#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

#include "sheettable.h"

// Reads a .csv file as Excel writes it: UTF-8 (with or without its mark),
// UTF-16 with its mark, or GB18030/GBK as Chinese Excel saves it. The
// encoding is told from the bytes; a file that decodes in none of them is
// refused, never shown garbled. Commas separate cells (tabs when the first
// line has tabs and no comma); quoted cells may hold separators, quotes
// ("") and line breaks. The first non-empty line gives the headers.
bool readCsvSheet(const QString &path, SheetTable *table, QString *error);

// The text of a CSV file's bytes, or nothing when no encoding fits.
std::optional<QString> decodeCsvText(const QByteArray &bytes);

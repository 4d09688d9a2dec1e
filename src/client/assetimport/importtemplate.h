#pragma once

#include <QString>

class ImportReference;

inline const QString TemplateSheetName = QStringLiteral("资产导入");
inline const QString InstructionsSheetName = QStringLiteral("填写说明");

// The import template: sheet "资产导入" with the card's captions as its
// header (required ones red and starred) and every cell formatted as text,
// and sheet "填写说明" with what each column takes and the names valid in
// this account set. False with the reason in *error when it cannot be
// written; nothing is left behind then.
bool writeImportTemplate(const QString &path, const ImportReference &reference, QString *error);

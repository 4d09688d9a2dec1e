#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Reads single entries of a ZIP archive, such as the parts of an .xlsx file.
class ZipReader
{
public:
    explicit ZipReader(const QString &path);
    ~ZipReader();
    ZipReader(const ZipReader &) = delete;
    ZipReader &operator=(const ZipReader &) = delete;

    bool isOpen() const { return m_zip != nullptr; }
    // Entry names are matched ignoring case: some writers spell the parts differently.
    bool contains(const QString &name) const;
    // Empty when the entry is missing, damaged or unreasonably large; *error says which.
    std::optional<QByteArray> read(const QString &name, QString *error = nullptr) const;

private:
    void *m_zip = nullptr;
};

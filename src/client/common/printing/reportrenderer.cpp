/*
 * Fills a layout with the kainjow mustache library: the merged ReportData context is converted
 * recursively into mustache data and rendered through a context that returns no partials. Both
 * entry points clear *error first, so an empty result with an empty error means the layout file
 * does not exist.
 */
#include "reportrenderer.h"

#include <QFile>
#include <QFileInfo>

#include <kainjow/mustache.hpp>

#include "reportdata.h"

namespace {

namespace mustache = kainjow::mustache;

mustache::data toData(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QVariantMap: {
        mustache::data object{mustache::data::type::object};
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            object.set(it.key().toStdString(), toData(it.value()));
        return object;
    }
    case QMetaType::QVariantList: {
        mustache::data list{mustache::data::type::list};
        for (const QVariant &item : value.toList())
            list.push_back(toData(item));
        return list;
    }
    default:
        return mustache::data{value.toString().toStdString()};
    }
}

// Partials are not offered: a value could name itself and never end.
class LayoutContext : public mustache::context<std::string>
{
public:
    explicit LayoutContext(const mustache::data *root) : mustache::context<std::string>(root) {}
    // Every partial lookup returns null, whatever name the layout gives.
    const mustache::data *get_partial(const std::string &) const override { return nullptr; }
};

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

} // namespace

QString ReportRenderer::render(const QString &layoutPath, const ReportData &data, QString *error)
{
    setError(error, QString());
    // A missing file is not an error: the result and *error both stay empty.
    if (!QFileInfo(layoutPath).isFile())
        return {};
    QFile file(layoutPath);
    if (!file.open(QIODevice::ReadOnly)) {
        setError(error, file.errorString());
        return {};
    }
    return renderText(QString::fromUtf8(file.readAll()), data, error);
}

QString ReportRenderer::renderText(const QString &layout, const ReportData &data, QString *error)
{
    setError(error, QString());
    mustache::mustache tmpl{layout.toStdString()};
    // Parse errors are caught here, before the data tree is built.
    if (!tmpl.is_valid()) {
        setError(error, QString::fromStdString(tmpl.error_message()));
        return {};
    }
    const mustache::data root = toData(data.context());
    LayoutContext context(&root);
    const std::string text = tmpl.render(context);
    // Validity is checked again after rendering, so an error recorded during the render step also
    // yields an empty result with its message.
    if (!tmpl.is_valid()) {
        setError(error, QString::fromStdString(tmpl.error_message()));
        return {};
    }
    return QString::fromStdString(text);
}

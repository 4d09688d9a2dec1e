/*
 * Registers the repair request, maintenance and overhaul document screens and their three query
 * screens with the screen registry under their menu names. Each document type is also entered in
 * the DocumentRegistry singleton under the same name.
 */
#include "upkeepscreens.h"

#include "documentregistry.h"
#include "screenregistry.h"
#include "tfrmgdzc_jianxiu.h"
#include "tfrmgdzc_jianxiu_qry.h"
#include "tfrmgdzcbaoyang.h"
#include "tfrmgdzcbaoyang_qry.h"
#include "tfrmgdzcweixiu.h"
#include "tfrmgdzcweixiu_qry.h"

namespace {

template <typename Screen>
void addDocument(ScreenRegistry &registry, const QString &name)
{
    // The menu factory starts the screen on a new document before returning it, so picking it from
    // the menu always opens an empty document.
    registry.add(name, [](QWidget *parent) -> QDialog * {
        auto *screen = new Screen(parent);
        screen->start(Tfrmpattern_GDZC_Add::Opening::NewDocument);
        return screen;
    });
    // This second factory returns the screen unstarted, so the caller decides how it opens, for
    // example at an existing key rather than as a new document.
    DocumentRegistry::instance().add(name, [](QWidget *parent) -> Tfrmpattern_GDZC_Add * { return new Screen(parent); });
}

template <typename Query>
void addQuery(ScreenRegistry &registry, const QString &name)
{
    // Queries are started before they are returned and take no opening mode.
    registry.add(name, [](QWidget *parent) -> QDialog * {
        auto *query = new Query(parent);
        query->start();
        return query;
    });
}

} // namespace

void registerUpkeepScreens(ScreenRegistry &registry)
{
    addDocument<TfrmGDZCWeiXiu>(registry, QStringLiteral("资产请修"));
    addDocument<TfrmGDZCBaoYang>(registry, QStringLiteral("资产保养"));
    addDocument<TfrmGdZc_JianXiu>(registry, QStringLiteral("资产检修"));
    addQuery<TfrmGDZCWeiXiu_Qry>(registry, QStringLiteral("资产请修查询"));
    addQuery<TfrmGDZCBaoYang_Qry>(registry, QStringLiteral("资产保养查询"));
    addQuery<TfrmGdZc_JianXiu_Qry>(registry, QStringLiteral("资产检修查询"));
}

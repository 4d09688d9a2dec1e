/*
 * Registers the operation-log screen. Each opening builds a fresh site on the main connection, and
 * the viewer uses it as both its log source and its host.
 */
#include "logscreens.h"

#include "clientlogsite.h"
#include "screenregistry.h"
#include "tfrmdatamodule.h"
#include "tfrmlogfile.h"

namespace {

// The viewer with its site, which lives as long as the viewer.
class ClientLogViewer : public TfrmLogFile
{
public:
    // The base binds to the heap site before m_site takes the pointer, and moving the pointer
    // leaves the site in place.
    ClientLogViewer(std::unique_ptr<ClientLogSite> site, QWidget *parent)
        : TfrmLogFile(*site, *site, true, parent), m_site(std::move(site))
    {
    }

private:
    std::unique_ptr<ClientLogSite> m_site;
};

} // namespace

void registerLogScreens(ScreenRegistry &registry)
{
    registry.add(QStringLiteral("系统操作日志"), [](QWidget *parent) -> QDialog * {
        return new ClientLogViewer(std::make_unique<ClientLogSite>(dataModule().SocketConnection1), parent);
    });
}

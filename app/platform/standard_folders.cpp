/*
 * Gives out the standard folders through one shared, replaceable layer; the default one asks
 * QStandardPaths on each call. The paths are only looked up, not created, so a caller that writes
 * there must make sure the folder exists.
 */
#include "platform/standard_folders.h"

#include <QStandardPaths>

namespace {
std::shared_ptr<StandardFolders> &standardFoldersSlot()
{
    static std::shared_ptr<StandardFolders> layer;
    return layer;
}
} // namespace

std::shared_ptr<StandardFolders> StandardFolders::instance()
{
    if (!standardFoldersSlot())
        standardFoldersSlot() = std::make_shared<SystemStandardFolders>();
    return standardFoldersSlot();
}

void StandardFolders::setInstance(std::shared_ptr<StandardFolders> layer)
{
    standardFoldersSlot() = std::move(layer);
}

QString SystemStandardFolders::temporary() const
{
    return QStandardPaths::writableLocation(QStandardPaths::TempLocation);
}

// This path is built from the application's name, so that must be set before the first call.
QString SystemStandardFolders::applicationSupport() const
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString SystemStandardFolders::documents() const
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

std::optional<QString> SystemStandardFolders::downloads() const
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    // Qt reports an undeterminable location as an empty string; only here is it turned into an
    // empty optional.
    if (dir.isEmpty())
        return std::nullopt;
    return dir;
}

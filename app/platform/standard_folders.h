#pragma once

#include <QString>

#include <memory>
#include <optional>

// The user's and the app's standard folders.
class StandardFolders
{
public:
    virtual ~StandardFolders() = default;
    virtual QString temporary() const = 0;
    virtual QString applicationSupport() const = 0;
    virtual QString documents() const = 0;
    // None when the platform has no downloads folder.
    virtual std::optional<QString> downloads() const = 0;

    static std::shared_ptr<StandardFolders> instance();
    // Null restores the system layer.
    static void setInstance(std::shared_ptr<StandardFolders> layer);
};

class SystemStandardFolders : public StandardFolders
{
public:
    QString temporary() const override;
    QString applicationSupport() const override;
    QString documents() const override;
    std::optional<QString> downloads() const override;
};

/*
 * Fetches the published version record, decides whether the installed version calls for a dialog,
 * and waits until that dialog ends. checkForUpdate lets one check run at a time and swallows its
 * errors; runCheck does the fetching and deciding, and showAndWait suspends it while the dialog is
 * open. The record helpers throw on a member of the wrong type, which ends the whole check in
 * checkForUpdate's catch. The dialogs' update buttons lead to _handleUpdate.
 */
#include "services/ui/universal_update_service.h"

#include "l10n/l10n.h"
#include "platform/ui/file_opener.h"
#include "services/api_service.h"
#include "widgets/shell/update_dialogs.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QUrl>
#include <QWidget>

namespace {

// Setter and reader share this one function object through the reference. While it is empty,
// installedVersion falls back to the built-in version.
std::function<QString()> &versionSource()
{
    static std::function<QString()> source;
    return source;
}

// Pieces become numbers so that 10 ranks above 9: "1.10.2" gives 1, 10, 2. A piece that does not
// parse leaves no entry.
QList<qint64> numericPieces(const QString &version)
{
    QList<qint64> out;
    for (const QString &piece : version.split(u'.')) {
        bool ok = false;
        const qint64 n = piece.toLongLong(&ok);
        if (ok)
            out << n;
    }
    return out;
}

// A member that must be an object when present; anything else fails the check.
QJsonObject objectOrEmpty(const QJsonObject &record, const char *key)
{
    const QJsonValue v = record.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return {};
    if (!v.isObject())
        throw std::runtime_error("version record member is not an object");
    return v.toObject();
}

// Absent and null mean false, but the text "true" throws instead of being converted.
bool boolOrFalse(const QJsonObject &record, const char *key)
{
    const QJsonValue v = record.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return false;
    if (!v.isBool())
        throw std::runtime_error("version record member is not a boolean");
    return v.toBool();
}

// An absent or null member gives no value, while an empty text counts as present.
std::optional<QString> textOrNone(const QJsonObject &record, const char *key)
{
    const QJsonValue v = record.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isString())
        throw std::runtime_error("version record member is not a text");
    return v.toString();
}

QString notesOf(const QJsonObject &record, const QString &fallback)
{
    // The user's own language first, then English, then the notes the service always
    // writes (in Brazilian Portuguese) rather than none.
    const QJsonObject notes = objectOrEmpty(record, "releaseNotes");
    const L10n::Language *own = L10n::findLanguage(L10n::language());
    // A language unknown to L10n is looked up by its own code as the single first tag.
    QStringList tags = own ? own->releaseNoteTags : QStringList{L10n::language()};
    tags << L10n::sourceLanguage().releaseNoteTags << QStringLiteral("pt-BR");
    for (const QString &tag : std::as_const(tags)) {
        if (const auto text = textOrNone(notes, tag.toLatin1().constData()))
            return *text;
    }
    return fallback;
}

// A Waker for the end of a dialog, whichever way it goes (closed, or destroyed with
// its window).
class DialogEnd : public QObject
{
    Q_OBJECT
public:
    // Merges two different signals of the dialog into one, because the coroutine can wait for just
    // one signal.
    void fire() { Q_EMIT ended(); }
Q_SIGNALS:
    void ended();
};

} // namespace

UniversalUpdateService &UniversalUpdateService::instance()
{
    static UniversalUpdateService *service = new UniversalUpdateService();
    return *service;
}

QString UniversalUpdateService::installedVersion()
{
    if (versionSource())
        return versionSource()();
    return QStringLiteral(ORVELA_VERSION);
}

void UniversalUpdateService::setInstalledVersionSource(std::function<QString()> source)
{
    versionSource() = std::move(source);
}

// The first differing piece decides: "1.10" is newer than "1.9". If all shared pieces match, only
// a longer candidate wins, so "1.4.0" is newer than "1.4" but not the reverse. Equal versions give
// false.
bool UniversalUpdateService::_isNewerVersion(const QString &candidate, const QString &installed)
{
    const QList<qint64> c = numericPieces(candidate);
    const QList<qint64> i = numericPieces(installed);
    for (qsizetype k = 0; k < c.size(); ++k) {
        if (k >= i.size())
            return true;
        if (c[k] != i[k])
            return c[k] > i[k];
    }
    return false;
}

void UniversalUpdateService::_handleUpdate(const QString &downloadUrl)
{
    // Only a secure download is handed on: an address the service sends could
    // otherwise start any local program or an unprotected download.
    const QUrl url(downloadUrl, QUrl::StrictMode);
    // The host is tested separately because an address can have the right scheme and still name no
    // host.
    if (downloadUrl.isEmpty() || !url.isValid() || url.scheme().compare(u"https", Qt::CaseInsensitive) != 0
        || url.host().isEmpty())
        return;
    try {
        FileOpener::instance()->openUrl(url.toString(QUrl::FullyEncoded));
    } catch (...) {
        // Nothing to tell the user: the dialog stays as it is.
    }
}

QCoro::Task<void> UniversalUpdateService::checkForUpdate(QWidget *context)
{
    if (m_checking)
        co_return;
    // Set before the first suspension, so a call that comes in while the request or dialog is
    // pending turns back above.
    m_checking = true;
    try {
        // The window can be destroyed while the request runs; the QPointer then reads null instead
        // of dangling.
        co_await runCheck(QPointer<QWidget>(context));
    } catch (...) {
        // A failed check (service, record or dialog) ends without a word to the user.
    }
    // Both resets stand after the try block, so they also run when the check failed and the next
    // one can start.
    m_dialog = nullptr;
    m_checking = false;
}

QCoro::Task<void> UniversalUpdateService::showAndWait(OverlayDialog *dialog)
{
    DialogEnd end;
    QObject::connect(dialog, &OverlayDialog::finished, &end, &DialogEnd::fire);
    // A dialog deleted along with its window may never emit finished. Without this second
    // connection the coroutine would stay suspended and m_checking would stay true.
    QObject::connect(dialog, &QObject::destroyed, &end, &DialogEnd::fire);
    m_dialog = dialog;
    dialog->open();
    co_await qCoro(&end, &DialogEnd::ended);
}

QCoro::Task<void> UniversalUpdateService::runCheck(QPointer<QWidget> context)
{
    const QString installed = installedVersion();
    const QJsonObject record = co_await ApiService::instance().get(QStringLiteral("/api/version/current"));

    const auto version = textOrNone(record, "version");
    const auto minVersion = textOrNone(record, "minVersion");
    if (!version || !minVersion)
        co_return;
    const bool forceUpdate = boolOrFalse(record, "forceUpdate");
    // A forced update counts as critical even when the record's own critical flag is false or
    // absent.
    const bool critical = boolOrFalse(record, "critical") || forceUpdate;
    // With no Windows address this is empty, and _handleUpdate then does nothing.
    const QString downloadUrl = textOrNone(objectOrEmpty(record, "downloadUrl"), "windows").value_or(QString());

    // Tested again right before each dialog, since the window may have been hidden or destroyed
    // during the request.
    const auto shown = [&context] { return context && context->isVisible(); };

    // The minimum comes first, so a version below it gets the blocking dialog even if the optional
    // one would apply too. With 1.2 installed, minimum 1.3 and current 1.5, the dialog names 1.3.
    if (_isNewerVersion(*minVersion, installed)) {
        const QString notes = notesOf(record, L10n::tr(QStringLiteral("Update to keep using the app.")));
        if (!shown())
            co_return;
        auto *dialog = new BlockingUpdateDialog(context, installed, *minVersion, notes);
        QObject::connect(dialog, &BlockingUpdateDialog::updateRequested, dialog,
                         [downloadUrl] { _handleUpdate(downloadUrl); });
        co_await showAndWait(dialog);
        co_return;
    }
    // forceUpdate brings up this dialog even when the installed version is already the current
    // one.
    if (_isNewerVersion(*version, installed) || forceUpdate) {
        const QString notes = notesOf(record, L10n::tr(QStringLiteral("A new version is available!")));
        if (!shown())
            co_return;
        auto *dialog = new OptionalUpdateDialog(context, installed, *version, notes, critical);
        // The address is captured by value, and the dialog as context ends the connection when it
        // is destroyed.
        QObject::connect(dialog, &OptionalUpdateDialog::updateRequested, dialog,
                         [downloadUrl] { _handleUpdate(downloadUrl); });
        co_await showAndWait(dialog);
    }
}

#include "universal_update_service.moc"

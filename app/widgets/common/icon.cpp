#include "widgets/common/icon.h"

#include "widgets/common/font_warm_up.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QResource>
#include <QStandardPaths>

namespace {

const QString kFamilyFallback = QStringLiteral("Material Icons");
// Shipped with the program, so icons never fall back to their names as words on a
// system without the font (Windows among them).
const QString kBundledFont = QStringLiteral(":/assets/fonts/MaterialIcons-Regular.ttf");

QString findFontFile()
{
    if (QFile::exists(kBundledFont))
        return kBundledFont;
    QStringList folders = QStandardPaths::standardLocations(QStandardPaths::FontsLocation);
    folders << QStringLiteral("/usr/share/fonts") << QStringLiteral("/usr/local/share/fonts")
            << QDir::homePath() + QStringLiteral("/.local/share/fonts");
    const QStringList names = {QStringLiteral("MaterialIcons-Regular.ttf"),
                               QStringLiteral("MaterialIcons-Regular.otf")};
    for (const QString &folder : std::as_const(folders)) {
        const QDir dir(folder);
        if (!dir.exists())
            continue;
        for (const QString &n : names)
            if (dir.exists(n))
                return dir.filePath(n);
        // Packaged fonts sit one or two folders down (truetype/<package>/).
        const auto subs = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString &sub : subs) {
            const QDir d1(dir.filePath(sub));
            for (const QString &n : names)
                if (d1.exists(n))
                    return d1.filePath(n);
            const auto subs2 = d1.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
            for (const QString &sub2 : subs2) {
                const QDir d2(d1.filePath(sub2));
                for (const QString &n : names)
                    if (d2.exists(n))
                        return d2.filePath(n);
            }
        }
    }
    return {};
}

// The bundled font is stored unpacked in the program: its bytes are handed over where
// they lie, so it is neither copied nor read through the resource system (which would
// unpack it again when the first glyph is drawn). A font file elsewhere is read as usual.
int addFont(const QString &file)
{
    const QResource resource(file);
    if (resource.isValid() && resource.compressionAlgorithm() == QResource::NoCompression && resource.size() > 0)
        return QFontDatabase::addApplicationFontFromData(
            QByteArray::fromRawData(reinterpret_cast<const char *>(resource.data()), qsizetype(resource.size())));
    return QFontDatabase::addApplicationFont(file);
}

QString &loadedFile()
{
    static QString file;
    return file;
}

// The family once the font is loaded; empty before, so that looking at a label never
// loads the font on its own.
QString &knownFamily()
{
    static QString name;
    return name;
}

const QString &family()
{
    static const QString f = [] {
        FontWarmUp::wait();
        const QString file = findFontFile();
        loadedFile() = file;
        if (!file.isEmpty()) {
            // The system's fonts are listed first: a face added before that list is
            // built is registered among them in fontconfig's order, where another file
            // of the same family (Debian's WOFF2 copy) replaces it and is then
            // decompressed at every start. Added after them, this face is the one used.
            QFontDatabase::families();
            const int id = addFont(file);
            const QStringList families = QFontDatabase::applicationFontFamilies(id);
            if (!families.isEmpty())
                return families.first();
        }
        qWarning("the Material Icons font was not found; icons will show as text");
        return kFamilyFallback;
    }();
    static const bool noted = (knownFamily() = f, true);
    Q_UNUSED(noted);
    return f;
}

// Glyphs newer than the packaged font, mapped to the nearest older one.
const QHash<QString, QString> &fallbacks()
{
    static const QHash<QString, QString> table = {
        {QStringLiteral("pending_actions"), QStringLiteral("pending")},
        {QStringLiteral("view_timeline"), QStringLiteral("view_day")},
        {QStringLiteral("support_agent"), QStringLiteral("headset_mic")},
        {QStringLiteral("fact_check"), QStringLiteral("playlist_add_check")},
        {QStringLiteral("dashboard_outline"), QStringLiteral("dashboard")},
    };
    return table;
}

} // namespace

namespace Icon {

namespace {

const char *const kDecorativeProperty = "orvelaDecorative";

bool inIconFont(const QLabel *label)
{
    const QString f = label->font().family();
    return f == kFamilyFallback || (!knownFamily().isEmpty() && f == knownFamily());
}

bool isIconLabel(const QLabel *label)
{
    return label->property(kDecorativeProperty).toBool() || inIconFont(label);
}

// A label that shows an icon, by its ligature in the icon font ("lock",
// "person_outline") or as a picture, is a picture to a screen reader: named when its
// owner names it by what it means, and otherwise hidden, so a reader neither reads the
// glyph's name nor announces an unnamed image beside the words it decorates. A name
// that is the glyph's own name (the label's text) is no meaning.
class IconLabelAccessible : public QAccessibleWidget
{
public:
    explicit IconLabelAccessible(QLabel *label) : QAccessibleWidget(label, QAccessible::Graphic) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return decorative() ? QString() : widget()->accessibleName();
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        if (decorative())
            s.invisible = true;
        return s;
    }

private:
    bool decorative() const
    {
        const auto *label = static_cast<const QLabel *>(object());
        const QString name = label->accessibleName().trimmed();
        return name.isEmpty() || name == label->text().trimmed();
    }
};

QAccessibleInterface *iconLabelAccessible(const QString &className, QObject *object)
{
    if (className != QLatin1String("QLabel") || !object || !object->isWidgetType())
        return nullptr;
    auto *label = static_cast<QLabel *>(object);
    return isIconLabel(label) ? new IconLabelAccessible(label) : nullptr;
}

// Qt builds a widget's reader interface the first time anything asks, which may be
// while the widget is still being made (a label given its text before its font), and
// keeps it. A label that turns out to be an icon has such an early interface dropped,
// so the next question builds the icon's.
void settle(QLabel *label)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(label);
    if (iface && !dynamic_cast<IconLabelAccessible *>(iface))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
}

class IconFontWatch : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FontChange) {
            if (auto *label = qobject_cast<QLabel *>(watched); label && inIconFont(label))
                settle(label);
        }
        return false;
    }
};

} // namespace

void installAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(iconLabelAccessible);
        return true;
    }();
    Q_UNUSED(installed);
    // A label put in the icon font after it was first asked about (a style sheet's
    // font, or a font set after the text) is settled as its font changes.
    static QPointer<IconFontWatch> watch;
    if (!watch && QCoreApplication::instance()) {
        watch = new IconFontWatch(QCoreApplication::instance());
        watch->setObjectName(QStringLiteral("iconFontWatch"));
        QCoreApplication::instance()->installEventFilter(watch);
    }
}

void markDecorative(QLabel *label)
{
    installAccessibility();
    label->setProperty(kDecorativeProperty, true);
    settle(label);
}

QFont font(int pixelSize)
{
    installAccessibility();
    QFont f(family());
    f.setPixelSize(pixelSize);
    f.setStyleStrategy(QFont::NoFontMerging);
    return f;
}

bool available()
{
    return family() != kFamilyFallback || QFontDatabase::hasFamily(kFamilyFallback);
}

QString fontFile()
{
    family();
    return loadedFile();
}

QString glyph(const QString &name)
{
    return fallbacks().value(name, name);
}

void paint(QPainter &painter, const QRectF &rect, const QString &name, int size,
           const QColor &colour)
{
    painter.save();
    painter.setFont(font(size));
    painter.setPen(colour);
    painter.drawText(rect, Qt::AlignCenter, glyph(name));
    painter.restore();
}

QPixmap pixmap(const QString &name, int size, const QColor &colour, qreal devicePixelRatio)
{
    QPixmap pm(QSize(size, size) * devicePixelRatio);
    pm.setDevicePixelRatio(devicePixelRatio);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::TextAntialiasing);
    paint(p, QRectF(0, 0, size, size), name, size, colour);
    return pm;
}

QLabel *glyphLabel(const QString &name, int pixelSize, QWidget *parent)
{
    // The font first: the label must be in the icon font before it is ever asked how
    // it reads, or a reader would hear the glyph's name.
    auto *l = new QLabel(parent);
    l->setFont(font(pixelSize));
    l->setText(glyph(name));
    return l;
}

QLabel *label(const QString &name, int size, const QColor &colour, QWidget *parent)
{
    auto *l = new QLabel(parent);
    markDecorative(l);
    l->setObjectName(QStringLiteral("icon_") + name);
    // A picture: its glyph's name is no words for a reader.
    l->setFixedSize(size, size);
    l->setPixmap(pixmap(name, size, colour, parent ? parent->devicePixelRatioF() : 1.0));
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    return l;
}

} // namespace Icon

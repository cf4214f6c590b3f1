/*
 * Installs one event filter on the QApplication that takes focus from nameless scroll areas and
 * switches on their accessible reader. A startup function calls install() while the application is
 * being created, and later calls find the rule already there. The application owns the rule, and a
 * guarded pointer remembers it.
 */
#include "widgets/common/unnamed_containers.h"

#include "widgets/common/scroll_area_accessible.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QScrollArea>

namespace UnnamedContainers {
namespace {

class Rule : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The first event of a widget comes after the application object is whole, its
        // own accessibility factory included, and before any scroll area can be read.
        if (!m_readerSafe && watched->isWidgetType()) {
            m_readerSafe = true;
            ScrollAreaAccessible::install();
        }
        // Comparing meta objects exactly leaves out subclasses that declare Q_OBJECT, so those
        // keep their own focus policy.
        if (event->type() == QEvent::Polish && watched->metaObject() == &QScrollArea::staticMetaObject) {
            auto *area = static_cast<QScrollArea *>(watched);
            if (area->accessibleName().isEmpty() && area->focusPolicy() != Qt::NoFocus)
                area->setFocusPolicy(Qt::NoFocus);
        }
        return false;
    }

private:
    bool m_readerSafe = false;
};

QPointer<Rule> &installed()
{
    // The pointer turns null when the application deletes the rule, so a later application object
    // gets a rule of its own.
    static QPointer<Rule> rule;
    return rule;
}

} // namespace

void install()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || installed())
        return;
    auto *rule = new Rule(app);
    rule->setObjectName(QStringLiteral("unnamedContainersRule"));
    app->installEventFilter(rule);
    installed() = rule;
}

} // namespace UnnamedContainers

static void orvelaUnnamedContainersAtStart()
{
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        UnnamedContainers::install();
}
Q_COREAPP_STARTUP_FUNCTION(orvelaUnnamedContainersAtStart)

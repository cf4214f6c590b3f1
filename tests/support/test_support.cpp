#include "support/test_support.h"

#include <QLabel>
#include <QStringList>

namespace testsupport {

bool rendersMarkup(const QLabel *label)
{
    if (label->textFormat() == Qt::RichText || label->textFormat() == Qt::MarkdownText)
        return true;
    return label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text());
}

QString widgetPath(const QWidget *w)
{
    QStringList chain;
    for (; w && chain.size() < 4; w = w->parentWidget())
        chain << (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName());
    return chain.join(QStringLiteral(" < "));
}

QString sourceDir()
{
    return QStringLiteral(ORVELA_SOURCE_DIR);
}

} // namespace testsupport

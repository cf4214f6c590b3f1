#include "l10n/date_format.h"

#include "l10n/l10n.h"

#include <algorithm>

namespace {

bool isPatternLetter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
           || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

// Letters would read as fields, so they go in one quoted run; a quote is doubled,
// inside a run or out. Closing a run early would be wrong: QLocale reads a run that
// ends right before a doubled quote as going on. Spaces and punctuation stay bare
// until a run is open, to keep patterns readable.
QString quoted(const QString &text)
{
    QString out;
    bool open = false;
    for (const QChar c : text) {
        if (c == QLatin1Char('\'')) {
            out += QLatin1String("''");
        } else if (isPatternLetter(c)) {
            if (!open)
                out += QLatin1Char('\'');
            open = true;
            out += c;
        } else {
            out += c;
        }
    }
    if (open)
        out += QLatin1Char('\'');
    return out;
}

QString padded(int value, int width)
{
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

// One CLDR field (a run of the same letter) as a QLocale field. Where QLocale has no
// such field and a date is at hand, the finished text is added to `literal` instead,
// to be quoted together with the literal text around it.
QString field(QChar letter, int n, const QDateTime *dt, const QLocale &locale, QString *literal)
{
    auto lit = [literal](const QString &text) {
        *literal += text;
        return QString();
    };
    const QDate date = dt ? dt->date() : QDate();
    const QTime time = dt ? dt->time() : QTime();
    switch (letter.unicode()) {
    case 'y':
    case 'u':
        return n == 2 ? QStringLiteral("yy") : QStringLiteral("yyyy");
    case 'M':
        if (n == 5)
            return dt ? lit(locale.monthName(date.month(), QLocale::NarrowFormat))
                      : QStringLiteral("MMM");
        return QString(qMin(n, 4), QLatin1Char('M'));
    case 'L':
        if (n <= 2)
            return QString(n, QLatin1Char('M'));
        if (!dt)
            return n == 3 ? QStringLiteral("MMM") : QStringLiteral("MMMM");
        return lit(locale.standaloneMonthName(
            date.month(), n == 3 ? QLocale::ShortFormat
                                 : (n == 4 ? QLocale::LongFormat : QLocale::NarrowFormat)));
    case 'd':
        return n == 1 ? QStringLiteral("d") : QStringLiteral("dd");
    case 'D':
        return dt ? lit(padded(date.dayOfYear(), n)) : QString();
    case 'E':
        if (n == 5)
            return dt ? lit(locale.dayName(date.dayOfWeek(), QLocale::NarrowFormat))
                      : QStringLiteral("ddd");
        return n == 4 ? QStringLiteral("dddd") : QStringLiteral("ddd");
    case 'c':
    case 'e':
        if (n <= 2)
            return dt ? lit(QString::number(date.dayOfWeek())) : QString();
        if (!dt)
            return n == 4 ? QStringLiteral("dddd") : QStringLiteral("ddd");
        return lit(locale.standaloneDayName(
            date.dayOfWeek(), n == 3 ? QLocale::ShortFormat
                                     : (n == 4 ? QLocale::LongFormat : QLocale::NarrowFormat)));
    case 'H':
        return n == 1 ? QStringLiteral("H") : QStringLiteral("HH");
    case 'h': {
        // QLocale's "h" is 24-hour unless the pattern also shows AM/PM; CLDR's is
        // always 12-hour, so it is rendered here.
        if (!dt)
            return n == 1 ? QStringLiteral("h") : QStringLiteral("hh");
        return lit(padded((time.hour() + 11) % 12 + 1, qMin(n, 2)));
    }
    case 'K':
        return dt ? lit(padded(time.hour() % 12, qMin(n, 2))) : QString();
    case 'k':
        return dt ? lit(padded(time.hour() == 0 ? 24 : time.hour(), qMin(n, 2)))
                  : QString();
    case 'm':
        return n == 1 ? QStringLiteral("m") : QStringLiteral("mm");
    case 's':
        return n == 1 ? QStringLiteral("s") : QStringLiteral("ss");
    case 'S':
        if (!dt)
            return QStringLiteral("zzz");
        return lit(padded(time.msec(), 3).left(n).leftJustified(n, QLatin1Char('0')));
    case 'a':
        return QStringLiteral("AP");
    case 'z':
    case 'Z':
    case 'v':
    case 'V':
    case 'O':
    case 'X':
    case 'x':
        return QStringLiteral("t");
    default:
        // Eras, quarters, weeks and the like are not used by the app.
        return {};
    }
}

QString translate(const QString &cldr, const QDateTime *dt, const QLocale &locale)
{
    QString out;
    QString literal;
    auto flushLiteral = [&] {
        out += quoted(literal);
        literal.clear();
    };
    for (qsizetype i = 0; i < cldr.size();) {
        const QChar c = cldr.at(i);
        if (c == QLatin1Char('\'')) {
            if (i + 1 < cldr.size() && cldr.at(i + 1) == QLatin1Char('\'')) {
                literal += QLatin1Char('\'');
                i += 2;
                continue;
            }
            // A quoted run up to the closing quote; '' inside stands for one quote.
            ++i;
            while (i < cldr.size()) {
                if (cldr.at(i) == QLatin1Char('\'')) {
                    if (i + 1 < cldr.size() && cldr.at(i + 1) == QLatin1Char('\'')) {
                        literal += QLatin1Char('\'');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                literal += cldr.at(i++);
            }
            continue;
        }
        if (isPatternLetter(c)) {
            qsizetype j = i;
            while (j < cldr.size() && cldr.at(j) == c)
                ++j;
            const QString qtField = field(c, int(j - i), dt, locale, &literal);
            if (!qtField.isEmpty()) {
                flushLiteral();
                out += qtField;
            }
            i = j;
            continue;
        }
        literal += c;
        ++i;
    }
    flushLiteral();
    return out;
}

} // namespace

namespace DateFormat {

QString toQtPattern(const QString &cldr)
{
    return translate(cldr, nullptr, QLocale::c());
}

QLocale currentLocale()
{
    return QLocale(L10n::intlLocale());
}

QLocale machineLocale()
{
    return QLocale(QStringLiteral("en_US"));
}

QString format(const QDateTime &dateTime, const QString &cldr, const QLocale &locale)
{
    return locale.toString(dateTime, translate(cldr, &dateTime, locale));
}

QString format(const QDate &date, const QString &cldr)
{
    return format(QDateTime(date, QTime(0, 0), Qt::UTC), cldr, currentLocale());
}

QString format(const QDateTime &dateTime, const QString &cldr)
{
    return format(dateTime, cldr, currentLocale());
}

QString format(const QTime &time, const QString &cldr)
{
    return format(QDateTime(QDate(2000, 1, 1), time, Qt::UTC), cldr, currentLocale());
}

QString formatMachine(const QDate &date, const QString &cldr)
{
    return format(QDateTime(date, QTime(0, 0), Qt::UTC), cldr, machineLocale());
}

QString formatMachine(const QDateTime &dateTime, const QString &cldr)
{
    return format(dateTime, cldr, machineLocale());
}

} // namespace DateFormat

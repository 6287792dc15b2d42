/*
 * Parses a style sheet of one fixed layout in a single pass, in which one line index moves from
 * empty and comment lines through a rule's selectors and declarations to its closing brace. A
 * comment line is held back until the rule directly below takes it. `*error` is written only on a
 * failure, so the caller passes it in empty and looks at it afterwards.
 */
#include "stylesheetreader.h"

#include "ui/lightDarkStyles.h"

#include <QRegularExpression>
#include <QTest>

QList<Rule> parse_sheet(const QString &text, QString *error)
{
    QList<Rule> rules;
    const QStringList lines = text.split(QLatin1Char('\n'));
    static const QRegularExpression commentLine(QStringLiteral("^/\\* (\\S.*\\S) \\*/$"));
    static const QRegularExpression declarationLine(
        QStringLiteral("^    ([a-z-]+): ([^;:{}]*[^;:{} ]);(?: /\\* (\\S.*\\S) \\*/)?$"));
    // Takes "QPushButton:hover" or "QMenu::item", but no blank, digit, "#" or ".".
    static const QRegularExpression selector(QStringLiteral("^[A-Za-z][A-Za-z:-]*$"));

    QString pendingComment;
    for (int i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        const auto fail = [&](const char *what) {
            *error = QStringLiteral("line %1: %2: \"%3\"").arg(i + 1).arg(QLatin1String(what), line);
            return QList<Rule>();
        };
        if (line.isEmpty()) {
            if (!pendingComment.isEmpty())
                return fail("empty line after a group comment");
            continue;
        }
        const QRegularExpressionMatch comment = commentLine.match(line);
        if (comment.hasMatch()) {
            if (!pendingComment.isEmpty())
                return fail("two comments in a row");
            pendingComment = comment.captured(1);
            continue;
        }
        // A rule: its selector lines, its declarations, its "}".
        Rule rule;
        rule.groupComment = pendingComment;
        pendingComment.clear();
        QString selectorText;
        // Starts without advancing, since the current line is already the first of the selector
        // list.
        for (;; ++i) {
            if (i >= lines.size())
                return fail("unterminated selector list");
            const QString &s = lines.at(i);
            ++rule.selectorLines;
            if (s.endsWith(QLatin1String(" {"))) {
                selectorText += s.chopped(2);
                break;
            }
            if (!s.endsWith(QLatin1Char(',')) || s.endsWith(QLatin1String(" ,")))
                return fail("a selector line that does not end with a comma or \" {\"");
            // The blank makes a line end look like a separator within a line: "QLabel," and "QMenu
            // {" join to "QLabel, QMenu", which the split below turns into two selectors.
            selectorText += s + QLatin1Char(' ');
        }
        rule.selectors = selectorText.split(QStringLiteral(", "));
        for (const QString &s : std::as_const(rule.selectors))
            if (!selector.match(s).hasMatch())
                return fail("malformed selector");
        // Steps past the " {" line and stops on the "}", which the outer loop's own increment then
        // leaves behind.
        for (++i;; ++i) {
            if (i >= lines.size())
                return fail("unterminated rule");
            const QString &d = lines.at(i);
            if (d == QLatin1String("}"))
                break;
            const QRegularExpressionMatch m = declarationLine.match(d);
            // The message is built here because `fail` would quote the rule's first line instead
            // of this one.
            if (!m.hasMatch()) {
                *error = QStringLiteral("line %1: malformed declaration: \"%2\"").arg(i + 1).arg(d);
                return {};
            }
            rule.declarations.append({m.captured(1), m.captured(2), m.captured(3)});
        }
        if (rule.declarations.isEmpty())
            return fail("rule without declarations");
        rules.append(rule);
    }
    // Unlike the other failures, this one still returns the rules read.
    if (!pendingComment.isEmpty())
        *error = QStringLiteral("comment at the end");
    return rules;
}

const Rule *find_rule(const QList<Rule> &rules, const QString &firstSelector)
{
    // The result points into `rules`, so it holds only while that list lives unchanged.
    for (const Rule &r : rules)
        if (r.selectors.value(0) == firstSelector)
            return &r;
    return nullptr;
}

const QString &style_sheet(bool dark)
{
    return dark ? vantrel::DARK_STYLESHEET : vantrel::LIGHT_STYLESHEET;
}

void add_sheet_rows()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The program's two style sheets as the tests read them back: strictly, line by line. Every line
// is empty, a comment, part of a selector list, a declaration indented by four blanks (with an
// optional comment behind it) or a lone "}".

struct Declaration
{
    QString property;
    QString value;
    QString comment; // behind the ";" on the same line, without "/* */"
};

struct Rule
{
    QString groupComment; // the comment line directly above the rule, or empty
    int selectorLines = 0;
    QStringList selectors;
    QList<Declaration> declarations;
};

// The rules of `text`; on the first line out of form, `*error` says where and why.
QList<Rule> parse_sheet(const QString &text, QString *error);

// The first rule whose selector list begins with `firstSelector`, or nullptr.
const Rule *find_rule(const QList<Rule> &rules, const QString &firstSelector);

// The dark or the light sheet.
const QString &style_sheet(bool dark);

// The global data of a test that runs once per sheet: a bool column "dark", rows "light" and "dark".
void add_sheet_rows();

#pragma once
// The catalogue compiler's core: a UTF-8 table of products, one row a product and its fields
// separated by Tabs under a header row naming them, to the catalogue's records.
#include <QByteArray>
#include <QList>
#include <QString>

namespace catalogue {

struct CompileProblem {
    int line;  // of the source, from 1
    QString reason;
};

struct CompileResult {
    QByteArray bytes;  // the catalogue file; empty whenever there are problems
    int records = 0;
    QList<CompileProblem> problems;
};

// Every row is checked, so one run reports every row that cannot be encoded.
CompileResult CompileCatalogue(const QByteArray& source);

}  // namespace catalogue

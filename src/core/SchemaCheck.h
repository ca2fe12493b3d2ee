#pragma once

#include <QMap>
#include <QString>

namespace fb {
class Database;
}

// What a database file holds besides its rows, read from its system tables so that a file from
// outside (a backup being restored) can be compared with the schema the program makes itself:
// tables and columns with their types, indexes, constraints, generators, triggers with their
// bodies, and every view, procedure, function, package, role, exception, domain, filter, mapping
// and grant. Owner names are left out (a backup keeps the names of whoever made it).
namespace schemacheck {

// One line per object: a key naming it ("colonne CLIENT.NOM") and what it is.
struct Metadata {
    QMap<QString, QString> items;
    QString owner; // the one owner of the tables; empty when they have several
};

// Throws fb::FbError.
Metadata read(fb::Database& db);

enum class Mode {
    // A file of an earlier release, before its upgrade: it may lack what later releases added
    // and hold narrower types, but nothing that is not ours and no code that differs from ours
    // (a table trigger of ours is remade from the program's text before anything runs).
    Earlier,
    // A file brought up to date: exactly the program's schema.
    Current,
};

// Empty when `file` may be used; else, in French, the first few things that differ.
QString difference(const Metadata& file, const Metadata& ours, Mode mode);

} // namespace schemacheck

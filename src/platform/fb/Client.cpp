/*
 * Hands out the client library's master interface, fetched once, with its utility interface, and
 * turns a thrown status vector into an FbError holding message, leading engine code and SQLSTATE.
 */
#include "Client.h"

#include <QString>

using namespace Firebird;

namespace fb {

IMaster* master()
{
    static IMaster* m = fb_get_master_interface();
    return m;
}

IUtil* util()
{
    return master()->getUtilInterface();
}

FbError toError(const FbException& e)
{
    char buf[4096];
    util()->formatStatus(buf, sizeof buf, e.getStatus());
    const intptr_t* v = e.getStatus()->getErrors();
    const long code = (v && v[0] == isc_arg_gds) ? long(v[1]) : 0;
    QString sqlState;
    // Read as tag and value pairs; without an SQLSTATE entry the text stays empty.
    for (const intptr_t* p = v; p && *p != isc_arg_end; p += 2) {
        if (*p == isc_arg_sql_state) {
            sqlState = QString::fromLatin1(reinterpret_cast<const char*>(p[1]));
            break;
        }
    }
    return FbError(QString::fromUtf8(buf).trimmed(), code, sqlState);
}

} // namespace fb

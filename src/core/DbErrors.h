#pragma once

#include "platform/fb/FbError.h"

#include <QString>

// The text of an error box for a database refusal: a French sentence saying what went wrong,
// then the database's own text. The layer's own errors are French already and shown as they are.
QString databaseErrorMessage(const fb::FbError& error);
